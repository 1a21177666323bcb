// Number rules that stored files and printed texts depend on.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "common/numbers.h"

namespace kolvera {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double in, out;
  };
  // 0.49999999999999994 is the largest double below one half. Adding 0.5 and rounding down would
  // give 1, because the sum itself rounds up. 4503599627370497 is 2^52 + 1, where doubles are 1
  // apart: adding 0.5 there would land on the next even number.
  const Case cases[] = {
      {0.5, 0.0},
      {1.5, 2.0},
      {2.5, 2.0},
      {3.5, 4.0},
      {12.5, 12.0},
      {13.5, 14.0},
      {-0.5, -0.0},
      {-1.5, -2.0},
      {-2.5, -2.0},
      {2.4, 2.0},
      {2.6, 3.0},
      {-2.6, -3.0},
      {0.49999999999999994, 0.0},
      {4503599627370497.0, 4503599627370497.0},
  };
  for (const auto& c : cases) {
    const double r = round_half_even(c.in);
    EXPECT_EQ(r, c.out) << "round_half_even(" << c.in << ")";
    // 0.0 and -0.0 compare equal, so the sign needs a check of its own: -0.5 must give -0.0.
    EXPECT_EQ(std::signbit(r), std::signbit(c.out)) << "sign of round_half_even(" << c.in << ")";
  }
}

