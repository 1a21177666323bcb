#include "geometry/router.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/card_size.h"

namespace kolvera {

ObstacleBox node_rect(const CardBox& card, double margin) {
  return ObstacleBox{card.x - margin, card.y - margin, card.x + card.w + margin, card.y + card.h + margin};
}

ObstacleBox node_rect(const Node& node, double margin) {
  return node_rect(card_box(node), margin);
}

bool seg_hits_node(double ax, double ay, double bx, double by, const Node& node) {
  return seg_hits_box(ax, ay, bx, by, node_rect(node));
}

// ---------------------------------------------------------------- obstacle index

namespace {

constexpr double MAX_CELLS_PER_BOX = 8;
// Bounds the cells of a project that is thin along one axis; otherwise the total bound above decides.
constexpr int MAX_CELLS_PER_AXIS = 65536;

}  // namespace

Obstacles::Obstacles(const CardBoxes& cards) {
  boxes_.reserve(cards.boxes.size());
  for (const auto& c : cards.boxes) boxes_.push_back(node_rect(c));
  index();
}

void Obstacles::move(std::size_t i, const CardBox& now) {
  boxes_[i] = node_rect(now);
  // The cells still list the box where it was, which costs only a needless test there; where it is
  // now, it is tested on every query until the cells are made anew.
  if (std::find(moved_.begin(), moved_.end(), i) == moved_.end())
    moved_.push_back(static_cast<std::uint32_t>(i));
  if (moved_.size() > MAX_MOVED) index();
}

void Obstacles::index() {
  moved_.clear();
  double minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY, extent = 0;
  for (const auto& b : boxes_) {
    minx = std::min(minx, b.x1);
    miny = std::min(miny, b.y1);
    maxx = std::max(maxx, b.x2);
    maxy = std::max(maxy, b.y2);
    extent += std::max(b.x2 - b.x1, b.y2 - b.y1);
  }
  if (boxes_.empty() || !std::isfinite(maxx - minx) || !std::isfinite(maxy - miny)) {
    // No boxes, or coordinates beyond any sensible grid: one cell holds everything.
    nx_ = ny_ = boxes_.empty() ? 0 : 1;
  } else {
    // Cells of about half a box keep the boxes tested per segment few (measured on generated projects);
    // a project spread far apart gets coarser cells, so the grid stays within a few cells per box.
    const double width = maxx - minx, height = maxy - miny;
    double cell = std::max(1.0, 0.5 * extent / static_cast<double>(boxes_.size()));
    const double max_cells = std::max(64.0, MAX_CELLS_PER_BOX * static_cast<double>(boxes_.size()));
    if ((width / cell + 1) * (height / cell + 1) > max_cells)
      cell = std::sqrt(width * height / max_cells) + 1;
    // Along an axis that would need more cells than the cap, the cells grow to cover the whole span, so
    // a tall or wide project spreads over every row (column) instead of piling into the last one.
    const auto cell_for = [&](double span) { return std::max(cell, span / (MAX_CELLS_PER_AXIS - 1)); };
    const auto dim = [&](double span, double side) {
      return static_cast<int>(std::clamp(std::floor(span / side) + 1, 1.0, double(MAX_CELLS_PER_AXIS)));
    };
    const double cell_w = cell_for(width), cell_h = cell_for(height);
    nx_ = dim(width, cell_w);
    ny_ = dim(height, cell_h);
    ox_ = minx;
    oy_ = miny;
    inv_cell_x_ = 1.0 / cell_w;
    inv_cell_y_ = 1.0 / cell_h;
  }
  if (nx_ == 0) return;

  // Each box goes into every cell its closed extent touches; a segment query visits every cell its
  // closed extent touches, so a box and a segment that share a point share a cell.
  const std::size_t n_cells = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
  cell_start_.assign(n_cells + 1, 0);
  auto for_cells = [&](const ObstacleBox& b, auto&& f) {
    const int x0 = cell_x(b.x1), x1 = cell_x(b.x2), y0 = cell_y(b.y1), y1 = cell_y(b.y2);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) f(static_cast<std::size_t>(y) * nx_ + x);
  };
  for (const auto& b : boxes_) for_cells(b, [&](std::size_t c) { ++cell_start_[c + 1]; });
  for (std::size_t c = 0; c < n_cells; ++c) cell_start_[c + 1] += cell_start_[c];
  cell_items_.resize(cell_start_[n_cells]);
  std::vector<std::uint32_t> fill(cell_start_.begin(), cell_start_.end() - 1);
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    for_cells(boxes_[i], [&](std::size_t c) { cell_items_[fill[c]++] = static_cast<std::uint32_t>(i); });
}

