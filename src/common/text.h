#pragma once
// Text rules on UTF-8 strings: lengths and cuts count code points, never bytes or UTF-16 units.
#include <string>
#include <string_view>
#include <vector>

namespace kolvera {

std::size_t cp_length(std::string_view s);
// The first n code points of s.
std::string cp_left(std::string_view s, std::size_t n);
// The code points of s from position `from` on.
std::string cp_mid(std::string_view s, std::size_t from);
// Splits at LF, CR, CR LF, VT, FF, U+001C-U+001E, U+0085, U+2028 and U+2029; no empty last line.
std::vector<std::string> split_lines(std::string_view s);
// Strips Unicode white space (U+001C-U+001F included) from both ends.
std::string trim(std::string_view s);
bool is_unicode_space(char32_t c);
// Unicode lower case, locale-independent.
std::string to_lower(std::string_view s);
// Appends to_lower(s).
void append_lower(std::string& to, std::string_view s);
// Code-point order of UTF-8 texts equals the order of their bytes.
inline bool cp_less(std::string_view a, std::string_view b) {
  return a < b;
}

// Decodes one code point at s[i], advancing i; malformed bytes decode as U+FFFD one byte at a time.
char32_t next_cp(std::string_view s, std::size_t& i);
void append_utf8(std::string& out, char32_t c);

// Replaces every "{}" or "{:.0f}" placeholder in order with the given argument texts.
std::string format_placeholders(std::string_view pattern, const std::vector<std::string>& args);

// Removes NUL and other control characters (C0, DEL, C1).
std::string strip_controls(std::string_view s);

}  // namespace kolvera
