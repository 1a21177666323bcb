/*
 * Pulls a cable's waypoints into line with their neighbours by copying one coordinate, on the axis
 * where the two points differ less. One entry point adjusts a single waypoint, the other sweeps
 * the whole list forwards and then backwards. Both use the end anchors as outermost neighbours and
 * return false, leaving the cable untouched, when either device is missing.
 */
#include "geometry/waypoints.h"

#include <cmath>

namespace kolvera {

namespace {

// |a − b| on the values, whatever their kinds.
double dist(const Num& a, const Num& b) {
  return std::abs(a.value() - b.value());
}

// Equal distances take the previous point's y.
void align_with_previous(Point& w, const Point& p) {
  if (dist(w.x, p.x) >= dist(w.y, p.y))
    w.y = p.y;
  else
    w.x = p.x;
}

// Equal distances take the next point's y.
void align_with_next(Point& w, const Point& n) {
  if (dist(w.x, n.x) < dist(w.y, n.y))
    w.x = n.x;
  else
    w.y = n.y;
}

std::optional<Geometry::Anchors> anchors_of(const Connection& conn, const Geometry& geo) {
  const Document& doc = geo.document();
  const Node* src = doc.nodes.find(conn.src_id);
  const Node* dst = doc.nodes.find(conn.dst_id);
  if (!src || !dst) return std::nullopt;
  return geo.end_anchors(*src, *dst, &conn);
}

}  // namespace

bool ortho_snap_waypoint(Connection& conn, std::ptrdiff_t idx, const Geometry& geo) {
  const auto n = static_cast<std::ptrdiff_t>(conn.waypoints.size());
  if (idx < 0 || idx >= n) return false;
  const auto an = anchors_of(conn, geo);
  if (!an) return false;
  const auto i = static_cast<std::size_t>(idx);
  Point w = conn.waypoints[i];
  const Point prev = idx == 0 ? an->start : conn.waypoints[i - 1];
  const Point next = idx == n - 1 ? an->end : conn.waypoints[i + 1];
  // The second call sees the first one's result and wins when both set y: (100, 10) between (0, 0)
  // and (200, 50) gets y 0, then 50.
  align_with_previous(w, prev);
  align_with_next(w, next);
  conn.waypoints[i] = w;
  return true;
}

bool straighten_waypoints(Connection& conn, const Geometry& geo) {
  if (conn.waypoints.empty()) return false;
  const auto an = anchors_of(conn, geo);
  if (!an) return false;
  std::vector<Point> pts = conn.waypoints;
  const std::size_t n = pts.size();
  for (std::size_t i = 0; i < n; ++i) align_with_previous(pts[i], i == 0 ? an->start : pts[i - 1]);
  // Going backwards, pts[i + 1] is already final, so each waypoint ends up sharing x or y with its
  // successor, the last one with the end anchor.
  for (std::size_t i = n; i-- > 0;) align_with_previous(pts[i], i == n - 1 ? an->end : pts[i + 1]);
  conn.waypoints = std::move(pts);
  return true;
}

}  // namespace kolvera
