#pragma once
// JSON in: simdjson's DOM for every file we read. JSON out: our own writer, so the bytes are fixed:
// two-space indent, "," at line ends and ": " after keys, CR LF, no line end after the last brace;
// the compact form uses ", " and ": " on one line. Non-ASCII is written as it is.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include "common/numbers.h"
#include "common/result.h"

namespace kolvera {

using Json = nlohmann::ordered_json;
using JsonElement = simdjson::dom::element;
using JsonObject = simdjson::dom::object;
using JsonArray = simdjson::dom::array;

// A parsed document. Elements stay valid as long as the ParsedJson lives.
class ParsedJson {
 public:
  ParsedJson();
  ~ParsedJson();
  ParsedJson(ParsedJson&&) noexcept;
  ParsedJson& operator=(ParsedJson&&) noexcept;
  JsonElement root() const { return root_; }

 private:
  friend Result<ParsedJson> parse_json(std::string_view text);
  std::unique_ptr<simdjson::dom::parser> parser_;
  JsonElement root_;
};

// Refuses a byte-order mark and malformed text with a message that says where and what.
Result<ParsedJson> parse_json(std::string_view text);
// The same with a parser the caller keeps, so its buffers (several times the text's size) are reused
// from one text to the next instead of being allocated and faulted in afresh. The element stays valid
// until that parser parses again or is destroyed.
Result<JsonElement> parse_json_into(simdjson::dom::parser& parser, std::string_view text);

// Converts a parsed element into a value kept in memory (members we pass through, small documents).
Json to_json(JsonElement e);
const char* json_kind_name(JsonElement e);

class JsonWriter {
 public:
  enum class Style { Indented, Compact };
  explicit JsonWriter(Style style, std::size_t reserve = 0);

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view k);
  void value(std::string_view s);
  void value(const char* s) { value(std::string_view(s)); }
  void value(const std::string& s) { value(std::string_view(s)); }
  void value(std::int64_t v);
  void value(int v) { value(static_cast<std::int64_t>(v)); }
  void value(double v);
  void value(const Num& n);
  void value(bool b);
  void null();
  void value(const Json& j);

  // Convenience for object members.
  template <class T>
  void member(std::string_view k, const T& v) {
    key(k);
    value(v);
  }

  std::string take() { return std::move(out_); }
  const std::string& text() const { return out_; }
  // Forgets the text written so far and goes on where it stands: a large text is handed out a piece
  // at a time (text() then clear_text()).
  void clear_text() { out_.clear(); }

 private:
  void before_value();
  void open(char c);
  void close(char c);
  void newline_indent(std::size_t level);
  void raw_string(std::string_view s);

  Style style_;
  std::string out_;
  std::vector<int> counts_;  // items written per open container
  bool after_key_ = false;
};

// One JSON text of a value kept in memory.
std::string write_json(const Json& j, JsonWriter::Style style);

}  // namespace kolvera