TEST(TruncToInt, TruncatesTowardsZeroAndSaturates) {
  struct Case {
    double in;
    std::int64_t out;
  };
  // Converting a double outside the int64 range, or a NaN, is undefined in C++, so these inputs
  // must be caught before the cast. The largest int64 has no exact double and becomes 2^63 when
  // converted, which makes 2^63 itself the critical upper limit.
  const Case cases[] = {
      {-2.7, -2},
      {2.7, 2},
      {-0.5, 0},
      {0.999, 0},
      {-1.0, -1},
      {1e300, kMax},
      {-1e300, kMin},
      {9223372036854775808.0, kMax},   // 2^63, one past the largest int64
      {-9223372036854775808.0, kMin},  // -2^63 fits exactly
      {std::numeric_limits<double>::infinity(), kMax},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(trunc_to_int(c.in), c.out) << "trunc_to_int(" << c.in << ")";
}

TEST(FloorDivMod, RoundsTowardsMinusInfinityForNegatives) {
  struct Case {
    std::int64_t a, b, div, mod;
  };
  // C++ division cuts towards zero, so -7 / 20 is 0 with remainder -7. Rounded down it is -1 with
  // remainder 13, as -1 * 20 + 13 = -7. A remainder that is not zero takes the sign of the
  // divisor. For kMin + 1 the exact half ends in .5 and goes down to -4611686018427387904, leaving
  // 1.
  const Case cases[] = {
      {-7, 20, -1, 13},
      {7, 20, 0, 7},
      {7, -20, -1, -13},
      {-7, -20, 0, -7},
      {-20, 20, -1, 0},
      {-21, 20, -2, 19},
      {20, 20, 1, 0},
      {0, 5, 0, 0},
      {-1, 3, -1, 2},
      {kMin, 2, kMin / 2, 0},
      {kMin + 1, 2, -4611686018427387904, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(floor_div(c.a, c.b), c.div) << c.a << " floor_div " << c.b;
    EXPECT_EQ(floor_mod(c.a, c.b), c.mod) << c.a << " floor_mod " << c.b;
    // Quotient and remainder must belong together, so a change to one function needs the matching
    // change in the other.
    EXPECT_EQ(floor_div(c.a, c.b) * c.b + floor_mod(c.a, c.b), c.a) << c.a << ", " << c.b;
  }
}

TEST(FloorDivMod, RealModuloHasTheSignOfTheDivisor) {
  struct Case {
    double a, b, mod;
  };
  // Expected values are Python's a % b, including the sign of a zero result.
  const Case cases[] = {
      {-7.0, 20.0, 13.0},   {7.5, -2.0, -0.5},    {-0.5, 360.0, 359.5},  {-360.0, 360.0, 0.0},
      {5.5, 2.0, 1.5},      {-1e-20, 20.0, 20.0}, {360.0, -360.0, -0.0}, {0.0, -5.0, -0.0},
      {-7.25, -2.0, -1.25}, {725.0, 360.0, 5.0},
  };
  for (const auto& c : cases) {
    const double m = floor_mod(c.a, c.b);
    EXPECT_EQ(m, c.mod) << c.a << " floor_mod " << c.b;
    EXPECT_EQ(std::signbit(m), std::signbit(c.mod)) << "sign of " << c.a << " floor_mod " << c.b;
  }
}

TEST(FormatReal, ShortestRoundTripInTheStoredLayout) {
  struct Case {
    double in;
    const char* out;
  };
  // Expected texts are Python's repr() of the same values.
  const Case cases[] = {
      {40.0, "40.0"},
      {1.0, "1.0"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {100.0, "100.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {12345.678, "12345.678"},
      {123456789.0, "123456789.0"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {-0.00012, "-0.00012"},
      {123456789012345.0, "123456789012345.0"},
      {1e15, "1000000000000000.0"},
      {1234567890123456.0, "1234567890123456.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {1e-05, "1e-05"},
      {0.99999e-4, "9.9999e-05"},
      {123e-7, "1.23e-05"},
      {1.5e-07, "1.5e-07"},
      {1e16, "1e+16"},
      {-1e16, "-1e+16"},
      {1.2345e20, "1.2345e+20"},
      {1e21, "1e+21"},
      {1e22, "1e+22"},
      {1e100, "1e+100"},
      {-2.5, "-2.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {5e-324, "5e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_real(c.in), c.out);
}

TEST(FormatReal, RandomValuesReadBackExactlyAndLookReal) {
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 rng(20240611);
  for (int k = 0; k < 20000; ++k) {
    // Random bits instead of random numbers reach the whole range of exponents, subnormal values
    // included. The bit patterns of NaN and infinity are skipped below; they have a test of their
    // own.
    std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    const std::string s = format_real(v);
    double back = 0.0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), back);
    ASSERT_EQ(r.ec, std::errc()) << s;
    // The whole text must be consumed, or trailing characters would go unnoticed.
    ASSERT_EQ(r.ptr, s.data() + s.size()) << s;
    // Compared bit by bit, so a lost sign of zero would count as a difference.
    ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << s;
    // A real is never written like a whole number.
    ASSERT_NE(s.find_first_of(".e"), std::string::npos) << s;
  }
}

TEST(FormatReal, NonFiniteValuesStillGiveAReadableNumber) {
  // JSON has no spelling for these values, so they turn into zero, and negative infinity loses its
  // sign.
  EXPECT_EQ(format_real(std::numeric_limits<double>::quiet_NaN()), "0.0");
  EXPECT_EQ(format_real(std::numeric_limits<double>::infinity()), "0.0");
  EXPECT_EQ(format_real(-std::numeric_limits<double>::infinity()), "0.0");
}

TEST(FormatNum, KeepsTheKind) {
  struct Case {
    Num in;
    const char* out;
  };
  // The constructor takes the kind from the argument's type, while Num::integer and Num::real set
  // it by name: the literal -3 becomes "-3" or "-3.0".
  const Case cases[] = {
      {Num(40), "40"},
      {Num(40.0), "40.0"},
      {Num::integer(-3), "-3"},
      {Num::real(-3), "-3.0"},
      {Num(std::int64_t{0}), "0"},
      {Num(0.0), "0.0"},
      {Num(kMin), "-9223372036854775808"},
      {Num(kMax), "9223372036854775807"},
      {Num(1e-05), "1e-05"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_num(c.in), c.out);
  EXPECT_EQ(format_int(-1), "-1");
  EXPECT_EQ(format_int(1234567), "1234567");
  // Equal value, different kind: the written files differ, so the values do too.
  EXPECT_FALSE(Num(40) == Num(40.0));
  EXPECT_TRUE(Num(40.0) == Num::real(40));
}

TEST(FormatFixed, ExactTiesGoToEvenOtherwiseNearest) {
  struct Case {
    double in;
    int decimals;
    const char* out;
  };
  // Expected texts are Python's format(v, ".Nf").
  const Case cases[] = {
      {12.5, 0, "12"},      {13.5, 0, "14"},
      {0.5, 0, "0"},        {1.5, 0, "2"},
      {2.5, 0, "2"},        {-2.5, 0, "-2"},
      {-0.5, 0, "-0"},      {-0.4, 0, "-0"},
      {0.125, 2, "0.12"},   {0.375, 2, "0.38"},
      {2.675, 2, "2.67"},   {1.005, 2, "1.00"},
      {99.95, 1, "100.0"},  {1234.5678, 2, "1234.57"},
      {1.0, 3, "1.000"},    {0.0, 2, "0.00"},
      {5e-324, 3, "0.000"}, {1e20, 1, "100000000000000000000.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_fixed(c.in, c.decimals), c.out) << c.in << " ." << c.decimals;
}

TEST(FormatFixed, LargestValueWithManyDecimals) {
  const std::string s = format_fixed(std::numeric_limits<double>::max(), 100);
  // The largest double has 309 digits before the point, then come the point and 100 decimals.
  // Nothing may be cut off, whatever buffer is used.
  ASSERT_EQ(s.size(), 309u + 1u + 100u);
  EXPECT_EQ(s.substr(0, 17), "17976931348623157");
  EXPECT_EQ(s.substr(309), "." + std::string(100, '0'));
}

// Qt sets LC_ALL from the environment; a German locale must not turn "1.5" into "1,5".
TEST(FormatFixed, IgnoresTheLocale) {
  // Copied into a string, because a later setlocale call may overwrite the text the pointer refers
  // to.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"};
  const char* used = nullptr;
  // Which locales are installed and how their names are spelled differs between systems, so the
  // first one that can be set is used.
  for (const char* n : names) {
    if (std::setlocale(LC_ALL, n) != nullptr) {
      used = n;
      break;
    }
  }
  if (used == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  const std::string point = std::localeconv()->decimal_point;
  // The texts are made while the locale is in effect and checked after it is restored, so the
  // other tests never run under it.
  const std::string fixed = format_fixed(1.5, 1), real = format_real(1234.25), num = format_num(Num(0.5));
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(point, ",") << used;  // the locale really is in effect
  EXPECT_EQ(fixed, "1.5");
  EXPECT_EQ(real, "1234.25");
  EXPECT_EQ(num, "0.5");
}

}  // namespace
}  // namespace kolvera
