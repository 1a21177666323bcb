/*
 * Checks the rectangle arithmetic of a snapshot: a drag between two corners is put in order, an
 * area with a side under ten pixels is refused, and the rest is converted to device pixels by
 * adding the window's origin and then scaling.
 */
#include <gtest/gtest.h>

#include "pdf/snapshot_area.h"

namespace kolvera::pdf {
namespace {

TEST(SnapshotArea, AnyDragDirectionGivesTheSameArea) {
  const SnapshotArea want{20, 10, 120, 100};
  EXPECT_EQ(snapshot_area(20, 10, 120, 100), want);
  EXPECT_EQ(snapshot_area(120, 100, 20, 10), want);
  EXPECT_EQ(snapshot_area(20, 100, 120, 10), want);
  EXPECT_EQ(snapshot_area(120, 10, 20, 100), want);
}

TEST(SnapshotArea, RefusesAreasUnderTenPixels) {
  struct SizeCase {
    int w, h;
    bool small;
  };
  for (auto c : {SizeCase{0, 0, true}, {9, 50, true}, {50, 9, true}, {10, 10, false}, {300, 10, false}})
    EXPECT_EQ(area_too_small(snapshot_area(5, 5, 5 + c.w, 5 + c.h)), c.small) << c.w << "x" << c.h;
}

TEST(SnapshotArea, DeviceBoxScalesAndTruncatesTowardZero) {
  const SnapshotArea area{10, 20, 110, 70};
  EXPECT_EQ(device_box(area, 100, 200, 1.0), (SnapshotArea{110, 220, 210, 270}));
  // Origin first, then scale: (10 + 100) × 1.25 = 137.5 becomes 137, and (70 + 200) × 1.25 = 337.5
  // becomes 337.
  EXPECT_EQ(device_box(area, 100, 200, 1.25), (SnapshotArea{137, 275, 262, 337}));
  EXPECT_EQ(device_box(area, 100, 200, 1.5), (SnapshotArea{165, 330, 315, 405}));
  EXPECT_EQ(device_box(area, 0, 0, 2.0), (SnapshotArea{20, 40, 220, 140}));
  EXPECT_EQ(device_box({-995, 0, 0, 0}, 0, 0, 1.25).x0, -1243);  // -1243.75 toward zero
}

}  // namespace
}  // namespace kolvera::pdf
