#include "model/project_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/json_fault.h"
#include "common/parallel.h"

namespace kolvera {

namespace {

constexpr std::size_t NONE = std::string_view::npos;
// Records sit two levels down; a little room is left so that nothing near the limit is cut.
constexpr std::size_t MAX_DEPTH = JSON_MAX_DEPTH - 4;

bool is_ws(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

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

// The brackets of a large text that stand outside strings, in order. Most of a project text is short
// strings, and scanning them one after the other was most of the cut: parts of the text are scanned
// side by side instead, each noting its brackets both as if it started outside a string and as if
// within one; the quotes counted in the parts before it say which holds. A backslash escapes the next
// byte wherever it stands: outside a string it is no JSON, and the parser refuses the piece that holds it.
class BracketIndex {
 public:
  explicit BracketIndex(std::string_view t) : t_(t) {
    if (t.size() < INDEX_FROM || t.size() >= CLOSES) return;
    const std::size_t count =
        std::clamp<std::size_t>(t.size() / std::max<std::size_t>(INDEX_FROM / 2, 1), 1, parallel_threads());
    std::vector<Part> parts(count);
    for (std::size_t k = 0; k < count; ++k) {
      parts[k].from = t.size() * k / count;
      parts[k].to = t.size() * (k + 1) / count;
    }
    parallel_ranges(count, 1, [&](std::size_t from, std::size_t to) {
      for (std::size_t k = from; k < to; ++k) scan(parts[k]);
    });
    for (const Part& p : parts)
      if (p.dense) return;
    std::size_t n = 0;
    bool within = false;
    for (const Part& p : parts) {
      n += (within ? p.within : p.outside).size();
      within = within != p.odd_quotes;
    }
    at_.reserve(n);
    within = false;
    for (const Part& p : parts) {
      const std::vector<std::uint32_t>& mine = within ? p.within : p.outside;
      at_.insert(at_.end(), mine.begin(), mine.end());
      within = within != p.odd_quotes;
    }
    built_ = true;
  }

  bool built() const { return built_; }

  // The index just past the bracket that closes the one at `i` (at depth `depth` already), or NONE.
  // Calls come in the order of the text.
  std::size_t value_end(std::size_t i, std::size_t depth) {
    while (next_ < at_.size() && (at_[next_] & ~CLOSES) < i) ++next_;
    if (next_ == at_.size() || at_[next_] != i) return NONE;
    std::size_t open = 0;
    for (; next_ < at_.size(); ++next_) {
      if (!(at_[next_] & CLOSES)) {
        if (++open + depth > MAX_DEPTH) return NONE;
      } else if (--open == 0) {
        return (at_[next_++] & ~CLOSES) + 1;
      }
    }
    return NONE;
  }

 private:
  // Texts below this size are cut one byte after the other: threads would cost more.
  static constexpr std::size_t INDEX_FROM = KOLVERA_BRACKET_INDEX_FROM;
  // A project has a bracket in some 70 bytes. A text with more than one in this many is no project
  // whose cut the index would speed up, and its index would outgrow the text: it is cut byte by byte.
  static constexpr std::size_t DENSE = 8;
  // An entry is the bracket's place, with this bit for a closing one.
  static constexpr std::uint32_t CLOSES = std::uint32_t{1} << 31;

  struct Part {
    std::size_t from = 0, to = 0;
    std::vector<std::uint32_t> outside, within;  // brackets, had the part started outside / within a string
    bool odd_quotes = false;
    bool dense = false;  // more brackets than an index is kept for: scanning stopped
  };

  static void note(Part& p, bool within, std::size_t at, char c) {
    const auto entry = static_cast<std::uint32_t>(at) | (c == '}' || c == ']' ? CLOSES : 0);
    (within ? p.within : p.outside).push_back(entry);
  }

  void scan(Part& p) const {
    const char* d = t_.data();
    std::size_t run = 0;
    while (run < p.from && d[p.from - 1 - run] == '\\') ++run;
    bool escaped = run % 2 != 0;  // an odd run of backslashes before the part escapes its first byte
    bool odd = false;
    const auto step = [&](std::size_t k) {
      const char c = d[k];
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        odd = !odd;
      else if (c == '{' || c == '}' || c == '[' || c == ']')
        note(p, odd, k, c);
    };
    std::size_t j = p.from;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\');
    const __m128i o1 = _mm_set1_epi8('{'), c1 = _mm_set1_epi8('}'), o2 = _mm_set1_epi8('['),
                  c2 = _mm_set1_epi8(']');
    for (; j + 16 <= p.to; j += 16) {
      if (too_dense(p, j)) return;
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
      const auto mask = [&](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
      const unsigned quotes = mask(_mm_cmpeq_epi8(b, quote));
      const unsigned brackets =
          mask(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, o1), _mm_cmpeq_epi8(b, c1)),
                            _mm_or_si128(_mm_cmpeq_epi8(b, o2), _mm_cmpeq_epi8(b, c2))));
      // Backslashes are rare in a project: their blocks go byte by byte.
      if (escaped || mask(_mm_cmpeq_epi8(b, slash)) != 0) {
        for (std::size_t k = j; k < j + 16; ++k) step(k);
        continue;
      }
      for (unsigned m = quotes | brackets; m != 0; m &= m - 1) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctz(m));
        if (quotes >> bit & 1)
          odd = !odd;
        else
          note(p, odd, j + bit, d[j + bit]);
      }
    }
#endif
    for (; j < p.to; ++j) step(j);
    if (too_dense(p, j)) return;
    p.odd_quotes = odd;
  }

  static bool too_dense(Part& p, std::size_t at) {
    if ((p.outside.size() + p.within.size()) * DENSE <= at - p.from + 64) return false;
    p.dense = true;
    p.outside = {};
    p.within = {};
    return true;
  }

  std::string_view t_;
  std::vector<std::uint32_t> at_;
  std::size_t next_ = 0;
  bool built_ = false;
};

