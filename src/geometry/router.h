#pragma once
// Orthogonal cable routing. A cable without waypoints runs straight when its anchors are nearly aligned,
// else out of its source card, along a middle leg shifted sideways in steps of 30 until it clears every
// other card, and into its destination card; when no position clears them it takes a fixed detour. A
// cable with waypoints runs through them unchanged. World units throughout.
//
// The obstacle test is answered by a uniform grid over the widened card boxes; it gives exactly the
// answer of testing every card, at a cost that grows with the length of the segment, not the number of
// devices. Geometry (geometry.h) is the usual entry point; this header is the rule itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/card_boxes.h"
#include "model/records.h"

namespace kolvera {

struct WorldPoint {
  double x = 0, y = 0;
  bool operator==(const WorldPoint&) const = default;
};
// Route segment i runs from point i to point i + 1.
using Route = std::vector<WorldPoint>;

inline constexpr double ROUTE_SNAP = 10;    // anchors this close in x (or y) give a straight route
inline constexpr double ROUTE_MARGIN = 15;  // widening of an obstacle box beyond its card
inline constexpr double ROUTE_OFFSET = 30;  // step of the middle-leg shifts and distance of the detour

// A card box widened by `margin` on every side: (x1, y1) top-left, (x2, y2) bottom-right.
struct ObstacleBox {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
ObstacleBox node_rect(const CardBox& card, double margin = ROUTE_MARGIN);
ObstacleBox node_rect(const Node& node, double margin = ROUTE_MARGIN);

// Whether the axis-parallel segment (ax, ay)–(bx, by) runs through the box: inclusive across the
// segment, strict along it, so a segment on an edge line hits while one that only ends on the box's
// edge does not. ax == bx counts as vertical (a point too); otherwise the segment is taken as
// horizontal at ay.
inline bool seg_hits_box(double ax, double ay, double bx, double by, const ObstacleBox& b) {
  if (ax == bx) {
    const double miny = ay < by ? ay : by, maxy = ay < by ? by : ay;
    return b.x1 <= ax && ax <= b.x2 && b.y1 < maxy && b.y2 > miny;
  }
  const double minx = ax < bx ? ax : bx, maxx = ax < bx ? bx : ax;
  return b.y1 <= ay && ay <= b.y2 && b.x1 < maxx && b.x2 > minx;
}
bool seg_hits_node(double ax, double ay, double bx, double by, const Node& node);

// The obstacle boxes of one set of cards, indexed for segment queries.
class Obstacles {
 public:
  Obstacles() = default;
  explicit Obstacles(const CardBoxes& cards);
  // Whether the segment hits the box of any card other than cards `skip_a` and `skip_b` (indexes into
  // the CardBoxes; NO_INDEX skips nothing).
  // `found`, when given, gets the card found when one is.
  bool any_hit(double ax, double ay, double bx, double by, std::size_t skip_a, std::size_t skip_b,
               std::uint32_t* found = nullptr) const;
  // Card `i` now has the box `now`: a drag step moves a few cards without making the cells anew.
  void move(std::size_t i, const CardBox& now);
  // The most boxes listed in one cell: what a short segment may have to test at worst.
  std::size_t max_cell_load() const;
  // The box of card `i` as the tests see it.
  const ObstacleBox& box(std::size_t i) const { return boxes_[i]; }

 private:
  static constexpr std::size_t MAX_MOVED = 256;
  void index();

  // The cell column (row) of a coordinate, clamped to the grid; monotone, so a point inside a closed
  // range always falls in a cell of that range's cells.
  static int cell_of(double v, double origin, double inv_cell, int n) {
    const double f = (v - origin) * inv_cell;
    if (!(f > 0)) return 0;  // NaN included
    if (f >= n - 1) return n - 1;
    return static_cast<int>(f);
  }
  int cell_x(double v) const { return cell_of(v, ox_, inv_cell_x_, nx_); }
  int cell_y(double v) const { return cell_of(v, oy_, inv_cell_y_, ny_); }
  bool hits_in_cell(int cx, int cy, double ax, double ay, double bx, double by, std::size_t skip_a,
                    std::size_t skip_b, std::uint32_t* found) const;

  std::vector<ObstacleBox> boxes_;
  double ox_ = 0, oy_ = 0, inv_cell_x_ = 1, inv_cell_y_ = 1;  // cells may be oblong
  int nx_ = 0, ny_ = 0;
  std::vector<std::uint32_t> cell_start_;  // nx_ × ny_ + 1 offsets into cell_items_
  std::vector<std::uint32_t> cell_items_;
  std::vector<std::uint32_t> moved_;  // cards whose boxes changed since the cells were made
};

// One end of a cable as the router sees it: the card, its index among the obstacles (NO_INDEX when the
// card is not one of them) and the anchor where the cable attaches.
struct RouteEnd {
  CardBox card;
  std::size_t index = NO_INDEX;
  WorldPoint anchor;
};

// What working out an automatic route tested against the obstacles: the middle legs tried, in order,
// and for each one blocked the segment and a card found to block it. A card can change the route only
// where it is that card, or where its box comes onto a segment found clear.
struct RouteTests {
  static constexpr int MAX_LEGS = 7;
  double mid = 0, offset = 0;  // the middle leg's first place (x when vertical, else y), its step
  std::uint32_t blocked_by[MAX_LEGS] = {};
  std::uint16_t blocked_at = 0;  // two bits per leg tried: the segment found blocked, 3 for none
  std::uint8_t tried = 0;
  bool vertical = false;
};
// Where a card must lie or have lain to change the route: the extent of the segments the tests `t` of
// `route` (the route they gave) found clear, and of the boxes of the cards found blocking the others;
// empty when they tested none.
ObstacleBox tested_extent(const RouteTests& t, const Route& route, const Obstacles& obstacles);
// Whether card `card` may change the route when its box goes from where it was to `now`: it was the
// card found to block a leg, or `now` lies on a segment found clear.
bool tests_may_change(const RouteTests& t, const Route& route, std::size_t card, const ObstacleBox& now);

// The four-point route from p1 to p2 around the obstacles other than the two ends' cards: a vertical
// middle leg at mid_x when that is given, else a horizontal one at mid_y. `tested`, when given, tells
// what was tested.
Route route_around(double p1x, double p1y, double p2x, double p2y, std::optional<double> mid_x,
                   std::optional<double> mid_y, const Obstacles& obstacles, std::size_t skip_a,
                   std::size_t skip_b, double offset = ROUTE_OFFSET, RouteTests* tested = nullptr);

// The cable route between two ends: anchor, waypoints, anchor when there are waypoints, otherwise the
// automatic route of two or four points. `tested` as for route_around; it stays as it is for a route
// that tests no obstacle.
Route ortho_points(const RouteEnd& src, const RouteEnd& dst, std::span<const Point> waypoints,
                   const Obstacles& obstacles, RouteTests* tested = nullptr);

}  // namespace kolvera
