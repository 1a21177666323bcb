#pragma once
// The area of a PNG snapshot: the dragged rectangle in canvas pixels, in either direction, and its
// pixel box in an image of the canvas taken at a display scale.
namespace kolvera::pdf {

struct SnapshotArea {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x0 <= x1, y0 <= y1
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  bool operator==(const SnapshotArea&) const = default;
};

// The rectangle between the press and the release point, whichever corner came first.
SnapshotArea snapshot_area(int press_x, int press_y, int release_x, int release_y);

// Areas under 10 pixels wide or high are refused.
inline constexpr int SNAPSHOT_MIN_SIDE = 10;
inline bool area_too_small(const SnapshotArea& a) {
  return a.width() < SNAPSHOT_MIN_SIDE || a.height() < SNAPSHOT_MIN_SIDE;
}

// The area in device pixels: (origin + coordinate) × scale, each truncated toward zero. `origin` is the
// canvas's position in the grabbed picture (0 for a picture of the canvas itself).
SnapshotArea device_box(const SnapshotArea& a, double origin_x, double origin_y, double scale);

}  // namespace kolvera::pdf
