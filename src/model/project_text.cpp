#include "model/project_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_set>

#include "common/json_fault.h"

namespace kolvera {

namespace {

constexpr std::size_t NONE = std::string_view::npos;
// Records sit two levels down; a little room is left so that nothing near the limit is cut.
constexpr std::size_t MAX_DEPTH = JSON_MAX_DEPTH - 4;

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_ws(std::string_view t, std::size_t i) {
  while (i < t.size() && is_ws(t[i])) ++i;
  return i;
}

// The index just past the closing quote of the string that opens at `i`, or NONE. Most strings of a
// project are short: they are walked byte by byte, and only a long one is searched with memchr.
std::size_t string_end(std::string_view t, std::size_t i) {
  const std::size_t n = t.size();
  std::size_t j = i + 1;
  for (const std::size_t short_end = std::min(n, j + 48); j < short_end; ++j) {
    if (t[j] == '"') return j + 1;
    if (t[j] == '\\') ++j;
  }
  const char* base = t.data();
  while (j < n) {
    const void* q = std::memchr(base + j, '"', n - j);
    if (!q) return NONE;
    const std::size_t k = static_cast<std::size_t>(static_cast<const char*>(q) - base);
    std::size_t slashes = 0;
    while (k - slashes > i + 1 && t[k - slashes - 1] == '\\') ++slashes;
    if (slashes % 2 == 0) return k + 1;
    j = k + 1;
  }
  return NONE;
}

// What the bytes outside strings mean to the cut.
enum Class : unsigned char { Other, Quote, Open, Close };
constexpr std::array<Class, 256> classes() {
  std::array<Class, 256> c{};
  c['"'] = Quote;
  c['{'] = c['['] = Open;
  c['}'] = c[']'] = Close;
  return c;
}
constexpr std::array<Class, 256> CLASS = classes();

// The index just past the value that starts at `i` (at depth `depth` already), or NONE.
std::size_t value_end(std::string_view t, std::size_t i, std::size_t depth) {
  if (i >= t.size()) return NONE;
  const char c = t[i];
  if (c == '"') return string_end(t, i);
  if (c != '{' && c != '[') {
    std::size_t j = i;
    while (j < t.size() && !is_ws(t[j]) && t[j] != ',' && t[j] != '}' && t[j] != ']') ++j;
    return j == i ? NONE : j;
  }
  std::size_t open = 0;
  for (std::size_t j = i; j < t.size(); ++j) {
    switch (CLASS[static_cast<unsigned char>(t[j])]) {
      case Other: break;
      case Quote:
        j = string_end(t, j);
        if (j == NONE) return NONE;
        --j;
        break;
      case Open:
        if (++open + depth > MAX_DEPTH) return NONE;
        break;
      case Close:
        if (--open == 0) return j + 1;
        break;
    }
  }
  return NONE;
}

// The index just past the top-level array that opens at `i`, its elements appended to `out`; or NONE.
std::size_t array_end(std::string_view t, std::size_t i, std::vector<std::string_view>& out) {
  i = skip_ws(t, i + 1);
  if (i < t.size() && t[i] == ']') return i + 1;
  for (;;) {
    const std::size_t end = value_end(t, i, 2);
    if (end == NONE) return NONE;
    out.push_back(t.substr(i, end - i));
    i = skip_ws(t, end);
    if (i >= t.size()) return NONE;
    if (t[i] == ']') return i + 1;
    if (t[i] != ',') return NONE;
    i = skip_ws(t, i + 1);
  }
}

}  // namespace

std::optional<std::vector<TextMember>> split_members(std::string_view t) {
  std::vector<TextMember> out;
  std::unordered_set<std::string_view> keys;
  std::size_t i = skip_ws(t, 0);
  if (i >= t.size() || t[i] != '{') return std::nullopt;
  i = skip_ws(t, i + 1);
  if (i < t.size() && t[i] == '}') return skip_ws(t, i + 1) == t.size() ? std::optional(out) : std::nullopt;
  for (;;) {
    if (i >= t.size() || t[i] != '"') return std::nullopt;
    const std::size_t key_end = string_end(t, i);
    if (key_end == NONE) return std::nullopt;
    const std::string_view key = t.substr(i + 1, key_end - i - 2);
    for (char ch : key)
      if (ch == '\\' || static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x80)
        return std::nullopt;
    if (!keys.insert(key).second) return std::nullopt;  // the whole parse settles which one counts
    i = skip_ws(t, key_end);
    if (i >= t.size() || t[i] != ':') return std::nullopt;
    i = skip_ws(t, i + 1);
    TextMember m{key, {}, std::nullopt};
    std::size_t end = NONE;
    if (t[i] == '[') {
      m.elements.emplace();
      end = array_end(t, i, *m.elements);
    } else {
      end = value_end(t, i, 1);
    }
    if (end == NONE) return std::nullopt;
    m.value = t.substr(i, end - i);
    out.push_back(std::move(m));
    i = skip_ws(t, end);
    if (i >= t.size()) return std::nullopt;
    if (t[i] == '}') break;
    if (t[i] != ',') return std::nullopt;
    i = skip_ws(t, i + 1);
  }
  if (skip_ws(t, i + 1) != t.size()) return std::nullopt;
  return out;
}

}  // namespace kolvera
