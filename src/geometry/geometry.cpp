#include "geometry/geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/parallel.h"
#include "geometry/end_ports.h"

namespace kolvera {

void Geometry::writing([[maybe_unused]] const char* what) const {
#ifndef NDEBUG
  if (shared_readers_.load() != 0) {
    std::fprintf(stderr, "Geometry: %s while other threads read it\n", what);
    std::abort();
  }
#endif
}

void Geometry::refresh() const {
  if (valid_ && revision_ == doc_->revision()) return;
  writing("refreshed");
  std::vector<std::uint32_t> maybe;
  if (valid_ && apply(doc_->changes_since(revision_), maybe)) {
    revision_ = doc_->revision();
    confirm(maybe);
    return;
  }
  cards_ = CardBoxes::build(*doc_);
  if (ports_) spare_ports_ = std::move(*ports_);
  ports_.reset();
  obstacles_.reset();
  routes_.assign(doc_->connections.size(), Route{});
  bounds_.assign(doc_->connections.size(), Bounds{});
  route_state_.assign(doc_->connections.size(), RouteState::Unknown);
  tested_.assign(doc_->connections.size(), RouteTests{});
  extents_.assign(doc_->connections.size(), Extent{});
  tested_list_.clear();
  tested_list_live_ = 0;
  walk_last_ = NO_INDEX;
  walk_routes_ = 0;
  // Every route is dropped: the epoch moves past anything a caller may still hold.
  resets_base_ += resets_.size() + 1;
  resets_.clear();
  revision_ = doc_->revision();
  valid_ = true;
}

bool Geometry::routes_dropped_since(std::uint64_t epoch, std::vector<std::uint32_t>& out) const {
  refresh();
  if (epoch < resets_base_ || epoch > resets_base_ + resets_.size()) return false;
  out.insert(out.end(), resets_.begin() + static_cast<std::ptrdiff_t>(epoch - resets_base_), resets_.end());
  return true;
}

namespace {

constexpr std::size_t MAX_RESETS = 1 << 16;
// Kept routes one thread looks through for those a moved card may change, and routes one thread
// works out again to confirm a change.
constexpr std::size_t SCAN_SHARE = 1 << 13;
constexpr std::size_t CONFIRM_SHARE = 256;

bool same_box(const CardBox& a, const CardBox& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.x_int == b.x_int && a.y_int == b.y_int;
}

template <class A, class B>
bool overlaps(const A& a, const B& b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

}  // namespace

bool Geometry::apply(const Document::Changes& ch, std::vector<std::uint32_t>& maybe) const {
  if (ch.all || cards_.boxes.size() != doc_->nodes.size() || routes_.size() != doc_->connections.size())
    return false;
  std::vector<std::size_t> touched_nodes, routes;
  std::vector<std::size_t> moved;  // devices whose boxes changed, with their boxes before
  std::vector<CardBox> before;
  for (std::int64_t id : ch.nodes) {
    const std::size_t i = cards_.index_of(*doc_, id);
    if (i == NO_INDEX) return false;
    touched_nodes.push_back(i);
  }
  for (std::int64_t id : ch.conns) {
    const std::size_t i = record_index(doc_->connections, id);
    if (i == NO_INDEX) return false;
    routes.push_back(i);
  }
  std::sort(touched_nodes.begin(), touched_nodes.end());
  touched_nodes.erase(std::unique(touched_nodes.begin(), touched_nodes.end()), touched_nodes.end());

  for (std::size_t i : touched_nodes) {
    const CardBox now = card_box(doc_->nodes.at_index(i));
    if (now.id != cards_.boxes[i].id) return false;
    if (same_box(now, cards_.boxes[i])) continue;
    moved.push_back(i);
    before.push_back(cards_.boxes[i]);
    cards_.boxes[i] = now;
  }

  if (!moved.empty()) {
    if (obstacles_)
      for (std::size_t i : moved) obstacles_->move(i, cards_.boxes[i]);
    if (ports_) {
      const std::vector<std::size_t> moved_ends = ports_->update(cards_, moved);
      routes.insert(routes.end(), moved_ends.begin(), moved_ends.end());
      for (std::size_t i : moved)
        for (std::uint32_t ci : ports_->cables_at(i)) routes.push_back(ci);
      // Automatic routes avoid the other cards: a route near a card's old or new place may change.
      struct Moved {
        std::size_t card;
        ObstacleBox now;
        Extent was_x, now_x;
      };
      std::vector<Moved> near;
      Extent all;
      for (std::size_t k = 0; k < moved.size(); ++k) {
        const ObstacleBox now = node_rect(cards_.boxes[moved[k]]);
        near.push_back({moved[k], now, outwards(node_rect(before[k])), outwards(now)});
        for (const Extent& e : {near.back().was_x, near.back().now_x})
          all = Extent{std::min(all.x1, e.x1), std::min(all.y1, e.y1), std::max(all.x2, e.x2),
                       std::max(all.y2, e.y2)};
      }
      // The kept routes that tested something are looked through, a run of entries at a time without
      // a branch; each thread takes a range of its own.
      const auto test = [&](std::size_t ci, std::vector<std::uint32_t>& out) {
        if (route_state_[ci] != RouteState::Ready) return;
        const Extent& e = extents_[ci];
        for (const Moved& m : near)
          if ((overlaps(e, m.was_x) || overlaps(e, m.now_x)) &&
              tests_may_change(tested_[ci], routes_[ci], m.card, m.now)) {
            out.push_back(static_cast<std::uint32_t>(ci));
            return;
          }
      };
      // An entry stands for its route while the route is kept with that extent; an entry of an
      // earlier working out is passed over, and one for a route worked out again to the same extent
      // finds it twice.
      const std::size_t n = tested_list_.size();
      const std::size_t parts = std::clamp<std::size_t>(n / SCAN_SHARE, 1, parallel_threads());
      std::vector<std::vector<std::uint32_t>> found_in(parts);
      parallel_ranges(parts, 1, [&](std::size_t p_from, std::size_t p_to) {
        for (std::size_t p = p_from; p < p_to; ++p) {
          const std::size_t from = n * p / parts, to = n * (p + 1) / parts;
          for (std::size_t run = from; run < to; run += 64) {
            const std::size_t end = std::min(run + 64, to);
            std::uint64_t hits = 0;
            for (std::size_t k = run; k < end; ++k)
              hits |= static_cast<std::uint64_t>(overlaps(tested_list_[k].extent, all)) << (k - run);
            for (; hits != 0; hits &= hits - 1) {
              const Tested& t = tested_list_[run + static_cast<std::size_t>(std::countr_zero(hits))];
              if (same_extent(t.extent, extents_[t.conn_index])) test(t.conn_index, found_in[p]);
            }
          }
        }
      });
      for (const auto& f : found_in) maybe.insert(maybe.end(), f.begin(), f.end());
      std::sort(maybe.begin(), maybe.end());
      maybe.erase(std::unique(maybe.begin(), maybe.end()), maybe.end());
    }
  }

  std::sort(routes.begin(), routes.end());
  routes.erase(std::unique(routes.begin(), routes.end()), routes.end());
  for (std::size_t ci : routes) drop(ci);
  // A route dropped already needs no confirming.
  std::erase_if(maybe, [&](std::uint32_t ci) { return route_state_[ci] != RouteState::Ready; });
  return true;
}

bool Geometry::same_extent(const Extent& a, const Extent& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

Geometry::Extent Geometry::outwards(const ObstacleBox& b) {
  const auto down = [](double v) {
    const float f = static_cast<float>(v);
    return f > v ? std::nextafter(f, -INFINITY) : f;
  };
  const auto up = [](double v) {
    const float f = static_cast<float>(v);
    return f < v ? std::nextafter(f, INFINITY) : f;
  };
  return Extent{down(b.x1), down(b.y1), up(b.x2), up(b.y2)};
}

Geometry::Extent Geometry::extent_of(const RouteTests& t, const Route& r) const {
  // A route that tested nothing may have been worked out without the obstacles.
  return t.tried == 0 ? Extent{} : outwards(tested_extent(t, r, *obstacles_));
}

bool Geometry::note_tested(std::size_t ci) const {
  if (!kept_tested(ci)) return false;
  tested_list_.push_back({extents_[ci], static_cast<std::uint32_t>(ci)});
  return true;
}

void Geometry::tidy_tested() const {
  if (tested_list_.size() <= 2 * tested_list_live_ + 1024) return;
  // Half of it stands for routes no longer kept so, or twice for one: the entries of the routes as
  // they are now are kept, once each.
  std::vector<char> seen(routes_.size(), 0);
  std::vector<Tested> live;
  for (auto it = tested_list_.rbegin(); it != tested_list_.rend(); ++it) {
    const std::size_t c = it->conn_index;
    if (seen[c] || !kept_tested(c) || !same_extent(extents_[c], it->extent)) continue;
    seen[c] = 1;
    live.push_back(*it);
  }
  std::reverse(live.begin(), live.end());
  tested_list_ = std::move(live);
  tested_list_live_ = tested_list_.size();
}

void Geometry::drop(std::size_t ci) const {
  if (kept_tested(ci) && tested_list_live_ > 0) --tested_list_live_;
  route_state_[ci] = RouteState::Unknown;
  extents_[ci] = Extent{};
  resets_.push_back(static_cast<std::uint32_t>(ci));
  // The record stays short: past a limit, a caller that is behind rebuilds what it derived.
  if (resets_.size() > MAX_RESETS) {
    resets_base_ += resets_.size();
    resets_.clear();
  }
}

void Geometry::confirm(const std::vector<std::uint32_t>& maybe) const {
  if (maybe.empty()) return;
  // A moved card was the one found blocking a leg of these routes, or comes onto a leg found clear;
  // most of them come out the same all the same (another card blocks that leg too): each is worked out
  // again, and dropped only when it differs, so that whatever was derived from it is kept.
  port_cache();
  obstacles();
  std::vector<Route> fresh(maybe.size());
  std::vector<RouteTests> tests(maybe.size());
  parallel_ranges(maybe.size(), CONFIRM_SHARE, [&](std::size_t a, std::size_t b) {
    for (std::size_t k = a; k < b; ++k) {
      const std::size_t ci = maybe[k];
      const std::size_t s = ports_->src_index(ci), d = ports_->dst_index(ci);
      fresh[k] = compute(doc_->nodes.at_index(s), s, doc_->nodes.at_index(d), d,
                         &doc_->connections.at_index(ci), ci, &tests[k]);
    }
  });
  for (std::size_t k = 0; k < maybe.size(); ++k) {
    const std::size_t ci = maybe[k];
    if (fresh[k] == routes_[ci]) {
      // What it tested may differ: a card that blocked a leg went away.
      tested_[ci] = tests[k];
      extents_[ci] = extent_of(tests[k], fresh[k]);
      note_tested(ci);
    } else {
      drop(ci);
    }
  }
  tidy_tested();
}

const CardBoxes& Geometry::cards() const {
  refresh();
  return cards_;
}

std::optional<CardBox> Geometry::card(std::int64_t node_id) const {
  const std::size_t i = record_index(doc_->nodes, node_id);
  if (i == NO_INDEX) return std::nullopt;
  return cards().boxes[i];
}

CardBox Geometry::card(const Node& node) const {
  const std::size_t i = record_index(doc_->nodes, node);
  return i == NO_INDEX ? card_box(node) : cards().boxes[i];
}

const PortCache& Geometry::port_cache() const {
  refresh();
  if (!ports_) {
    writing("port cache built");
    ports_ = PortCache::build(*doc_, cards_, std::move(spare_ports_));
  }
  return *ports_;
}

const Obstacles& Geometry::obstacles() const {
  refresh();
  if (!obstacles_) {
    writing("obstacles built");
    obstacles_.emplace(cards_);
  }
  return *obstacles_;
}

namespace {

Point centre(const CardBox& c) {
  return Point{Num::real(c.centre_x()), Num::real(c.centre_y())};
}

WorldPoint world(const Point& p) {
  return WorldPoint{p.x.value(), p.y.value()};
}

}  // namespace

Geometry::Anchors Geometry::end_anchors(const Node& src, const Node& dst, const Connection* conn) const {
  const CardBox a = card(src), b = card(dst);
  auto anchor = [&](const Node& node, const CardBox& box, const std::optional<EndPort>& port) -> Point {
    if (conn && port) return edge_to_abs(port, node, box.w, box.h).value_or(centre(box));
    if (conn)
      if (auto p = port_cache().find(node.id, conn->id)) return *p;
    return centre(box);
  };
  return Anchors{anchor(src, a, conn ? conn->src_port : std::nullopt),
                 anchor(dst, b, conn ? conn->dst_port : std::nullopt)};
}

Route Geometry::compute(const Node& src, std::size_t src_index, const Node& dst, std::size_t dst_index,
                        const Connection* conn, std::size_t conn_index, RouteTests* tested) const {
  const CardBox a = src_index == NO_INDEX ? card_box(src) : cards_.boxes[src_index];
  const CardBox b = dst_index == NO_INDEX ? card_box(dst) : cards_.boxes[dst_index];
  Point start, end;
  if (conn_index != NO_INDEX) {
    // A stored cable between its own devices: its port cache entries by position, no lookups, and
    // the device records are read only for an end port.
    const PortCache& pc = port_cache();
    auto anchor = [&](const Node& node, const CardBox& box, const std::optional<EndPort>& port,
                      const std::optional<Point>& cached) -> Point {
      if (port) return edge_to_abs(port, node, box.w, box.h).value_or(centre(box));
      return cached ? *cached : centre(box);
    };
    start = anchor(src, a, conn->src_port, pc.src_point(conn_index));
    end = anchor(dst, b, conn->dst_port, pc.dst_point(conn_index));
  } else {
    const Anchors an = end_anchors(src, dst, conn);
    start = an.start;
    end = an.end;
  }
  const RouteEnd s{a, src_index, world(start)}, d{b, dst_index, world(end)};
  // A waypoint route tests no obstacle, so it does not need the index built.
  if (conn && !conn->waypoints.empty()) return kolvera::ortho_points(s, d, conn->waypoints, Obstacles{});
  return kolvera::ortho_points(s, d, {}, obstacles(), tested);
}

namespace {

// From how many routes asked for one after another in cable order the rest are worked out ahead.
constexpr std::size_t AHEAD_FROM = 16384;
// How far back a walk may have passed over known routes only, and still count as one walk.
constexpr std::size_t WALK_GAP = 4096;
// Routes a thread works out at least, in a batch worked out ahead.
constexpr std::size_t AHEAD_SHARE = 4096;

}  // namespace

const Route* Geometry::route_at(std::size_t conn_index) const {
  refresh();
  if (conn_index >= routes_.size()) return nullptr;
  switch (route_state_[conn_index]) {
    case RouteState::Ready:
      return &routes_[conn_index];
    case RouteState::NoDevice:
      return nullptr;
    case RouteState::Unknown:
      break;
  }
  writing("route computed");
  // A walk goes on while the asks come in cable order and everything passed over is known.
  bool walking = walk_last_ != NO_INDEX && conn_index > walk_last_ && conn_index - walk_last_ <= WALK_GAP;
  for (std::size_t i = walk_last_ + 1; walking && i < conn_index; ++i)
    walking = route_state_[i] != RouteState::Unknown;
  if (!walking) walk_routes_ = 0;
  if (walk_routes_ + 1 >= AHEAD_FROM) {
    // Each batch as large as the walk so far: at most as much is worked out unasked as was asked for.
    route_ahead(conn_index, walk_routes_ + 1);
  } else {
    compute_at(conn_index);
    if (note_tested(conn_index)) ++tested_list_live_;
    tidy_tested();
    walk_last_ = conn_index;
    ++walk_routes_;
  }
  return route_state_[conn_index] == RouteState::Ready ? &routes_[conn_index] : nullptr;
}

void Geometry::compute_at(std::size_t conn_index) const {
  const Connection& c = doc_->connections.at_index(conn_index);
  const PortCache& pc = port_cache();
  const std::size_t s = pc.src_index(conn_index), d = pc.dst_index(conn_index);
  if (s == NO_INDEX || d == NO_INDEX) {
    route_state_[conn_index] = RouteState::NoDevice;
    extents_[conn_index] = Extent{};
    return;
  }
  Route& r = routes_[conn_index];
  RouteTests& tested = tested_[conn_index];
  tested = RouteTests{};
  r = compute(doc_->nodes.at_index(s), s, doc_->nodes.at_index(d), d, &c, conn_index, &tested);
  extents_[conn_index] = extent_of(tested, r);
  Bounds& b = bounds_[conn_index];
  b = Bounds{r.front().x, r.front().y, r.front().x, r.front().y};
  for (const auto& p : r) {
    b.x1 = std::min(b.x1, p.x);
    b.y1 = std::min(b.y1, p.y);
    b.x2 = std::max(b.x2, p.x);
    b.y2 = std::max(b.y2, p.y);
  }
  route_state_[conn_index] = RouteState::Ready;
}

namespace {

// The bits of x and y interleaved, below 2^16 each: cells near each other get near numbers.
std::uint32_t z_order(std::uint32_t x, std::uint32_t y) {
  std::uint32_t z = 0;
  for (int b = 0; b < 16; ++b) z |= ((x >> b) & 1u) << (2 * b) | ((y >> b) & 1u) << (2 * b + 1);
  return z;
}

}  // namespace

void Geometry::route_ahead(std::size_t from, std::size_t count) const {
  // Everything the threads read is made here first; they only read it, and each writes the results
  // of its own cables.
  port_cache();
  obstacles();
  const std::size_t to = std::min(routes_.size(), from + std::max<std::size_t>(count, 1));
  std::vector<std::uint32_t> todo;
  for (std::size_t i = from; i < to; ++i)
    if (route_state_[i] == RouteState::Unknown) todo.push_back(static_cast<std::uint32_t>(i));

  // The cables in the order of the cell of their source card's centre, in a square grid over those
  // centres with about one cell for every few dozen cables, at most 256 × 256.
  std::vector<WorldPoint> at(todo.size());
  parallel_ranges(todo.size(), 8 * AHEAD_SHARE, [&](std::size_t a, std::size_t b) {
    for (std::size_t k = a; k < b; ++k) {
      const std::size_t s = ports_->src_index(todo[k]);
      at[k] = s == NO_INDEX ? WorldPoint{NAN, NAN}
                            : WorldPoint{cards_.boxes[s].centre_x(), cards_.boxes[s].centre_y()};
    }
  });
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  for (const auto& p : at)
    if (std::isfinite(p.x) && std::isfinite(p.y))
      x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
  std::uint32_t bits = 0;
  while (bits < 8 && (std::size_t{1} << (2 * bits)) * 32 < todo.size()) ++bits;
  const std::uint32_t last = (1u << bits) - 1;
  const double side = std::max(x2 - x1, y2 - y1) / (last + 1);
  const auto cell = [&](double v, double lo) -> std::uint32_t {
    const double f = (v - lo) / side;
    return f > 0 ? static_cast<std::uint32_t>(std::min(f, double(last))) : 0;  // NaN, a lone card: 0
  };
  const std::size_t cells = std::size_t{1} << (2 * bits);
  std::vector<std::uint32_t> key(todo.size()), start(cells + 1, 0);
  for (std::size_t k = 0; k < todo.size(); ++k) {
    key[k] = z_order(cell(at[k].x, x1), cell(at[k].y, y1));
    ++start[key[k] + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
  std::vector<std::uint32_t> order(todo.size());
  for (std::size_t k = 0; k < todo.size(); ++k) order[start[key[k]]++] = todo[k];

  // Each thread takes a run of neighbouring cells.
  // The threads note what the routes tested where they are in memory anyway; the notes are joined here.
  std::vector<Tested> noted(order.size());
  parallel_ranges(order.size(), AHEAD_SHARE, [&](std::size_t a, std::size_t b) {
    for (std::size_t k = a; k < b; ++k) {
      compute_at(order[k]);
      const bool kept = kept_tested(order[k]);
      noted[k] = {kept ? extents_[order[k]] : Extent{}, kept ? order[k] : NO_ROUTE};
    }
  });
  tested_list_.reserve(tested_list_.size() + order.size());
  for (const Tested& t : noted)
    if (t.conn_index != NO_ROUTE) tested_list_.push_back(t), ++tested_list_live_;
  tidy_tested();
  walk_last_ = to - 1;
  walk_routes_ += todo.size();
}

const Geometry::Bounds* Geometry::route_bounds(std::size_t conn_index) const {
  return route_at(conn_index) ? &bounds_[conn_index] : nullptr;
}

const Route* Geometry::route(std::int64_t conn_id) const {
  const std::size_t i = record_index(doc_->connections, conn_id);
  return i == NO_INDEX ? nullptr : route_at(i);
}

Route Geometry::ortho_points(const Node& src, const Node& dst, const Connection* conn) const {
  refresh();
  const std::size_t s = record_index(doc_->nodes, src);
  const std::size_t d = record_index(doc_->nodes, dst);
  const std::size_t ci = conn ? record_index(doc_->connections, *conn) : NO_INDEX;
  if (ci != NO_INDEX && s != NO_INDEX && d != NO_INDEX && src.id == conn->src_id && dst.id == conn->dst_id)
    return *route_at(ci);  // a stored cable between its own devices: the kept route
  return compute(src, s, dst, d, conn, NO_INDEX);
}

}  // namespace kolvera
