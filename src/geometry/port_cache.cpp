#include "geometry/port_cache.h"

#include <algorithm>
#include <cmath>

namespace kolvera {

namespace {

constexpr double SNAP = 10;      // half-width of the band in which a partner counts as straight across
constexpr double MARGIN = 0.12;  // part of a side kept free at each end
constexpr double USABLE = 1.0 - 2 * MARGIN;

// The side of a card, as the low two bits of a side group's number.
enum SideIndex : std::size_t { TOP, BOTTOM, LEFT, RIGHT };

SideIndex facing_side(double rel_x, double rel_y) {
  if (std::abs(rel_x) <= SNAP) return rel_y >= 0 ? BOTTOM : TOP;
  if (std::abs(rel_y) <= SNAP) return rel_x >= 0 ? RIGHT : LEFT;
  // Equal distances go to a horizontal side.
  if (std::abs(rel_y) >= std::abs(rel_x)) return rel_y >= 0 ? BOTTOM : TOP;
  return rel_x >= 0 ? RIGHT : LEFT;
}

// One cable end in its side group (device × side).
struct End {
  std::size_t group;
  double sort_key;
  std::int64_t conn_id;
  std::size_t conn_index;
};

}  // namespace

std::optional<Point> PortCache::Slot::point() const {
  if (!set) return std::nullopt;
  auto num = [](double v, bool whole) {
    return whole ? Num::integer(static_cast<std::int64_t>(v)) : Num::real(v);
  };
  return Point{num(x, x_int), num(y, y_int)};
}

PortCache PortCache::build(const Document& doc, const CardBoxes& cards) {
  PortCache out;
  const std::size_t n_conns = doc.connections.size();
  out.ends_.resize(n_conns);

  std::vector<End> ends;
  ends.reserve(2 * n_conns);
  auto add_end = [&](std::size_t own, std::size_t partner, std::int64_t conn_id, std::size_t ci) {
    const CardBox& a = cards.boxes[own];
    const CardBox& b = cards.boxes[partner];
    const SideIndex side = facing_side(b.centre_x() - a.centre_x(), b.centre_y() - a.centre_y());
    const double key = (side == TOP || side == BOTTOM) ? b.centre_x() : b.centre_y();
    ends.push_back(End{own * 4 + side, key, conn_id, ci});
  };
  for (std::size_t ci = 0; ci < n_conns; ++ci) {
    const Connection& c = doc.connections.at_index(ci);
    Ends& e = out.ends_[ci];
    e.conn_id = c.id;
    e.src_id = c.src_id;
    e.dst_id = c.dst_id;
    e.src_index = cards.index_of(doc, c.src_id);
    e.dst_index = cards.index_of(doc, c.dst_id);
    if (e.src_index == NO_INDEX || e.dst_index == NO_INDEX) continue;  // neither end gets an entry
    add_end(e.src_index, e.dst_index, c.id, ci);
    add_end(e.dst_index, e.src_index, c.id, ci);
  }

  // Groups never share an entry (an entry's device and side fix its group), so the order in which
  // the groups are placed does not matter. A counting sort by group keeps the order of addition, and
  // within a group the ends go by partner coordinate, then cable id, equal pairs in that order.
  const std::size_t n_groups = cards.boxes.size() * 4;
  std::vector<std::size_t> start(n_groups + 1, 0);
  for (const auto& e : ends) ++start[e.group + 1];
  for (std::size_t g = 0; g < n_groups; ++g) start[g + 1] += start[g];
  {
    std::vector<End> grouped(ends.size());
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (const auto& e : ends) grouped[fill[e.group]++] = e;
    ends = std::move(grouped);
  }
  const auto before = [](const End& a, const End& b) {
    if (a.sort_key != b.sort_key) return a.sort_key < b.sort_key;
    return a.conn_id < b.conn_id;
  };
  for (std::size_t g = 0; g < n_groups; ++g) {
    const std::size_t lo = start[g], hi = start[g + 1];
    if (hi - lo <= 1) continue;
    if (hi - lo > 16) {
      std::stable_sort(ends.begin() + static_cast<std::ptrdiff_t>(lo),
                       ends.begin() + static_cast<std::ptrdiff_t>(hi), before);
      continue;
    }
    // Most groups hold a few ends: a stable insertion sort, without the buffer stable_sort takes.
    for (std::size_t i = lo + 1; i < hi; ++i) {
      const End e = ends[i];
      std::size_t j = i;
      for (; j > lo && before(e, ends[j - 1]); --j) ends[j] = ends[j - 1];
      ends[j] = e;
    }
  }

  for (std::size_t first = 0; first < ends.size();) {
    std::size_t last = first;
    while (last < ends.size() && ends[last].group == ends[first].group) ++last;
    const std::size_t node_index = ends[first].group / 4;
    const auto side = static_cast<SideIndex>(ends[first].group % 4);
    const CardBox& box = cards.boxes[node_index];
    const std::int64_t node_id = box.id;
    const std::size_t n = last - first;
    for (std::size_t i = 0; i < n; ++i) {
      const double t = n == 1 ? 0.5 : MARGIN + USABLE * static_cast<double>(i) / static_cast<double>(n - 1);
      // Along the side the place is real; across it the card's own coordinate keeps its kind.
      Slot s;
      s.set = true;
      switch (side) {
        case TOP:
        case BOTTOM:
          s.x = box.x + box.w * t;
          s.y = side == TOP ? box.y : box.y + box.h;
          s.y_int = box.y_int;
          break;
        case LEFT:
        case RIGHT:
          s.x = side == LEFT ? box.x : box.x + box.w;
          s.x_int = box.x_int;
          s.y = box.y + box.h * t;
          break;
      }
      Ends& e = out.ends_[ends[first + i].conn_index];
      // A cable from a device to itself has one entry for both ends: the later store wins.
      if (node_id == e.src_id) e.src = s;
      if (node_id == e.dst_id) e.dst = s;
    }
    first = last;
  }

  for (const auto& e : out.ends_) {
    if (e.src.set) ++out.entries_;
    if (e.dst.set && e.dst_id != e.src_id) ++out.entries_;
  }
  return out;
}

std::optional<Point> PortCache::find(std::int64_t node_id, std::int64_t conn_id) const {
  if (!by_conn_id_) {
    by_conn_id_ = std::make_shared<std::unordered_map<std::int64_t, std::size_t>>();
    by_conn_id_->reserve(ends_.size());
    for (std::size_t i = 0; i < ends_.size(); ++i) by_conn_id_->emplace(ends_[i].conn_id, i);
  }
  auto it = by_conn_id_->find(conn_id);
  if (it == by_conn_id_->end()) return std::nullopt;
  const Ends& e = ends_[it->second];
  if (node_id == e.src_id) return e.src.point();
  if (node_id == e.dst_id) return e.dst.point();
  return std::nullopt;
}

}  // namespace kolvera
