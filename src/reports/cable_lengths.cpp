/*
 * Turns the free text of a cable length into a number and formats totals for display. Parsing
 * trims the text, walks it once to check its shape, and only then converts it, so a partly numeric
 * text is refused as a whole.
 */
#include "reports/cable_lengths.h"

#include <charconv>
#include <cmath>

#include "common/numbers.h"

namespace kolvera {

namespace {

bool ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<double> parse_length(std::string_view s) {
  while (!s.empty() && ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && ascii_space(s.back())) s.remove_suffix(1);
  // Check the shape first: from_chars alone would take "inf", "nan" and hexadecimal forms.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && digit(s[i])) ++i, ++digits;
  }
  // Digits on either side of the point count together, so ".5" and "5." pass while "." and "+"
  // fail.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  // Any leftover character refuses the text: "5,5" stops at index 1 of 3.
  if (i != s.size()) return std::nullopt;
  // from_chars takes no leading '+'.
  std::string_view body = s;
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  double v = 0.0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  // The shape check does not limit the size, so "1e999" is only refused here.
  if (r.ec != std::errc() || r.ptr != body.data() + body.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string format_length_total(double metres) {
  return format_fixed(metres, 1) + " m";
}

}  // namespace kolvera
