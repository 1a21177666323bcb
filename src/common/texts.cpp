/*
 * Finds interface texts by key and fills their placeholders. A lookup goes through one shared hash
 * index to a row and then to the column of the table that was asked; T picks that table by the
 * current language and returns the key itself when no row has it. format_text first works out
 * which kind of placeholder each argument lands in, turns the arguments into strings accordingly,
 * and leaves the replacing to format_placeholders. The language is held twice, as a string under a
 * mutex and as an atomic flag, and set_language writes both.
 */
#include "common/texts.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "common/text.h"

namespace kolvera {

namespace {

// Key -> row index, built once; the rows never change.
const std::unordered_map<std::string_view, std::size_t>& row_index() {
  static const std::unordered_map<std::string_view, std::size_t> index = [] {
    // The map keys are views into the rows, so the rows' characters must outlive the index. If a
    // key occurred twice, emplace would keep the first row.
    std::unordered_map<std::string_view, std::size_t> m;
    const auto rows = text_rows();
    m.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) m.emplace(rows[i].key, i);
    return m;
  }();
  return index;
}

// Lookups may come from any thread; only the flag is read on that path.
std::atomic<bool> g_english{false};
std::mutex g_lang_mutex;
std::string g_lang = "de";

// The placeholder kinds of `pattern` in order, recognised exactly as format_placeholders does.
std::vector<bool> fixed0_placeholders(std::string_view pattern) {
  std::vector<bool> kinds;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '{') {
      const std::size_t close = pattern.find('}', i);
      if (close != std::string_view::npos) {
        const std::string_view placeholder = pattern.substr(i, close - i + 1);
        if (placeholder == "{}" || placeholder == "{:.0f}") {
          kinds.push_back(placeholder != "{}");
          i = close + 1;
          continue;
        }
      }
    }
    // After a "{" that opens no placeholder the scan moves on by one character, not past the "}".
    // In "{{}" the first try sees "{{}" and fails, the second starts at index 1 and finds "{}".
    ++i;
  }
  return kinds;
}

}  // namespace

std::optional<std::string_view> TextTable::find(std::string_view key) const {
  const auto& index = row_index();
  const auto it = index.find(key);
  if (it == index.end()) return std::nullopt;
  const TextRow& row = text_rows()[it->second];
  return column_ == Column::en ? row.en : row.de;
}

std::optional<std::string_view> text_de(std::string_view key) {
  return LANG_DE.find(key);
}
std::optional<std::string_view> text_en(std::string_view key) {
  return LANG_EN.find(key);
}

std::vector<std::string_view> all_text_keys() {
  std::vector<std::string_view> keys;
  keys.reserve(text_rows().size());
  for (const TextRow& row : text_rows()) keys.push_back(row.key);
  return keys;
}

void set_language(std::string_view lang) {
  std::lock_guard lock(g_lang_mutex);
  g_lang.assign(lang);
  // Stored while the lock is still held, so that two concurrent calls cannot leave the string from
  // one and the flag from the other.
  g_english.store(lang == "en");
}

std::string language() {
  std::lock_guard lock(g_lang_mutex);
  return g_lang;
}

std::string TextArg::plain() const {
  switch (kind_) {
    case Kind::integer:
      return format_int(int_);
    case Kind::real:
      return format_real(real_);
    case Kind::text:
      break;
  }
  return text_;
}

std::string TextArg::fixed0() const {
  switch (kind_) {
    case Kind::integer:
      return format_int(int_);
    case Kind::real:
      return format_fixed(real_, 0);
    case Kind::text:
      break;
  }
  return text_;
}

std::string format_text(std::string_view pattern, const std::vector<TextArg>& args) {
  const std::vector<bool> fixed0 = fixed0_placeholders(pattern);
  std::vector<std::string> texts;
  texts.reserve(std::min(fixed0.size(), args.size()));
  // The shorter of the two lists ends the loop. The value 2.5 becomes "2.5" for "{}" and "2" for
  // "{:.0f}".
  for (std::size_t i = 0; i < fixed0.size() && i < args.size(); ++i)
    texts.push_back(fixed0[i] ? args[i].fixed0() : args[i].plain());
  return format_placeholders(pattern, texts);
}

std::string T(std::string_view key) {
  const auto chosen = g_english.load() ? LANG_EN.find(key) : LANG_DE.find(key);
  if (chosen) return std::string(*chosen);
  if (const auto de = LANG_DE.find(key)) return std::string(*de);
  return std::string(key);
}

}  // namespace kolvera