std::size_t Obstacles::max_cell_load() const {
  std::size_t most = 0;
  for (std::size_t c = 0; c + 1 < cell_start_.size(); ++c)
    most = std::max<std::size_t>(most, cell_start_[c + 1] - cell_start_[c]);
  return most;
}

bool Obstacles::hits_in_cell(int cx, int cy, double ax, double ay, double bx, double by, std::size_t skip_a,
                             std::size_t skip_b, std::uint32_t* found) const {
  const std::size_t c = static_cast<std::size_t>(cy) * nx_ + cx;
  for (std::uint32_t k = cell_start_[c]; k < cell_start_[c + 1]; ++k) {
    const std::uint32_t i = cell_items_[k];
    if (i == skip_a || i == skip_b) continue;
    if (seg_hits_box(ax, ay, bx, by, boxes_[i])) {
      if (found) *found = i;
      return true;
    }
  }
  return false;
}

bool Obstacles::any_hit(double ax, double ay, double bx, double by, std::size_t skip_a, std::size_t skip_b,
                        std::uint32_t* found) const {
  for (std::uint32_t i : moved_)
    if (i != skip_a && i != skip_b && seg_hits_box(ax, ay, bx, by, boxes_[i])) {
      if (found) *found = i;
      return true;
    }
  if (nx_ == 0) return false;
  if (ax == bx) {
    const int x = cell_x(ax);
    const int y1 = cell_y(std::max(ay, by));
    for (int y = cell_y(std::min(ay, by)); y <= y1; ++y)
      if (hits_in_cell(x, y, ax, ay, bx, by, skip_a, skip_b, found)) return true;
    return false;
  }
  // Taken as horizontal at ay, as the box test takes it.
  const int y = cell_y(ay);
  const int x1 = cell_x(std::max(ax, bx));
  for (int x = cell_x(std::min(ax, bx)); x <= x1; ++x)
    if (hits_in_cell(x, y, ax, ay, bx, by, skip_a, skip_b, found)) return true;
  return false;
}

// ---------------------------------------------------------------- routes

namespace {

// The middle legs' places after the first one.
std::array<double, 6> shifts(double offset) {
  return {offset, -offset, 2 * offset, -2 * offset, 3 * offset, -3 * offset};
}

// The three segments of the middle leg at `m` from p1 to p2, each as (ax, ay, bx, by).
std::array<std::array<double, 4>, 3> legs(double p1x, double p1y, double p2x, double p2y, double m,
                                          bool vertical) {
  if (vertical) return {{{p1x, p1y, m, p1y}, {m, p1y, m, p2y}, {m, p2y, p2x, p2y}}};
  return {{{p1x, p1y, p1x, m}, {p1x, m, p2x, m}, {p2x, m, p2x, p2y}}};
}

// Calls f(segment, blocked) for each segment the tests tested, in order; `blocked` is the card found
// on it, or NO_INDEX for a segment found clear. Stops where f returns true, and returns that.
template <class F>
bool each_tested(const RouteTests& t, const Route& route, const F& f) {
  if (t.tried == 0 || route.empty()) return false;
  const WorldPoint p1 = route.front(), p2 = route.back();
  const auto d = shifts(t.offset);
  for (int k = 0; k < t.tried && k < RouteTests::MAX_LEGS; ++k) {
    const double m = k == 0 ? t.mid : t.mid + d[static_cast<std::size_t>(k - 1)];
    const int at = (t.blocked_at >> (2 * k)) & 3;
    const auto l = legs(p1.x, p1.y, p2.x, p2.y, m, t.vertical);
    for (int j = 0; j < 3 && j <= at; ++j)
      if (f(l[static_cast<std::size_t>(j)], j == at ? std::size_t{t.blocked_by[k]} : NO_INDEX)) return true;
  }
  return false;
}

}  // namespace

ObstacleBox tested_extent(const RouteTests& t, const Route& route, const Obstacles& obstacles) {
  ObstacleBox e{INFINITY, INFINITY, -INFINITY, -INFINITY};
  // A blocked segment stays blocked until the card found on it leaves: only that card's box counts.
  each_tested(t, route, [&](const std::array<double, 4>& s, std::size_t blocked) {
    if (blocked != NO_INDEX) {
      const ObstacleBox& b = obstacles.box(blocked);
      e.x1 = std::min(e.x1, b.x1), e.y1 = std::min(e.y1, b.y1);
      e.x2 = std::max(e.x2, b.x2), e.y2 = std::max(e.y2, b.y2);
    } else {
      e.x1 = std::min({e.x1, s[0], s[2]}), e.y1 = std::min({e.y1, s[1], s[3]});
      e.x2 = std::max({e.x2, s[0], s[2]}), e.y2 = std::max({e.y2, s[1], s[3]});
    }
    return false;
  });
  return e;
}

