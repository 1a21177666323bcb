/*
 * Works out a size first, then lets centred_geometry split the space left over. Offsets count from
 * the screen's own corner, so a caller must add the screen's origin.
 */
#include "widgets/window_geometry.h"

#include <algorithm>

#include "common/numbers.h"

namespace kolvera {

WindowGeometry main_window_geometry(int sw, int sh) {
  // A 1920 × 1080 screen gives 1843 × 993 at (38, 43). On a screen smaller than the minimum the
  // window keeps the minimum and starts at 0.
  const int w = std::max(1280, static_cast<int>(trunc_to_int(sw * 0.96)));
  const int h = std::max(640, static_cast<int>(trunc_to_int(sh * 0.92)));
  return centred_geometry(w, h, sw, sh);
}

WindowGeometry centred_geometry(int w, int h, int sw, int sh) {
  const int x = std::max<int>(0, static_cast<int>(floor_div(sw - w, 2)));
  const int y = std::max<int>(0, static_cast<int>(floor_div(sh - h, 2)));
  return {w, h, x, y};
}

WindowGeometry auto_size_dialog_geometry(int rw, int rh, int sw, int sh, int min_w, int min_h,
                                         double max_w_frac, double max_h_frac) {
  // A requested width of 200 becomes 224, then 320 by the default minimum; a screen 300 wide cuts
  // that to 276.
  int w = std::max(min_w, rw + 24);
  int h = std::max(min_h, rh + 24);
  w = std::min(w, static_cast<int>(trunc_to_int(sw * max_w_frac)));
  h = std::min(h, static_cast<int>(trunc_to_int(sh * max_h_frac)));
  return centred_geometry(w, h, sw, sh);
}

}  // namespace kolvera
