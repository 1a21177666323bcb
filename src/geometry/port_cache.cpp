#include "geometry/port_cache.h"

#include <algorithm>
#include <cmath>

#include "common/parallel.h"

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

using port_cache_detail::End;

End make_end(const CardBoxes& cards, std::size_t own, std::size_t partner, std::int64_t conn_id,
             std::size_t ci) {
  const CardBox& a = cards.boxes[own];
  const CardBox& b = cards.boxes[partner];
  const SideIndex side = facing_side(b.centre_x() - a.centre_x(), b.centre_y() - a.centre_y());
  const double key = (side == TOP || side == BOTTOM) ? b.centre_x() : b.centre_y();
  return End{own * 4 + side, key, conn_id, ci};
}

// The sort key of an end in side group `group` whose cable's other end is at card `partner`.
double partner_key(const CardBoxes& cards, std::size_t group, std::size_t partner) {
  const CardBox& b = cards.boxes[partner];
  const auto side = static_cast<SideIndex>(group % 4);
  return (side == TOP || side == BOTTOM) ? b.centre_x() : b.centre_y();
}

bool before(const End& a, const End& b) {
  if (a.sort_key != b.sort_key) return a.sort_key < b.sort_key;
  return a.conn_id < b.conn_id;
}

// Within a group the ends go by partner coordinate, then cable id, equal pairs in the order of addition.
void sort_group(std::vector<End>& ends, std::size_t lo, std::size_t hi) {
  if (hi - lo <= 1) return;
  if (hi - lo > 16) {
    std::stable_sort(ends.begin() + static_cast<std::ptrdiff_t>(lo),
                     ends.begin() + static_cast<std::ptrdiff_t>(hi), before);
    return;
  }
  // Most groups hold a few ends: a stable insertion sort, without the buffer stable_sort takes.
  for (std::size_t i = lo + 1; i < hi; ++i) {
    const End e = ends[i];
    std::size_t j = i;
    for (; j > lo && before(e, ends[j - 1]); --j) ends[j] = ends[j - 1];
    ends[j] = e;
  }
}

}  // namespace

// Spreads the sorted ends [first, last) of one group along their side.
void PortCache::place_group(const CardBoxes& cards, const std::vector<End>& ends, std::size_t first,
                            std::size_t last, std::vector<Ends, Unwritten<Ends>>& out,
                            std::vector<std::size_t>* changed) {
  const std::size_t node_index = ends[first].group / 4;
  const auto side = static_cast<SideIndex>(ends[first].group % 4);
  const CardBox& box = cards.boxes[node_index];
  const std::int64_t node_id = box.id;
  const std::size_t n = last - first;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = n == 1 ? 0.5 : MARGIN + USABLE * static_cast<double>(i) / static_cast<double>(n - 1);
    // Along the side the place is real; across it the card's own coordinate keeps its kind.
    Slot s{};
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
    const std::size_t ci = ends[first + i].conn_index;
    Ends& e = out[ci];
    if (changed) {
      const bool differs = (node_id == e.src_id && !(e.src == s)) || (node_id == e.dst_id && !(e.dst == s));
      if (differs) changed->push_back(ci);
    }
    // A cable from a device to itself has one entry for both ends: the later store wins.
    if (node_id == e.src_id) e.src = s;
    if (node_id == e.dst_id) e.dst = s;
  }
}

std::optional<Point> PortCache::Slot::point() const {
  if (!set) return std::nullopt;
  auto num = [](double v, bool whole) {
    return whole ? Num::integer(static_cast<std::int64_t>(v)) : Num::real(v);
  };
  return Point{num(x, x_int), num(y, y_int)};
}

PortCache PortCache::build(const Document& doc, const CardBoxes& cards) {
  return build(doc, cards, PortCache{});
}