// The index just past the value that starts at `i` (at depth `depth` already), or NONE.
std::size_t value_end(std::string_view t, std::size_t i, std::size_t depth, BracketIndex& brackets) {
  if (i >= t.size()) return NONE;
  const char c = t[i];
  if (c == '"') return string_end(t, i);
  if (c != '{' && c != '[') {
    std::size_t j = i;
    while (j < t.size() && !is_ws(t[j]) && t[j] != ',' && t[j] != '}' && t[j] != ']') ++j;
    return j == i ? NONE : j;
  }
  if (brackets.built()) return brackets.value_end(i, depth);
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

constexpr std::size_t FETCH_AHEAD = 16 * 1024;

// The index just past the top-level array that opens at `i`, its elements appended to `out` in runs;
// or NONE.
std::size_t array_end(std::string_view t, std::size_t i, std::vector<ElementRun>& out,
                      BracketIndex& brackets) {
  i = skip_ws(t, i + 1);
  if (i < t.size() && t[i] == ']') return i + 1;
  // From the bracket index only the bytes between records are read, one here and one there, each a
  // wait for memory: the text ahead is fetched early.
  std::size_t fetched = i;
  std::size_t run_from = i, run_count = 0;
  for (;;) {
    const std::size_t end = value_end(t, i, 2, brackets);
    if (end == NONE) return NONE;
    ++run_count;
    if (end - run_from >= element_run_bytes()) {
      out.push_back(ElementRun{t.substr(run_from, end - run_from), run_count});
      run_count = 0;
    }
    if (brackets.built())
      for (const std::size_t until = std::min(t.size(), end + FETCH_AHEAD); fetched < until; fetched += 64)
        __builtin_prefetch(t.data() + fetched);
    i = skip_ws(t, end);
    if (i >= t.size()) return NONE;
    if (t[i] == ']') {
      if (run_count != 0) out.push_back(ElementRun{t.substr(run_from, end - run_from), run_count});
      return i + 1;
    }
    if (t[i] != ',') return NONE;
    i = skip_ws(t, i + 1);
    if (run_count == 0) run_from = i;
  }
}

}  // namespace

std::size_t element_run_bytes() {
  return std::max<std::size_t>(KOLVERA_RECORD_CHUNK_BYTES / 8, 1);
}

std::optional<std::vector<TextMember>> split_members(std::string_view t) {
  std::vector<TextMember> out;
  std::unordered_set<std::string_view> keys;
  BracketIndex brackets(t);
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
      m.runs.emplace();
      end = array_end(t, i, *m.runs, brackets);
    } else {
      end = value_end(t, i, 1, brackets);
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
