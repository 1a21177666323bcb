// View conversions and the grid snap.
#include <gtest/gtest.h>

#include "geometry/constants.h"
#include "geometry/coords.h"

namespace kolvera {
namespace {

TEST(Snap, NearestGridLineWithHalvesToTheEvenLine) {
  struct Case {
    double v;
    std::int64_t out;
  };
  // Counted in steps of 20, a half goes to the even step: 30 is 1.5 steps and becomes 2, so 40,
  // while 50 is 2.5 steps and becomes 2 as well.
  const Case cases[] = {
      {9.999, 0}, {10, 0},    {10.0001, 20}, {29.99999, 20},  {30, 40}, {50, 40},   {70, 80},       {-10, 0},
      {-30, -40}, {-50, -40}, {-9.999, 0},   {-10.0001, -20}, {0, 0},   {30.0, 40}, {1234.5, 1240}, {-0.0, 0},
  };
  for (const auto& c : cases) {
    const Num r = snap(c.v);
    EXPECT_TRUE(r.is_int) << "snap(" << c.v << ") must be a whole number";
    EXPECT_EQ(r.i, c.out) << "snap(" << c.v << ")";
  }
}

TEST(ViewState, ConversionsFollowZoomAndPan) {
  const ViewState initial;
  EXPECT_EQ(cx(initial, 50), 50.0);
  EXPECT_EQ(wy(initial, -7.25), -7.25);

  // Canvas is world times zoom plus pan: 50 * 2 + 100 = 200 across and 50 * 2 - 30 = 70 down.
  const ViewState v{2.0, 100, -30};
  EXPECT_EQ(cx(v, 50), 200.0);
  EXPECT_EQ(wx(v, 200), 50.0);
  EXPECT_EQ(cy(v, 50), 70.0);
  EXPECT_EQ(wy(v, 70), 50.0);
  EXPECT_EQ(wx(v, 101), 0.5);  // no cut to whole pixels
  EXPECT_EQ(cx(v, -60), -20.0);

  // 0.15 and 12.345 have no exact binary form, so the way there and back is compared within 1e-9.
  const ViewState odd{0.15, 12.345, 6.5};
  for (double x : {-1234.5, 0.0, 0.1, 987.654}) EXPECT_NEAR(wx(odd, cx(odd, x)), x, 1e-9);
}

}  // namespace
}  // namespace kolvera
