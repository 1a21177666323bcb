/*
 * Turns a canvas point into world units and compares it with boxes or cable segments; only
 * pictures are compared on the canvas itself. Device and cable tests get their shapes from the
 * Geometry, which may compute them during the call, so they belong on its owning thread; notes,
 * pictures and zones are read straight from the document. Each scan returns at its first match, so
 * the loop direction decides between overlapping records.
 */
#include "geometry/hit_tests.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "common/text.h"

namespace kolvera {

namespace {

bool in_box(double px, double py, double left, double top, double right, double bottom) {
  return left <= px && px <= right && top <= py && py <= bottom;
}

// Distance from (px, py) to the nearest point of segment a–b; none for a segment of length 0.
std::optional<double> segment_distance(double px, double py, const WorldPoint& a, const WorldPoint& b) {
  const double sdx = b.x - a.x, sdy = b.y - a.y;
  if (sdx == 0 && sdy == 0) return std::nullopt;
  double t = ((px - a.x) * sdx + (py - a.y) * sdy) / (sdx * sdx + sdy * sdy);
  // Keeps the nearest point on the segment, not on the endless line through it: for a = (0, 0), b
  // = (10, 0) and the point (13, 4), t drops from 1.3 to 1 and the distance is 5.
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(px - (a.x + t * sdx), py - (a.y + t * sdy));
}

}  // namespace

const Node* node_at(const Geometry& geo, const ViewState& view, double cx, double cy) {
  const double px = wx(view, cx), py = wy(view, cy);
  const auto& nodes = geo.document().nodes;
  const auto& boxes = geo.cards().boxes;
  // The boxes follow the order of the nodes, so one index serves both.
  for (std::size_t i = nodes.size(); i-- > 0;) {
    const CardBox& b = boxes[i];
    if (in_box(px, py, b.x, b.y, b.x + b.w, b.y + b.h)) return &nodes.at_index(i);
  }
  return nullptr;
}

const Connection* conn_at(const Geometry& geo, const ViewState& view, double cx, double cy, double tol) {
  const double px = wx(view, cx), py = wy(view, cy);
  const auto& conns = geo.document().connections;
  // Asking in ascending order lets the Geometry work out the routes further on in batches.
  for (std::size_t i = 0; i < conns.size(); ++i) {
    const Route* r = geo.route_at(i);
    if (!r) continue;
    // A point farther than tol from a route's bounding box is farther than tol from every segment;
    // the extra margin covers the rounding of the nearest-point computation.
    const Geometry::Bounds& b = *geo.route_bounds(i);
    const double m = tol + 1 + 1e-12 * (std::abs(px) + std::abs(py));
    if (px < b.x1 - m || px > b.x2 + m || py < b.y1 - m || py > b.y2 + m) continue;
    for (std::size_t k = 0; k + 1 < r->size(); ++k) {
      const auto d = segment_distance(px, py, (*r)[k], (*r)[k + 1]);
      // A segment of length 0 gives no distance and is passed over.
      if (d && *d < tol) return &conns.at_index(i);
    }
  }
  return nullptr;
}

int tb_font_size(double zoom) {
  return static_cast<int>(std::max<std::int64_t>(8, trunc_to_int(10 * zoom)));
}

// The zoom must not be 0, as it divides. At zoom 1, two lines, the longer of 20 characters, give
// 140 × 44. At 0.5 the font stops at 8, so the width grows to 214.4 world units.
NoteHitSize tb_hit_size(const TextBox& tb, double zoom) {
  const int fs = tb_font_size(zoom);
  const auto lines = split_lines(tb.text);
  std::size_t longest = 0;
  for (const auto& l : lines) longest = std::max(longest, cp_length(l));
  // The empty text still shows one (empty) line.
  const std::size_t n = std::max<std::size_t>(1, lines.size());
  const double w = std::max(80.0, static_cast<double>(longest) * fs * 0.62 / zoom + 16);
  const double h = std::max(30.0, static_cast<double>(n) * (fs + 4) / zoom + 16);
  return NoteHitSize{w, h};
}

const TextBox* tb_at(const Document& doc, const ViewState& view, double cx, double cy) {
  const double px = wx(view, cx), py = wy(view, cy);
  for (std::size_t i = doc.textboxes.size(); i-- > 0;) {
    const TextBox& tb = doc.textboxes.at_index(i);
    const NoteHitSize s = tb_hit_size(tb, view.zoom);
    const double x = tb.x.value(), y = tb.y.value();
    if (in_box(px, py, x, y, x + s.w, y + s.h)) return &tb;
  }
  return nullptr;
}

// The point is ex, ey because parameters named cx, cy would hide the functions called here.
const CanvasImage* cimg_at(const Document& doc, const ViewState& view, double ex, double ey) {
  // Compared in canvas pixels, with the picture's size cut to whole pixels.
  for (std::size_t i = doc.canvas_images.size(); i-- > 0;) {
    const CanvasImage& ci = doc.canvas_images.at_index(i);
    const double x1 = cx(view, ci.x.value()), y1 = cy(view, ci.y.value());
    const auto pw = static_cast<double>(trunc_to_int(ci.width.value() * view.zoom));
    const auto ph = static_cast<double>(trunc_to_int(ci.height.value() * view.zoom));
    if (in_box(ex, ey, x1, y1, x1 + pw, y1 + ph)) return &ci;
  }
  return nullptr;
}

const Zone* zone_at(const Document& doc, const ViewState& view, double cx, double cy) {
  const double px = wx(view, cx), py = wy(view, cy);
  for (std::size_t i = doc.zones.size(); i-- > 0;) {
    const Zone& z = doc.zones.at_index(i);
    const double x = z.x.value(), y = z.y.value();
    if (in_box(px, py, x, y, x + z.w.value(), y + z.h.value())) return &z;
  }
  return nullptr;
}

}  // namespace kolvera
