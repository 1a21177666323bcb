/*
 * Feeds a table of texts to hex_rgb and compares each channel with a fraction of 255. Three or six
 * hex digits are accepted, with or without leading # signs and outer blanks; three digits are
 * doubled, so #abc reads as 170, 187, 204. Other rows must give FALLBACK_RGB, as must an empty
 * optional and a null pointer.
 */
#include <gtest/gtest.h>

#include <optional>

#include "pdf/colour.h"

namespace kolvera::pdf {
namespace {

struct ColourCase {
  const char* text;
  Rgb want;
};

constexpr Rgb F = FALLBACK_RGB;

TEST(HexRgb, ReadsColourTextsAndFallsBackOnAnythingElse) {
  const ColourCase cases[] = {
      {"#1f2937", {31 / 255.0, 41 / 255.0, 55 / 255.0}},
      {"#000000", {0, 0, 0}},
      {"#ffffff", {1, 1, 1}},
      {"#FFFFFF", {1, 1, 1}},
      {"#abc", {170 / 255.0, 187 / 255.0, 204 / 255.0}},
      {"1f2937", {31 / 255.0, 41 / 255.0, 55 / 255.0}},
      {"  #1f2937 ", {31 / 255.0, 41 / 255.0, 55 / 255.0}},
      {"###1f2937", {31 / 255.0, 41 / 255.0, 55 / 255.0}},
      {"#888888", {136 / 255.0, 136 / 255.0, 136 / 255.0}},
      {"", F},
      {"#", F},
      {"#abcd", F},
      {"#abcde", F},
      {"#1f29370", F},
      {"#gg0000", F},
      {"red", F},
      {"# abc", F},
      {"#äbc", F},
      {"#12345\xC3\xA4", F},
  };
  for (const auto& c : cases) {
    const Rgb got = hex_rgb(c.text);
    EXPECT_DOUBLE_EQ(got.r, c.want.r) << c.text;
    EXPECT_DOUBLE_EQ(got.g, c.want.g) << c.text;
    EXPECT_DOUBLE_EQ(got.b, c.want.b) << c.text;
  }
  EXPECT_EQ(hex_rgb(std::optional<std::string>{}), F);
  EXPECT_EQ(hex_rgb(static_cast<const char*>(nullptr)), F);
  // Pins the fallback's own value, because the checks above compare with the constant and would
  // pass whatever it held.
  EXPECT_EQ(F, (Rgb{0.3, 0.4, 0.6}));
}

}  // namespace
}  // namespace kolvera::pdf
