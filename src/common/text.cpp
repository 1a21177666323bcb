/*
 * Steps through UTF-8 text by code point to measure, cut, split, trim, lower and filter it.
 * next_cp is the base: it moves a byte index on by at least one and turns each malformed byte into
 * one U+FFFD, so the loops built on it end on any input and agree on how long a broken text is.
 * Lowering treats Latin-1 text itself and hands the rest to ICU.
 */
#include "common/text.h"

#include <memory>

#include <unicode/ucasemap.h>

#include <QString>

namespace kolvera {

// The caller must make sure that i is below s.size(). A truncated sequence is consumed byte by
// byte: E2 82 at the end of a text gives two U+FFFD.
char32_t next_cp(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  // C0 and C1 could only start overlong forms of ASCII, so leads begin at C2. C3 A4 gives 0x03 <<
  // 6 | 0x24 = 0xE4, ä.
  if (b0 >= 0xC2 && b0 < 0xE0 && cont(1)) {
    char32_t c = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
    i += 2;
    return c;
  }
  if (b0 >= 0xE0 && b0 < 0xF0 && cont(1) && cont(2)) {
    char32_t c = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
    // Refuses overlong forms such as E0 80 80 and surrogates such as ED A0 80, which decodes to
    // 0xD800.
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
      i += 3;
      return c;
    }
  }
  if (b0 >= 0xF0 && b0 < 0xF5 && cont(1) && cont(2) && cont(3)) {
    char32_t c = ((b0 & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      i += 4;
      return c;
    }
  }
  ++i;
  return 0xFFFD;
}

// Encodes what it is given without a check; results of next_cp are never surrogates or beyond
// 0x10FFFF.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t cp_length(std::string_view s) {
  // Card sizes count characters of every text on every model change: ASCII bytes are counted without
  // decoding.
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
    } else {
      next_cp(s, i);
    }
    ++n;
  }
  return n;
}

// An n past the end returns the whole text. Cuts fall between code points and malformed bytes are
// copied as they are, so cp_left(s, n) + cp_mid(s, n) is s again.
std::string cp_left(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) next_cp(s, i);
  return std::string(s.substr(0, i));
}

std::string cp_mid(std::string_view s, std::size_t from) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < from && i < s.size(); ++k) next_cp(s, i);
  return std::string(s.substr(i));
}

static bool is_line_end(char32_t c) {
  switch (c) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x85:
    case 0x2028:
    case 0x2029:
      return true;
    default:
      return false;
  }
}

std::vector<std::string> split_lines(std::string_view s) {
  std::vector<std::string> lines;
  std::size_t start = 0, i = 0;
  while (i < s.size()) {
    const std::size_t at = i;
    const char32_t c = next_cp(s, i);
    if (!is_line_end(c)) continue;
    lines.emplace_back(s.substr(start, at - start));
    // Takes CR LF as one end: "a\r\nb\n" gives "a" and "b", with no empty line between.
    if (c == 0x0D && i < s.size() && s[i] == '\n') ++i;
    start = i;
  }
  // A closing line end opens no further line, and an empty text gives no lines at all.
  if (start < s.size()) lines.emplace_back(s.substr(start));
  return lines;
}

bool is_unicode_space(char32_t c) {
  if (c >= 0x09 && c <= 0x0D) return true;
  if (c >= 0x1C && c <= 0x20) return true;
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string trim(std::string_view s) {
  std::size_t begin = 0, end = s.size();
  // Leading: advance while the code point is white space.
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    if (!is_unicode_space(next_cp(s, i))) {
      begin = at;
      break;
    }
    begin = i;
  }
  // Trailing: scan forward remembering the end of the last non-space code point.
  end = begin;
  for (std::size_t i = begin; i < s.size();) {
    char32_t c = next_cp(s, i);
    if (!is_unicode_space(c)) end = i;
  }
  return std::string(s.substr(begin, end - begin));
}

