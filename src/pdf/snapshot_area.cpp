/*
 * Turns a drag in canvas pixels into an ordered rectangle and scales that to the pixels of the
 * grabbed picture.
 */
#include "pdf/snapshot_area.h"

#include <algorithm>

namespace kolvera::pdf {

SnapshotArea snapshot_area(int press_x, int press_y, int release_x, int release_y) {
  return {std::min(press_x, release_x), std::min(press_y, release_y), std::max(press_x, release_x),
          std::max(press_y, release_y)};
}

SnapshotArea device_box(const SnapshotArea& a, double origin_x, double origin_y, double scale) {
  // Origin 100, coordinate 7 and scale 1.25 give 133.75, stored as 133.
  auto t = [scale](double o, int v) { return static_cast<int>((o + v) * scale); };
  return {t(origin_x, a.x0), t(origin_y, a.y0), t(origin_x, a.x1), t(origin_y, a.y1)};
}

}  // namespace kolvera::pdf
