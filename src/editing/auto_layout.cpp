#include "editing/auto_layout.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "geometry/card_size.h"
#include "geometry/coords.h"

namespace kolvera {

namespace {

// Devices by their position in Document::nodes.
struct Graph {
  std::vector<std::vector<std::size_t>> neighbors;  // ascending id, each neighbour once
  std::vector<int> w, h;
};

Graph build_graph(const Document& doc) {
  const std::size_t n = doc.nodes.size();
  Graph g;
  g.neighbors.resize(n);
  g.w.resize(n);
  g.h.resize(n);
  std::unordered_map<std::int64_t, std::size_t> at;
  at.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Node& node = doc.nodes.at_index(i);
    at.emplace(node.id, i);
    g.w[i] = calc_node_width(node);
    g.h[i] = node_height(node);
  }
  for (const Connection& c : doc.connections) {
    auto s = at.find(c.src_id), d = at.find(c.dst_id);
    if (s == at.end() || d == at.end()) continue;  // a cable to a missing device takes no part
    g.neighbors[s->second].push_back(d->second);
    g.neighbors[d->second].push_back(s->second);
  }
  // Neighbours are visited in ascending id order, which decides ties between siblings.
  for (auto& list : g.neighbors) {
    std::sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
      return doc.nodes.at_index(a).id < doc.nodes.at_index(b).id;
    });
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return g;
}

}  // namespace

void arrange_devices(Document& doc) {
  const std::size_t n = doc.nodes.size();
  if (n == 0) return;
  for (Connection& c : doc.connections) c.waypoints.clear();
  const Graph g = build_graph(doc);

  std::size_t root = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (g.neighbors[i].size() > g.neighbors[root].size()) root = i;

  // Breadth first from the root: a device's parents are all its neighbours one row above it.
  constexpr int NO_LEVEL = -1;
  std::vector<int> level(n, NO_LEVEL);
  std::vector<std::vector<std::size_t>> parents(n);
  std::vector<std::size_t> order;  // in the order levels were given
  order.reserve(n);
  level[root] = 0;
  order.push_back(root);
  std::deque<std::size_t> queue{root};
  while (!queue.empty()) {
    const std::size_t cur = queue.front();
    queue.pop_front();
    for (std::size_t nb : g.neighbors[cur]) {
      if (level[nb] == NO_LEVEL) {
        level[nb] = level[cur] + 1;
        parents[nb].push_back(cur);
        order.push_back(nb);
        queue.push_back(nb);
      } else if (level[nb] == level[cur] + 1) {
        parents[nb].push_back(cur);
      }
    }
  }
  int max_level = 0;
  for (std::size_t i : order) max_level = std::max(max_level, level[i]);
  // Devices out of reach of the root: one row each, below all others, in model order.
  for (std::size_t i = 0; i < n; ++i) {
    if (level[i] != NO_LEVEL) continue;
    level[i] = ++max_level;
    order.push_back(i);
  }

  std::vector<std::vector<std::size_t>> rows(static_cast<std::size_t>(max_level) + 1);
  for (std::size_t i : order) rows[static_cast<std::size_t>(level[i])].push_back(i);

  std::vector<std::optional<int>> x(n);
  std::vector<int> y(n, 0);
  // Mean centre of the parents placed so far; none without such parents.
  auto parent_centre = [&](std::size_t i) -> std::optional<double> {
    double sum = 0;
    int count = 0;
    for (std::size_t p : parents[i]) {
      if (!x[p]) continue;
      sum += *x[p] + g.w[p] / 2.0;
      ++count;
    }
    if (count == 0) return std::nullopt;
    return sum / count;
  };

  int row_y = LAYOUT_TOP;
  for (auto& row : rows) {
    std::vector<double> key(row.size());
    for (std::size_t k = 0; k < row.size(); ++k) key[k] = parent_centre(row[k]).value_or(0.0);
    std::vector<std::size_t> idx(row.size());
    for (std::size_t k = 0; k < idx.size(); ++k) idx[k] = k;
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });
    std::vector<std::size_t> sorted;
    sorted.reserve(row.size());
    for (std::size_t k : idx) sorted.push_back(row[k]);
    row = std::move(sorted);

    int row_h = 0, row_w = 0;
    for (std::size_t i : row) row_h = std::max(row_h, g.h[i]), row_w += g.w[i];
    row_w += LAYOUT_H_GAP * static_cast<int>(row.size() - 1);
    int cur_x = std::max(LAYOUT_LEFT, LAYOUT_CENTRE - row_w / 2);
    for (std::size_t i : row) {
      x[i] = cur_x;
      y[i] = row_y;
      cur_x += g.w[i] + LAYOUT_H_GAP;
    }
    row_y += row_h + LAYOUT_V_GAP;
  }

  // Each device moves under its parents; it only ever pushes right, so siblings line up beside it.
  std::vector<std::optional<double>> target;
  for (int pass = 0; pass < LAYOUT_PASSES; ++pass) {
    for (const auto& row : rows) {
      target.assign(row.size(), std::nullopt);
      for (std::size_t k = 0; k < row.size(); ++k)
        if (auto c = parent_centre(row[k])) target[k] = *c - g.w[row[k]] / 2.0;
      for (std::size_t k = 0; k < row.size(); ++k) {
        if (!target[k]) continue;
        double nx = snap(*target[k]).value();
        if (k > 0) {
          const std::size_t left = row[k - 1];
          nx = std::max(nx, snap(*x[left] + g.w[left] + LAYOUT_H_GAP).value());
        }
        x[row[k]] = static_cast<int>(std::max<double>(LAYOUT_LEFT, nx));
      }
    }
  }

  for (std::size_t i = 0; i < n; ++i) {
    Node& node = doc.nodes.at_index(i);
    node.x = Num(static_cast<std::int64_t>(*x[i]));
    node.y = snap(y[i]);
  }
  doc.touch();
}

}  // namespace kolvera
