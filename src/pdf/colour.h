#pragma once
// Colour texts ("#1f2937", "#abc") as the red, green and blue fractions a PDF page takes.
#include <optional>
#include <string>
#include <string_view>

namespace kolvera::pdf {

struct Rgb {
  double r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// A damaged colour text in a project must never stop an export, so unreadable texts give this.
inline constexpr Rgb FALLBACK_RGB{0.3, 0.4, 0.6};

// Blanks at both ends and every leading "#" are dropped; three digits stand for six (each doubled);
// anything else that is not six hexadecimal digits gives FALLBACK_RGB.
Rgb hex_rgb(std::string_view h);
inline Rgb hex_rgb(const std::string& h) {
  return hex_rgb(std::string_view(h));
}
inline Rgb hex_rgb(const char* h) {
  return hex_rgb(std::string_view(h ? h : ""));
}
// An absent colour text reads like an unreadable one.
inline Rgb hex_rgb(const std::optional<std::string>& h) {
  return h ? hex_rgb(std::string_view(*h)) : FALLBACK_RGB;
}

}  // namespace kolvera::pdf
