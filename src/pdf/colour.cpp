/*
 * Reads a colour text in steps, trimming, stripping, expanding and decoding pairs, and leaves with
 * FALLBACK_RGB at the first step that fails.
 */
#include "pdf/colour.h"

#include "common/text.h"

namespace kolvera::pdf {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Rgb hex_rgb(std::string_view h) {
  if (h.empty()) return FALLBACK_RGB;
  const std::string trimmed = trim(h);
  std::string_view s = trimmed;
  while (!s.empty() && s.front() == '#') s.remove_prefix(1);
  // Lengths count code points: a three-character text with a non-ASCII letter is still "three".
  std::string six;
  if (cp_length(s) == 3) {
    // Three code points in more than three bytes: doubling single bytes below would split a
    // character.
    if (s.size() != 3) return FALLBACK_RGB;
    six = {s[0], s[0], s[1], s[1], s[2], s[2]};
    s = six;
  }
  if (s.size() != 6) return FALLBACK_RGB;
  double out[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = hex_digit(s[2 * i]), lo = hex_digit(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return FALLBACK_RGB;
    // "1f" gives 1 * 16 + 15 = 31, so 31 / 255 ≈ 0.122.
    out[i] = (hi * 16 + lo) / 255.0;
  }
  return {out[0], out[1], out[2]};
}

}  // namespace kolvera::pdf
