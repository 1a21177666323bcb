/*
 * Translates between a side name with a fraction and a point on the card's outline, in both
 * directions. edge_to_abs checks the name, clamps the fraction and leaves the arithmetic to
 * point_on_side; abs_to_edge goes the other way. A fraction leads back to the same point only when
 * both directions are given the same card size.
 */
#include "geometry/end_ports.h"

#include <algorithm>
#include <cmath>

#include "geometry/card_size.h"

namespace kolvera {

namespace {

// A coordinate plus a whole card side stays whole when the coordinate is whole.
Num add_side(const Num& v, double side) {
  // Whole y 40 plus side 60 stays the integer 100; a side of 60.5 gives the real 100.5.
  if (v.is_int && side == std::trunc(side)) return Num::integer(v.i + static_cast<std::int64_t>(side));
  return Num::real(v.value() + side);
}

}  // namespace

Point point_on_side(Side side, const Node& node, double node_w, double node_h, double t) {
  // The coordinate along the side is real even when its value is whole; only the one across it can
  // keep the device's kind.
  const double x = node.x.value(), y = node.y.value();
  switch (side) {
    case Side::Top:
      return Point{Num::real(x + node_w * t), node.y};
    case Side::Bottom:
      return Point{Num::real(x + node_w * t), add_side(node.y, node_h)};
    case Side::Left:
      return Point{node.x, Num::real(y + node_h * t)};
    case Side::Right:
      break;
  }
  return Point{add_side(node.x, node_w), Num::real(y + node_h * t)};
}

std::optional<Point> edge_to_abs(const std::optional<EndPort>& port, const Node& node, double node_w,
                                 double node_h) {
  if (!port) return std::nullopt;
  Side side;
  if (port->edge == "top")
    side = Side::Top;
  else if (port->edge == "bottom")
    side = Side::Bottom;
  else if (port->edge == "left")
    side = Side::Left;
  else if (port->edge == "right")
    side = Side::Right;
  else
    return std::nullopt;
  return point_on_side(side, node, node_w, node_h, std::max(0.0, std::min(1.0, port->t)));
}

EndPort abs_to_edge(double wx, double wy, const Node& node, double node_w, double node_h) {
  const double nx1 = node.x.value(), ny1 = node.y.value();
  const double nx2 = nx1 + node_w, ny2 = ny1 + node_h;
  // A point outside the card lands on its outline, at distance 0 from a side. For a 220 × 60 card
  // at the origin, (300, 30) becomes (220, 30): right, t = 0.5. Past a corner two sides tie: (300,
  // -10) gives top, t = 1.
  const double cx = std::max(nx1, std::min(wx, nx2));
  const double cy = std::max(ny1, std::min(wy, ny2));
  // Hides the enum Side within this function.
  struct Side {
    const char* edge;
    double dist;
  };
  const Side sides[] = {{"top", std::abs(cy - ny1)},
                        {"bottom", std::abs(cy - ny2)},
                        {"left", std::abs(cx - nx1)},
                        {"right", std::abs(cx - nx2)}};
  const Side* best = &sides[0];
  for (const auto& s : sides)
    if (s.dist < best->dist) best = &s;  // strict: the earlier side wins a tie
  const bool horizontal = best == &sides[0] || best == &sides[1];
  double t = 0.5;
  if (horizontal && node_w > 0) t = (cx - nx1) / node_w;
  if (!horizontal && node_h > 0) t = (cy - ny1) / node_h;
  // Rounding in nx1 + node_w can carry the quotient slightly past 1, hence the clamp.
  return EndPort{best->edge, std::max(0.0, std::min(1.0, t))};
}

EndPort snap_to_node_edge(const Node& node, double wx, double wy) {
  return abs_to_edge(wx, wy, node, node_width(node), node_height(node));
}

}  // namespace kolvera