bool tests_may_change(const RouteTests& t, const Route& route, std::size_t card, const ObstacleBox& now) {
  // A leg found blocked by another card stays blocked; one found clear stays clear unless the card
  // comes onto it.
  return each_tested(t, route, [&](const std::array<double, 4>& s, std::size_t blocked) {
    if (blocked != NO_INDEX) return blocked == card;
    return seg_hits_box(s[0], s[1], s[2], s[3], now);
  });
}

Route route_around(double p1x, double p1y, double p2x, double p2y, std::optional<double> mid_x,
                   std::optional<double> mid_y, const Obstacles& obstacles, std::size_t skip_a,
                   std::size_t skip_b, double offset, RouteTests* tested) {
  const auto deltas = shifts(offset);
  const bool vertical = mid_x.has_value();
  const double first = vertical ? *mid_x : mid_y ? *mid_y : (p1y + p2y) / 2;
  if (tested) *tested = RouteTests{first, offset, {}, 0, 0, vertical};
  for (int k = -1; k < 6; ++k) {
    const double m = k < 0 ? first : first + deltas[static_cast<std::size_t>(k)];
    const auto l = legs(p1x, p1y, p2x, p2y, m, vertical);
    int at = 3;
    std::uint32_t by = 0;
    for (int j = 0; j < 3 && at == 3; ++j) {
      const auto& [ax, ay, bx, bby] = l[static_cast<std::size_t>(j)];
      if (obstacles.any_hit(ax, ay, bx, bby, skip_a, skip_b, &by)) at = j;
    }
    if (tested) {
      const int n = tested->tried++;
      tested->blocked_by[n] = at == 3 ? 0 : by;
      tested->blocked_at = static_cast<std::uint16_t>(tested->blocked_at | at << (2 * n));
    }
    if (at == 3) {
      if (vertical) return Route{{p1x, p1y}, {m, p1y}, {m, p2y}, {p2x, p2y}};
      return Route{{p1x, p1y}, {p1x, m}, {p2x, m}, {p2x, p2y}};
    }
  }
  if (vertical) {
    // Above both ends when the destination end is the higher one, else below; not tested.
    const double wy = p1y > p2y ? std::min(p1y, p2y) - offset : std::max(p1y, p2y) + offset;
    return Route{{p1x, p1y}, {p1x, wy}, {p2x, wy}, {p2x, p2y}};
  }
  // Always left of both ends; not tested.
  const double wx = std::min(p1x, p2x) - offset;
  return Route{{p1x, p1y}, {wx, p1y}, {wx, p2y}, {p2x, p2y}};
}

Route ortho_points(const RouteEnd& src, const RouteEnd& dst, std::span<const Point> waypoints,
                   const Obstacles& obstacles, RouteTests* tested) {
  const double sx = src.anchor.x, sy = src.anchor.y, dx = dst.anchor.x, dy = dst.anchor.y;
  if (!waypoints.empty()) {
    Route r;
    r.reserve(waypoints.size() + 2);
    r.push_back(src.anchor);
    for (const auto& w : waypoints) r.push_back({w.x.value(), w.y.value()});
    r.push_back(dst.anchor);
    return r;
  }
  const CardBox& a = src.card;
  const CardBox& b = dst.card;
  // The anchors decide the shape, not the card centres.
  const double rel_x = dx - sx, rel_y = dy - sy;
  if (std::abs(rel_x) <= ROUTE_SNAP) {
    const double cx = (sx + dx) / 2;
    if (rel_y >= 0) return Route{{cx, a.y + a.h}, {cx, b.y}};
    return Route{{cx, a.y}, {cx, b.y + b.h}};
  }
  if (std::abs(rel_y) <= ROUTE_SNAP) {
    const double cy = (sy + dy) / 2;
    if (rel_x >= 0) return Route{{a.x + a.w, cy}, {b.x, cy}};
    return Route{{a.x, cy}, {b.x + b.w, cy}};
  }
  if (std::abs(rel_y) >= std::abs(rel_x)) {
    const double p1y = rel_y >= 0 ? a.y + a.h : a.y;
    const double p2y = rel_y >= 0 ? b.y : b.y + b.h;
    return route_around(sx, p1y, dx, p2y, std::nullopt, (p1y + p2y) / 2, obstacles, src.index, dst.index,
                        ROUTE_OFFSET, tested);
  }
  const double p1x = rel_x >= 0 ? a.x + a.w : a.x;
  const double p2x = rel_x >= 0 ? b.x : b.x + b.w;
  return route_around(p1x, sy, p2x, dy, (p1x + p2x) / 2, std::nullopt, obstacles, src.index, dst.index,
                      ROUTE_OFFSET, tested);
}

}  // namespace kolvera
