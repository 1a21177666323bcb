/*
 * Pins how a typed cable length becomes a number and how such numbers are summed and printed.
 * parse_length gives a value or nullopt, add_length adds a text to a running total, and
 * format_length_total prints a total with one decimal and the unit.
 */
#include <gtest/gtest.h>

#include "reports/cable_lengths.h"

using namespace kolvera;

TEST(CableLengths, ParseTable) {
  struct Case {
    const char* text;
    std::optional<double> want;
  } cases[] = {
      {"12", 12.0},
      {" 7.5 ", 7.5},
      {"\t2.5\n", 2.5},
      {"-5", -5.0},
      {"+3", 3.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"2.5E-1", 0.25},
      {"0", 0.0},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"ca. 5", std::nullopt},
      {"5,5", std::nullopt},
      {"5 m", std::nullopt},
      {"12,5", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"1e", std::nullopt},
      {"e5", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"-Infinity", std::nullopt},
      {"1e999", std::nullopt},
      {"0x10", std::nullopt},
      {"1_000", std::nullopt},
      {"\xc2\xa0"
       "5",
       std::nullopt},  // a no-break space is no blank
      {"++5", std::nullopt},
      {"5..1", std::nullopt},
  };
  // Comparing the optionals keeps "0", a real length of 0.0, apart from texts that give no length.
  for (const Case& c : cases) EXPECT_EQ(parse_length(c.text), c.want) << "'" << c.text << "'";
}

TEST(CableLengths, SumsSkipWhatDoesNotReadAndStayFinite) {
  double total = 0.0;
  // Only "12" and " 7.5 " read as numbers, so the total is 12 + 7.5 = 19.5.
  for (const char* t : {"12", " 7.5 ", "ca. 5", "", "nan", "1e999"}) add_length(total, t);
  EXPECT_DOUBLE_EQ(total, 19.5);
  // This value is finite, but twice it exceeds the largest double, about 1.8e308.
  double big = 1.7e308;
  add_length(big, "1.7e308");  // would overflow: the cable adds nothing
  EXPECT_DOUBLE_EQ(big, 1.7e308);
}

TEST(CableLengths, TotalFormat) {
  EXPECT_EQ(format_length_total(1250.0), "1250.0 m");
  EXPECT_EQ(format_length_total(19.5), "19.5 m");
  EXPECT_EQ(format_length_total(0.25), "0.2 m");  // exact tie goes to even
  EXPECT_EQ(format_length_total(1234567.89), "1234567.9 m");
}
