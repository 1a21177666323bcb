#include "model/project_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first index from `j` on whose byte is one of `set` (at most five bytes), or the size of the text.
// Sixteen bytes at a time where the processor offers it: most of a project text is indentation, numbers
// and names between the few bytes the cut looks at.
template <std::size_t N>
std::size_t find_any(std::string_view t, std::size_t j, const char (&set)[N]) {
  const std::size_t n = t.size();
#if defined(__SSE2__)
  __m128i want[N - 1];
  for (std::size_t k = 0; k + 1 < N; ++k) want[k] = _mm_set1_epi8(set[k]);
  while (j + 16 <= n) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + j));
    __m128i hit = _mm_cmpeq_epi8(block, want[0]);
    for (std::size_t k = 1; k + 1 < N; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, want[k]));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return j + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    j += 16;
  }
#endif
  for (; j < n; ++j)
    for (std::size_t k = 0; k + 1 < N; ++k)
      if (t[j] == set[k]) return j;
  return n;
}

// The index just past the closing quote of the string that opens at `i`, or NONE.
std::size_t string_end(std::string_view t, std::size_t i) {
  std::size_t j = i + 1;
  for (;;) {
    j = find_any(t, j, "\"\\");
    if (j >= t.size()) return NONE;
    if (t[j] == '"') return j + 1;
    j += 2;  // an escape and the character it escapes
  }
}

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
  for (std::size_t j = i;;) {
    j = find_any(t, j, "\"{}[]");
    if (j >= t.size()) return NONE;
    switch (t[j]) {
      case '"':
        j = string_end(t, j);
        if (j == NONE) return NONE;
        continue;
      case '{':
      case '[':
        if (++open + depth > MAX_DEPTH) return NONE;
        break;
      default:
        if (--open == 0) return j + 1;
        break;
    }
    ++j;
  }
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
    if (i >= t.size()) return std::nullopt;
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