PortCache PortCache::build(const Document& doc, const CardBoxes& cards, PortCache&& old) {
  PortCache out;
  const std::size_t n_conns = doc.connections.size();
  // Far more storage than this project needs (a large one was open before) is given back.
  if (old.ends_.capacity() <= 2 * n_conns + 1024) out.ends_ = std::move(old.ends_);
  old = PortCache{};
  out.n_nodes_ = cards.boxes.size();
  out.ends_.resize(n_conns);

  // The side group of each cable's two ends, end 2 × i the source end of cable i; made side by side.
  // A cable one of whose devices is missing has neither end in a group.
  constexpr std::uint32_t NO_GROUP = 0xFFFFFFFF;
  const std::size_t n_groups = cards.boxes.size() * 4;
  std::vector<std::uint32_t> group(2 * n_conns);
  parallel_ranges(n_conns, 4096, [&](std::size_t from, std::size_t to) {
    for (std::size_t ci = from; ci < to; ++ci) {
      const Connection& c = doc.connections.at_index(ci);
      Ends& e = out.ends_[ci];
      e.conn_id = c.id;
      e.src_id = c.src_id;
      e.dst_id = c.dst_id;
      e.src_index = cards.index_of(doc, c.src_id);
      e.dst_index = cards.index_of(doc, c.dst_id);
      e.src = e.dst = Slot{};
      if (e.src_index == NO_INDEX || e.dst_index == NO_INDEX) {
        group[2 * ci] = group[2 * ci + 1] = NO_GROUP;
        continue;
      }
      group[2 * ci] = static_cast<std::uint32_t>(make_end(cards, e.src_index, e.dst_index, c.id, ci).group);
      group[2 * ci + 1] =
          static_cast<std::uint32_t>(make_end(cards, e.dst_index, e.src_index, c.id, ci).group);
    }
  });

  // Groups never share an entry (an entry's device and side fix its group), so the order in which
  // the groups are placed does not matter: each thread takes a run of groups and writes only its own
  // cables' ends on those devices' sides. It picks its groups' ends out of all of them in the order
  // of addition (by cable, the source end first) with a counting sort of its own, which stays within
  // its caches however large the project; within a group the ends go by partner coordinate, then
  // cable id, equal pairs in that order.
  parallel_ranges(n_groups, 8192, [&](std::size_t g0, std::size_t g1) {
    const auto mine = [&](std::uint32_t g) { return g >= g0 && g < g1; };  // never NO_GROUP
    std::vector<std::uint32_t> start(g1 - g0 + 1, 0);
    for (std::uint32_t g : group)
      if (mine(g)) ++start[g - g0 + 1];
    for (std::size_t g = 0; g + 1 < start.size(); ++g) start[g + 1] += start[g];
    std::vector<std::uint32_t> items(start.back());
    {
      std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
      for (std::size_t k = 0; k < group.size(); ++k)
        if (mine(group[k])) items[fill[group[k] - g0]++] = static_cast<std::uint32_t>(k);
    }
    std::vector<End> ends;
    for (std::size_t g = g0; g < g1; ++g) {
      const std::uint32_t first = start[g - g0], last = start[g - g0 + 1];
      if (first == last) continue;
      ends.clear();
      for (std::uint32_t k = first; k < last; ++k) {
        const std::size_t ci = items[k] / 2;
        const Ends& e = out.ends_[ci];
        ends.push_back(
            End{g, partner_key(cards, g, items[k] % 2 ? e.src_index : e.dst_index), e.conn_id, ci});
      }
      sort_group(ends, 0, ends.size());
      place_group(cards, ends, 0, ends.size(), out.ends_, nullptr);
    }
  });

  for (const auto& e : out.ends_) {
    if (e.src.set) ++out.entries_;
    if (e.dst.set && e.dst_id != e.src_id) ++out.entries_;
  }
  return out;
}

void PortCache::build_adjacency(std::size_t n_nodes) const {
  adj_start_.assign(n_nodes + 1, 0);
  for (const auto& e : ends_) {
    if (e.src_index != NO_INDEX) ++adj_start_[e.src_index + 1];
    if (e.dst_index != NO_INDEX && e.dst_index != e.src_index) ++adj_start_[e.dst_index + 1];
  }
  for (std::size_t i = 0; i < n_nodes; ++i) adj_start_[i + 1] += adj_start_[i];
  adj_items_.resize(adj_start_[n_nodes]);
  std::vector<std::uint32_t> fill(adj_start_.begin(), adj_start_.end() - 1);
  for (std::size_t ci = 0; ci < ends_.size(); ++ci) {
    const Ends& e = ends_[ci];
    if (e.src_index != NO_INDEX) adj_items_[fill[e.src_index]++] = static_cast<std::uint32_t>(ci);
    if (e.dst_index != NO_INDEX && e.dst_index != e.src_index)
      adj_items_[fill[e.dst_index]++] = static_cast<std::uint32_t>(ci);
  }
}

std::span<const std::uint32_t> PortCache::cables_at(std::size_t node_index) const {
  if (adj_start_.empty()) build_adjacency(n_nodes_);
  if (node_index + 1 >= adj_start_.size()) return {};
  return {adj_items_.data() + adj_start_[node_index], adj_items_.data() + adj_start_[node_index + 1]};
}

void PortCache::place_device(const CardBoxes& cards, std::size_t d, std::vector<std::size_t>* changed) {
  // The same ends, groups and order as the full build: by cable position, a cable's source end first.
  std::vector<End> ends;
  for (std::uint32_t ci : cables_at(d)) {
    const Ends& e = ends_[ci];
    if (e.src_index == NO_INDEX || e.dst_index == NO_INDEX) continue;
    if (e.src_index == d) ends.push_back(make_end(cards, d, e.dst_index, e.conn_id, ci));
    if (e.dst_index == d) ends.push_back(make_end(cards, d, e.src_index, e.conn_id, ci));
  }
  std::stable_sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.group < b.group; });
  for (std::size_t first = 0; first < ends.size();) {
    std::size_t last = first;
    while (last < ends.size() && ends[last].group == ends[first].group) ++last;
    sort_group(ends, first, last);
    place_group(cards, ends, first, last, ends_, changed);
    first = last;
  }
}

std::vector<std::size_t> PortCache::update(const CardBoxes& cards, std::span<const std::size_t> moved) {
  std::vector<std::size_t> devices(moved.begin(), moved.end());
  for (std::size_t d : moved)
    for (std::uint32_t ci : cables_at(d)) {
      const Ends& e = ends_[ci];
      if (e.src_index == NO_INDEX || e.dst_index == NO_INDEX) continue;
      devices.push_back(e.src_index == d ? e.dst_index : e.src_index);
    }
  std::sort(devices.begin(), devices.end());
  devices.erase(std::unique(devices.begin(), devices.end()), devices.end());
  std::vector<std::size_t> changed;
  for (std::size_t d : devices) place_device(cards, d, &changed);
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  return changed;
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