std::string to_lower(std::string_view s) {
  std::string out;
  append_lower(out, s);
  return out;
}

void append_lower(std::string& to, std::string_view s) {
  // Texts of Latin-1 letters (German names) are lowered here: their lower case is one code point
  // further on, À–Þ but ×, with no context rules.
  bool latin1 = true;
  for (std::size_t i = 0; i < s.size() && latin1; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) continue;
    // C2 and C3 lead exactly U+0080 to U+00FF; another lead or a torn pair sends the whole text to
    // ICU.
    latin1 =
        (c == 0xc2 || c == 0xc3) && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xc0) == 0x80;
    ++i;
  }
  if (latin1) {
    const std::size_t from = to.size();
    to += s;
    for (std::size_t i = from; i < to.size(); ++i) {
      const auto c = static_cast<unsigned char>(to[i]);
      if (c >= 'A' && c <= 'Z') {
        to[i] = static_cast<char>(c - 'A' + 'a');
      } else if (c == 0xc3) {
        const auto d = static_cast<unsigned char>(to[++i]);
        // The second byte alone changes, so the length stays: Ä, C3 84, becomes C3 A4. 0x97 is ×,
        // and ß at 0x9F lies outside the range.
        if (d >= 0x80 && d <= 0x9e && d != 0x97) to[i] = static_cast<char>(d + 0x20);
      } else if (c == 0xc2) {
        ++i;
      }
    }
    return;
  }
  // ICU's full lower-casing, with the context rules Qt's lacks (a final capital sigma becomes ς), in the
  // root locale so the result never depends on the user's language. Malformed UTF-8 is mended first.
  std::string valid;
  valid.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) append_utf8(valid, next_cp(s, i));
  // Opening a case map costs more than lowering a name; each thread keeps one.
  struct Close {
    void operator()(UCaseMap* m) const { ucasemap_close(m); }
  };
  // A failed open is kept as null for the life of the thread, and its texts are then appended
  // mended but not lowered.
  thread_local const std::unique_ptr<UCaseMap, Close> kept = [] {
    UErrorCode e = U_ZERO_ERROR;
    UCaseMap* m = ucasemap_open("", 0, &e);
    return std::unique_ptr<UCaseMap, Close>(U_SUCCESS(e) ? m : nullptr);
  }();
  UCaseMap* map = kept.get();
  if (!map) {
    to += valid;
    return;
  }
  UErrorCode err = U_ZERO_ERROR;
  // Lowering can lengthen a text: İ has two bytes, its lower form three. On overflow n is the full
  // length needed, so the second attempt has room.
  std::string out(valid.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    err = U_ZERO_ERROR;
    const int32_t n = ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()), valid.data(),
                                           static_cast<int32_t>(valid.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(n), '\0');
      continue;
    }
    out.resize(U_SUCCESS(err) ? static_cast<std::size_t>(n) : 0);
    break;
  }
  to += U_SUCCESS(err) ? out : valid;
}

// Arguments are taken in order and inserted as they are; {:.0f} formats nothing here. "{} von
// {:.0f}" with "3" and "7" gives "3 von 7". A placeholder without an argument vanishes, and other
// braces are copied literally.
std::string format_placeholders(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '{') {
      std::size_t close = pattern.find('}', i);
      if (close != std::string_view::npos) {
        std::string_view spec = pattern.substr(i, close - i + 1);
        if (spec == "{}" || spec == "{:.0f}") {
          if (next < args.size()) out += args[next];
          ++next;
          i = close + 1;
          continue;
        }
      }
    }
    out += pattern[i++];
  }
  return out;
}

std::string strip_controls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    char32_t c = next_cp(s, i);
    // Tab and line ends go too. A malformed byte reads as U+FFFD, which is no control, so it is
    // copied unchanged.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) continue;
    out.append(s.substr(at, i - at));
  }
  return out;
}

}  // namespace kolvera
