/*
 * Pins the two colour sets, their key order and form, and the single constants that repeat values
 * of the dark set. A colour changed on purpose has to be changed here as well where its value is
 * written out.
 */
#include "common/theme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolvera {
namespace {

// Accepts "#" and six lower-case hex digits only: "#1e3a5f" passes, "#1E3A5F" and "#fff" do not.
bool is_colour(const std::string& c) {
  if (c.size() != 7 || c[0] != '#') return false;
  for (std::size_t i = 1; i < c.size(); ++i)
    if (!((c[i] >= '0' && c[i] <= '9') || (c[i] >= 'a' && c[i] <= 'f'))) return false;
  return true;
}

TEST(Theme, BothSetsHoldThirteenLowerCaseColoursUnderTheSameKeys) {
  const std::vector<std::string_view> keys = {"BG",    "GRID",      "NODE_FILL", "NODE_BORD", "TEXT",
                                              "MUTED", "SEL",       "SEP",       "NODE_SEP",  "NOTE",
                                              "IP",    "PATCH_TXT", "BADGE_TXT"};
  for (const ThemeColors* set : {&DARK_THEME, &LIGHT_THEME}) {
    const auto entries = theme_entries(*set);
    // Stops before the loop, which indexes entries by the positions of keys.
    ASSERT_EQ(entries.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(entries[i].first, keys[i]);
      EXPECT_TRUE(is_colour(entries[i].second)) << entries[i].first << " = " << entries[i].second;
    }
  }
  // Guards against one set being a plain copy of the other.
  EXPECT_NE(DARK_THEME, LIGHT_THEME);
}

TEST(Theme, ConstantsComeFromTheDarkSet) {
  EXPECT_EQ(BG_COLOR, "#111827");
  EXPECT_EQ(NODE_FILL, "#1e3a5f");
  EXPECT_EQ(NODE_BORDER, "#4fa3f7");
  EXPECT_EQ(SEL_COLOR, "#facc15");
  EXPECT_EQ(MUTED, "#6b7280");
  EXPECT_EQ(BG_COLOR, DARK_THEME.BG);
  EXPECT_EQ(NODE_BORDER, DARK_THEME.NODE_BORD);
  // The light set has its own highlight and muted text; the constants do not follow it.
  EXPECT_EQ(LIGHT_THEME.SEL, "#d97706");
  EXPECT_EQ(LIGHT_THEME.MUTED, "#64748b");
  EXPECT_EQ(LIGHT_THEME.NODE_FILL, "#eff6ff");
  EXPECT_EQ(LIGHT_THEME.NODE_BORD, "#2563eb");
}

}  // namespace
}  // namespace kolvera
