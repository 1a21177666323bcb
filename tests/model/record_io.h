#pragma once
// Reading and writing single records from JSON text, the way the project document does it.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace kolvera::testing_io {

// Parses `json` and reads one record; the counter is raised as the load raises it.
template <class R>
Result<R> read_record(std::string_view json, std::int64_t& counter) {
  Result<ParsedJson> parsed = parse_json(json);
  if (!parsed) return Error{"parse: " + parsed.error()};
  return R::from_dict(parsed->root(), counter);
}

template <class R>
Result<R> read_record(std::string_view json) {
  std::int64_t counter = 0;
  return read_record<R>(json, counter);
}

// The record's JSON record in the compact form, which keeps expectations on one line.
template <class R>
std::string compact(const R& r) {
  JsonWriter w(JsonWriter::Style::Compact);
  r.to_dict(w);
  return w.take();
}

}  // namespace kolvera::testing_io
