/*
 * Remembers, per member name, the JSON value a text member was read from, so that writing can give
 * back the original kind. write_text_member asks value_for, which compares the current text with
 * shown_text of the kept value and so decides between the two.
 */
#include "model/stored_kinds.h"

#include <algorithm>

#include "common/numbers.h"

namespace kolvera {

void StoredKinds::keep(std::string_view name, Json stored) {
  if (!kept_) kept_ = Kept{};
  for (auto& [k, v] : *kept_) {
    if (k == name) {
      // One entry per name, which lets value_for stop at the first match.
      v = std::move(stored);
      return;
    }
  }
  kept_->emplace_back(std::string(name), std::move(stored));
}

void StoredKinds::forget(std::string_view name) {
  if (!kept_) return;
  std::erase_if(*kept_, [&](const auto& kv) { return kv.first == name; });
  // Frees the list with its last entry, back to the state of a record that never kept one.
  if (kept_->empty()) kept_ = Seldom<Kept>();
}

const Json* StoredKinds::value_for(std::string_view name, std::string_view text) const {
  if (!kept_) return nullptr;
  // With 5 kept, the text "5" is written as the number 5 and "6" as a string. The pointer leads
  // into the list, so it must be used before the next keep() or forget().
  for (const auto& [k, v] : *kept_)
    if (k == name) return shown_text(v) == text ? &v : nullptr;
  return nullptr;
}

std::string shown_text(const Json& j) {
  switch (j.type()) {
    case Json::value_t::number_integer:
      return format_int(j.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(j.get<std::uint64_t>());
    case Json::value_t::number_float:
      return format_real(j.get<double>());
    case Json::value_t::boolean:
      return j.get<bool>() ? "true" : "false";
    case Json::value_t::string:
      return j.get<std::string>();
    default:
      return {};
  }
}

void write_text_member(JsonWriter& w, std::string_view name, const std::string& text,
                       const StoredKinds& kinds) {
  w.key(name);
  if (const Json* stored = kinds.empty() ? nullptr : kinds.value_for(name, text))
    w.value(*stored);
  else
    w.value(text);
}

}  // namespace kolvera
