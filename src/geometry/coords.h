#pragma once
// The mapping between world units (the model) and canvas pixels (the canvas widget and its mouse
// events): one scale factor and one offset per axis. The canvas itself is never scrolled.
#include "common/numbers.h"

namespace kolvera {

struct ViewState {
  double zoom = 1.0;   // canvas pixels per world unit; the view commands keep it within 0.15 … 3.0
  double pan_x = 0.0;  // canvas position, in pixels, of the world origin
  double pan_y = 0.0;
  bool operator==(const ViewState&) const = default;
};

// World → canvas pixels.
inline double cx(const ViewState& v, double wx) {
  return wx * v.zoom + v.pan_x;
}
inline double cy(const ViewState& v, double wy) {
  return wy * v.zoom + v.pan_y;
}
// Canvas pixels → world, real division; nothing is cut to whole pixels.
inline double wx(const ViewState& v, double cx) {
  return (cx - v.pan_x) / v.zoom;
}
inline double wy(const ViewState& v, double cy) {
  return (cy - v.pan_y) / v.zoom;
}

// The multiple of GRID nearest to v, halves to the even multiple (10 → 0, 30 → 40). Always a whole
// number, so it is stored without a fraction whatever the kind of v.
Num snap(double v);

}  // namespace kolvera
