/*
 * Turns version texts and JSON values into lists of signed decimal parts and orders them. Parts
 * stay digit strings, so no size overflows, and the comparison relies on the normal form the
 * parser gives them. JSON numbers are first written as text and take the same path.
 */
#include "help/version.h"

#include "common/numbers.h"

namespace kolvera {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Normalises one part: " +007 " becomes "7". A blank between sign and digits fails, and `out` is
// written only on success.
bool read_part(std::string_view s, VersionPart& out) {
  s = trim(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  out.digits = std::string(s);
  // "-0" becomes plain 0, so both spellings compare equal.
  out.negative = negative && out.digits != "0";
  return true;
}

VersionNumber unreadable() {
  return VersionNumber{{VersionPart{}}};
}

}  // namespace

std::strong_ordering VersionPart::operator<=>(const VersionPart& o) const {
  if (negative != o.negative) return negative ? std::strong_ordering::less : std::strong_ordering::greater;
  // Without leading zeros the longer digit string is the larger number, and equal lengths compare
  // as text: "10" beats "9" by length.
  std::strong_ordering mag =
      digits.size() != o.digits.size() ? digits.size() <=> o.digits.size() : digits.compare(o.digits) <=> 0;
  // Among negatives the larger magnitude is the smaller number, so -3 sorts before -2.
  if (negative) return 0 <=> mag;
  return mag;
}

std::strong_ordering VersionNumber::operator<=>(const VersionNumber& o) const {
  const std::size_t n = std::min(parts.size(), o.parts.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto c = parts[i] <=> o.parts[i]; c != 0) return c;
  }
  // So 6.0 is less than 6.0.1, and 6 is less than 6.0.
  return parts.size() <=> o.parts.size();
}

std::string VersionNumber::text() const {
  std::string s;
  for (const VersionPart& p : parts) {
    if (!s.empty()) s += '.';
    if (p.negative) s += '-';
    s += p.digits;
  }
  return s;
}

VersionNumber parse_version(std::string_view text) {
  text = trim(text);
  VersionNumber v;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    VersionPart p;
    // After a trailing dot `start` equals the text's length, which substr still accepts; the empty
    // part then fails.
    if (!read_part(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start),
                   p))
      return unreadable();
    v.parts.push_back(std::move(p));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return v;
}

VersionNumber parse_version_value(const Json& value) {
  if (value.is_string()) return parse_version(std::string_view(value.get_ref<const std::string&>()));
  if (value.is_number_integer()) {
    return parse_version(value.is_number_unsigned() ? std::to_string(value.get<std::uint64_t>())
                                                    : std::to_string(value.get<std::int64_t>()));
  }
  // A JSON number 6.10 is the same double as 6.1 and reads as (6, 1); only a string keeps that
  // zero.
  if (value.is_number_float()) return parse_version(format_real(value.get<double>()));
  return unreadable();
}

}  // namespace kolvera
