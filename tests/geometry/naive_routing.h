/*
 * Serves as a slow reference for cable routing: build_port_cache spreads cable ends along card
 * sides, and ortho_points turns two cards and an optional cable into a list of points.
 * ortho_points takes its anchors from explicit ports, the given PortCache or card centres, then
 * follows waypoints, draws a straight line, or hands a three-segment path to route_around. That
 * function shifts the middle segment until seg_hits reports no device in the way. Nothing is kept
 * between calls, so results depend on the arguments alone.
 */
#pragma once
// The cable route and the port cache written the plain way: every card size computed from its record on
// every use, every segment tested against every device. The indexed versions must give the very same
// points.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/card_size.h"
#include "geometry/end_ports.h"
#include "geometry/port_cache.h"
#include "geometry/router.h"
#include "model/document.h"

namespace kolvera::naive {

// The port cache written the plain way: side groups in order of first use, each sorted by (partner
// coordinate, cable id), the ends spread over 0.12 … 0.88 of the side; a later store replaces an earlier.
using PlainPortCache = std::map<std::pair<std::int64_t, std::int64_t>, WorldPoint>;

inline PlainPortCache build_port_cache(const Document& doc) {
  struct Group {
    std::int64_t node_id;
    std::string side;
    std::vector<std::pair<double, std::int64_t>> pairs;
  };
  std::vector<Group> groups;
  // Finds or appends a group by linear search, which keeps first-use order. The reference is good
  // only until the next push_back on groups, so the caller uses it at once.
  auto group = [&](std::int64_t id, const std::string& side) -> Group& {
    for (auto& g : groups)
      if (g.node_id == id && g.side == side) return g;
    groups.push_back({id, side, {}});
    return groups.back();
  };
  for (const auto& c : doc.connections) {
    // Each cable is seen from both ends, as either end may leave its card on a different side. A
    // cable from a card to itself enters the bottom group twice, at 0.12 and 0.88, and the second
    // position is the one that stays in the map.
    const std::pair<std::int64_t, std::int64_t> ends[] = {{c.src_id, c.dst_id}, {c.dst_id, c.src_id}};
    for (const auto& [own_id, partner_id] : ends) {
      const Node* own = doc.nodes.find(own_id);
      const Node* partner = doc.nodes.find(partner_id);
      // A cable with a missing end takes no slot, so it does not push the other ends apart.
      if (!own || !partner) continue;
      const double ocx = own->x.value() + node_width(*own) / 2.0,
                   ocy = own->y.value() + node_height(*own) / 2.0;
      const double pcx = partner->x.value() + node_width(*partner) / 2.0;
      const double pcy = partner->y.value() + node_height(*partner) / 2.0;
      const double rel_x = pcx - ocx, rel_y = pcy - ocy;
      std::string side;
      // The order of the tests matters: an offset of (8, 5) gives bottom here, though the
      // comparison of sizes further down would give right. An offset of (300, 8) gives right, and
      // an exact diagonal goes to top or bottom.
      if (std::abs(rel_x) <= 10)
        side = rel_y >= 0 ? "bottom" : "top";
      else if (std::abs(rel_y) <= 10)
        side = rel_x >= 0 ? "right" : "left";
      else if (std::abs(rel_y) >= std::abs(rel_x))
        side = rel_y >= 0 ? "bottom" : "top";
      else
        side = rel_x >= 0 ? "right" : "left";
      // Ends are ordered by the partner's centre along the side's own axis, so on a top or bottom
      // side the cable to the leftmost partner also leaves leftmost.
      const double key = (side == "top" || side == "bottom") ? pcx : pcy;
      group(own_id, side).pairs.push_back({key, c.id});
    }
  }
  PlainPortCache out;
  for (auto& g : groups) {
    const Node* n = doc.nodes.find(g.node_id);
    if (!n) continue;
    const double x = n->x.value(), y = n->y.value(), w = node_width(*n), h = node_height(*n);
    std::stable_sort(g.pairs.begin(), g.pairs.end());
    const std::size_t count = g.pairs.size();
    for (std::size_t i = 0; i < count; ++i) {
      // A single end sits in the middle, which also avoids dividing by zero. Three ends get 0.12,
      // 0.5 and 0.88, or 26.4, 110 and 193.6 along a 220 wide card.
      const double t = count == 1 ? 0.5 : 0.12 + (1.0 - 2 * 0.12) * static_cast<double>(i) / (count - 1.0);
      WorldPoint p;
      if (g.side == "top") p = {x + w * t, y};
      if (g.side == "bottom") p = {x + w * t, y + h};
      if (g.side == "right") p = {x + w, y + h * t};
      if (g.side == "left") p = {x, y + h * t};
      out[{g.node_id, g.pairs[i].second}] = p;
    }
  }
  return out;
}

// Tests an axis-parallel segment against the card grown by 15 on every side. A segment running
// exactly along the grown border hits, while one that only ends on it from outside does not. Any
// segment with ax != bx is taken as horizontal at ay, so slanted input gives a meaningless answer.
inline bool seg_hits(double ax, double ay, double bx, double by, const Node& n) {
  const double nx1 = n.x.value() - 15, ny1 = n.y.value() - 15;
  const double nx2 = n.x.value() + node_width(n) + 15, ny2 = n.y.value() + node_height(n) + 15;
  if (ax == bx) {
    const double miny = std::min(ay, by), maxy = std::max(ay, by);
    return nx1 <= ax && ax <= nx2 && ny1 < maxy && ny2 > miny;
  }
  const double minx = std::min(ax, bx), maxx = std::max(ax, bx);
  return ny1 <= ay && ay <= ny2 && nx1 < maxx && nx2 > minx;
}

// Needs mid_x or mid_y: without mid_x, mid_y is dereferenced unchecked. mid_x gives a
// horizontal-vertical-horizontal path, mid_y the turned one.
inline Route route_around(const Document& doc, double p1x, double p1y, double p2x, double p2y,
                          std::optional<double> mid_x, std::optional<double> mid_y, const Node* src,
                          const Node* dst) {
  const double offset = 30;
  auto blocked = [&](const double(*segs)[4]) {
    for (int s = 0; s < 3; ++s)
      for (const auto& n : doc.nodes) {
        // The cable's own cards are recognised by address, so src and dst must point into
        // doc.nodes; copies would block their own route.
        if (&n == src || &n == dst) continue;
        if (seg_hits(segs[s][0], segs[s][1], segs[s][2], segs[s][3], n)) return true;
      }
    return false;
  };
  // Nearest shifts come first, plus before minus, and the first free one wins. From a middle of
  // 500 the order is 500, 530, 470, 560, 440, 590, 410.
  const double deltas[] = {offset, -offset, offset * 2, -offset * 2, offset * 3, -offset * 3};
  if (mid_x) {
    auto candidate = [&](double m) -> std::optional<Route> {
      const double segs[3][4] = {{p1x, p1y, m, p1y}, {m, p1y, m, p2y}, {m, p2y, p2x, p2y}};
      if (blocked(segs)) return std::nullopt;
      return Route{{p1x, p1y}, {m, p1y}, {m, p2y}, {p2x, p2y}};
    };
    if (auto r = candidate(*mid_x)) return *r;
    for (double delta : deltas)
      if (auto r = candidate(*mid_x + delta)) return *r;
    // The last resort is not tested against devices. It runs 30 beyond the second end: from y 100
    // to 300 it uses 330, from 300 to 100 it uses 70.
    const double wy = p1y > p2y ? std::min(p1y, p2y) - offset : std::max(p1y, p2y) + offset;
    return Route{{p1x, p1y}, {p1x, wy}, {p2x, wy}, {p2x, p2y}};
  }
  auto candidate = [&](double m) -> std::optional<Route> {
    const double segs[3][4] = {{p1x, p1y, p1x, m}, {p1x, m, p2x, m}, {p2x, m, p2x, p2y}};
    if (blocked(segs)) return std::nullopt;
    return Route{{p1x, p1y}, {p1x, m}, {p2x, m}, {p2x, p2y}};
  };
  if (auto r = candidate(*mid_y)) return *r;
  for (double delta : deltas)
    if (auto r = candidate(*mid_y + delta)) return *r;
  // The detour here goes left of both ends whatever the direction, again untested: x of 400 and
  // 250 give 220.
  const double wx = std::min(p1x, p2x) - offset;
  return Route{{p1x, p1y}, {wx, p1y}, {wx, p2y}, {p2x, p2y}};
}

inline Route ortho_points(const Document& doc, const PortCache& cache, const Node& src, const Node& dst,
                          const Connection* conn) {
  const double src_h = node_height(src), dst_h = node_height(dst);
  const double src_w = node_width(src), dst_w = node_width(dst);
  const double sxl = src.x.value(), syt = src.y.value(), dxl = dst.x.value(), dyt = dst.y.value();
  // An explicit port outranks the cache, and if it yields no point the centre is used without
  // asking the cache. Without a cable both anchors are centres.
  auto anchor = [&](const Node& n, double w, double h, const std::optional<EndPort>& port) -> WorldPoint {
    const WorldPoint centre{n.x.value() + w / 2, n.y.value() + h / 2};
    if (conn && port) {
      const auto p = edge_to_abs(port, n, w, h);
      return p ? WorldPoint{p->x.value(), p->y.value()} : centre;
    }
    if (conn)
      if (auto p = cache.find(n.id, conn->id)) return WorldPoint{p->x.value(), p->y.value()};
    return centre;
  };
  const WorldPoint s = anchor(src, src_w, src_h, conn ? conn->src_port : std::nullopt);
  const WorldPoint d = anchor(dst, dst_w, dst_h, conn ? conn->dst_port : std::nullopt);
  // Waypoints fix the route as drawn: no alignment to card edges and no avoiding of devices.
  if (conn && !conn->waypoints.empty()) {
    Route r{s};
    for (const auto& w : conn->waypoints) r.push_back({w.x.value(), w.y.value()});
    r.push_back(d);
    return r;
  }
  const double rel_x = d.x - s.x, rel_y = d.y - s.y;
  if (std::abs(rel_x) <= 10) {
    // Averaging makes a slight offset one straight line: anchors at x 200 and 208 both become 204.
    // Such straight lines are not checked for devices.
    const double cx = (s.x + d.x) / 2;
    if (rel_y >= 0) return Route{{cx, syt + src_h}, {cx, dyt}};
    return Route{{cx, syt}, {cx, dyt + dst_h}};
  }
  if (std::abs(rel_y) <= 10) {
    const double cy = (s.y + d.y) / 2;
    if (rel_x >= 0) return Route{{sxl + src_w, cy}, {dxl, cy}};
    return Route{{sxl, cy}, {dxl + dst_w, cy}};
  }
  // Only x comes from the anchors; y moves to the facing card edges. A source at y 100 with height
  // 60 and a target at y 400 give 160 and 400, with the first middle tried at 280.
  if (std::abs(rel_y) >= std::abs(rel_x)) {
    const double p1y = rel_y >= 0 ? syt + src_h : syt;
    const double p2y = rel_y >= 0 ? dyt : dyt + dst_h;
    return route_around(doc, s.x, p1y, d.x, p2y, std::nullopt, (p1y + p2y) / 2, &src, &dst);
  }
  const double p1x = rel_x >= 0 ? sxl + src_w : sxl;
  const double p2x = rel_x >= 0 ? dxl : dxl + dst_w;
  return route_around(doc, p1x, s.y, p2x, d.y, (p1x + p2x) / 2, std::nullopt, &src, &dst);
}

}  // namespace kolvera::naive
