// The geometry brought up to single changes (Document::touch_node, touch_conn) against a geometry built
// from scratch: after random moves, resizes and waypoint edits every card box, port cache entry and
// route must be the very same.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "geometry/constants.h"
#include "geometry/coords.h"
#include "geometry/geometry.h"

namespace kolvera {
namespace {

Document crowded(unsigned seed, int nodes, int cables) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pos(0, 1200);
  Document doc;
  for (int i = 0; i < nodes; ++i)
    doc.add_node(Num(static_cast<std::int64_t>(pos(rng) / 10 * 10)),
                 Num(static_cast<std::int64_t>(pos(rng) / 10 * 10)), "Gerät " + std::to_string(i));
  std::uniform_int_distribution<int> pick(1, nodes);
  for (int i = 0; i < cables; ++i) {
    // A few cables to a device that does not exist, and one from a device to itself.
    const std::int64_t a = pick(rng), b = i == 3 ? a : (i % 37 == 5 ? nodes + 50 : pick(rng));
    Connection& c = doc.add_connection(a, b);
    if (i % 11 == 0) c.waypoints = {Point{Num(pos(rng)), Num(pos(rng))}};
    if (i % 13 == 0) c.src_port = EndPort{"left", 0.25};
  }
  return doc;
}

void expect_same(const Document& doc, const Geometry& inc, const std::string& where) {
  Geometry fresh(doc);
  const auto& a = inc.cards().boxes;
  const auto& b = fresh.cards().boxes;
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].x, b[i].x) << where << " card " << i;
    EXPECT_EQ(a[i].y, b[i].y) << where << " card " << i;
    EXPECT_EQ(a[i].w, b[i].w) << where << " card " << i;
  }
  for (const auto& c : doc.connections)
    for (std::int64_t node : {c.src_id, c.dst_id})
      EXPECT_EQ(inc.port_cache().find(node, c.id), fresh.port_cache().find(node, c.id))
          << where << " port of cable " << c.id << " at " << node;
  for (std::size_t i = 0; i < doc.connections.size(); ++i) {
    const Route* r = inc.route_at(i);
    const Route* f = fresh.route_at(i);
    ASSERT_EQ(r == nullptr, f == nullptr) << where << " cable " << i;
    if (r) {
      EXPECT_EQ(*r, *f) << where << " cable " << i;
    }
    const auto* rb = inc.route_bounds(i);
    const auto* fb = fresh.route_bounds(i);
    if (rb) {
      EXPECT_TRUE(rb->x1 == fb->x1 && rb->y1 == fb->y1 && rb->x2 == fb->x2 && rb->y2 == fb->y2);
    }
  }
}

TEST(IncrementalGeometry, RandomEditsMatchAFullRebuild) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    Document doc = crowded(seed, 70, 150);
    Geometry geo(doc);
    for (std::size_t i = 0; i < doc.connections.size(); ++i) geo.route_at(i);
    std::mt19937 rng(seed * 7919);
    std::uniform_int_distribution<int> step(-120, 120), kind(0, 9), pct(0, 99);
    for (int round = 0; round < 60; ++round) {
      const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round);
      const int k = kind(rng);
      if (k <= 5) {  // a device or a group moves on the grid
        const int n = k == 5 ? 12 : 1;
        for (int j = 0; j < n; ++j) {
          Node& node = doc.nodes.at_index(static_cast<std::size_t>(pct(rng)) % doc.nodes.size());
          node.x = snap(node.x.value() + step(rng));
          node.y = snap(node.y.value() + step(rng));
          doc.touch_node(node.id);
        }
      } else if (k == 6) {  // a longer name widens the card
        Node& node = doc.nodes.at_index(static_cast<std::size_t>(pct(rng)) % doc.nodes.size());
        node.name += std::string(static_cast<std::size_t>(pct(rng) % 30), 'W');
        doc.touch_node(node.id);
      } else if (k == 7) {  // a bend point is pulled out, moved or all of them dropped
        Connection& c = doc.connections.at_index(static_cast<std::size_t>(pct(rng)) % doc.connections.size());
        if (c.waypoints.empty() || pct(rng) < 50)
          c.waypoints.push_back(Point{Num(step(rng) + 600.0), Num(step(rng) + 600.0)});
        else
          c.waypoints.clear();
        doc.touch_conn(c.id);
      } else if (k == 8) {  // an end pinned to an edge
        Connection& c = doc.connections.at_index(static_cast<std::size_t>(pct(rng)) % doc.connections.size());
        c.dst_port = EndPort{"top", pct(rng) / 100.0};
        doc.touch_conn(c.id);
      } else {  // the same device touched twice between two looks
        Node& node = doc.nodes.at_index(static_cast<std::size_t>(pct(rng)) % doc.nodes.size());
        node.x = snap(node.x.value() + 40);
        doc.touch_node(node.id);
        node.y = snap(node.y.value() - 40);
        doc.touch_node(node.id);
      }
      // Sometimes several edits pile up before anything is asked; sometimes only a few routes are.
      if (pct(rng) < 30) continue;
      if (pct(rng) < 50) {
        geo.route_at(static_cast<std::size_t>(pct(rng)) % doc.connections.size());
        continue;
      }
      expect_same(doc, geo, where);
      if (HasFailure()) return;
    }
  }
}

// Cards in a grid as in the reference projects, most cables to a card near by, some to any card, whose
// middle legs the cards between their ends block.
Document in_columns(unsigned seed, int cols, int rows) {
  std::mt19937 rng(seed);
  Document doc;
  for (int i = 0; i < cols * rows; ++i)
    doc.add_node(Num(40 + (i % cols) * 300), Num(40 + (i / cols) * 160), "Switch " + std::to_string(i));
  std::uniform_int_distribution<int> any(0, cols * rows - 1), near(-2, 2), pct(0, 99);
  for (int k = 0; k < 2 * cols * rows; ++k) {
    const int a = any(rng);
    int b = pct(rng) < 80 ? a + near(rng) + cols * near(rng) : any(rng);
    if (b < 0 || b >= cols * rows || b == a) b = (a + 1) % (cols * rows);
    doc.add_connection(a + 1, b + 1);
  }
  return doc;
}

// A moved card drops the routes of its own cables and of those that come out otherwise, not the many
// that pass it blocked by other cards as well; over many moves, also once what the geometry notes of
// the routes worked out before was let go.
TEST(IncrementalGeometry, AMovedCardDropsOnlyTheRoutesItChanges) {
  Document doc = in_columns(5, 6, 40);
  Geometry geo(doc);
  for (std::size_t i = 0; i < doc.connections.size(); ++i) geo.route_at(i);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(doc.nodes.size()) - 1), step(-3, 3), axis(0, 1);
  std::size_t dropped_in_all = 0;
  for (int round = 0; round < 400; ++round) {
    const std::string where = "round " + std::to_string(round);
    std::vector<Route> before;
    for (std::size_t i = 0; i < doc.connections.size(); ++i) before.push_back(*geo.route_at(i));
    const std::uint64_t epoch = geo.route_epoch();
    const std::size_t moved = static_cast<std::size_t>(pick(rng));
    Node& node = doc.nodes.at_index(moved);
    (axis(rng) ? node.x : node.y) = snap((axis(rng) ? node.x : node.y).value() + step(rng) * GRID);
    doc.touch_node(node.id);
    // The cables at the moved card and at the cards it shares a cable with may have their ends placed
    // anew.
    std::set<std::uint32_t> own;
    std::set<std::size_t> cards{moved};
    for (std::uint32_t ci : geo.port_cache().cables_at(moved)) {
      cards.insert(geo.port_cache().src_index(ci));
      cards.insert(geo.port_cache().dst_index(ci));
    }
    for (std::size_t c : cards)
      for (std::uint32_t ci : geo.port_cache().cables_at(c)) own.insert(ci);
    std::vector<std::uint32_t> dropped;
    ASSERT_TRUE(geo.routes_dropped_since(epoch, dropped)) << where;
    dropped_in_all += dropped.size();
    for (std::uint32_t ci : dropped)
      if (!own.count(ci)) {
        EXPECT_NE(*geo.route_at(ci), before[ci]) << where << ": cable " << ci << " dropped as it was";
      }
    expect_same(doc, geo, where);
    if (HasFailure()) return;
  }
  EXPECT_GT(dropped_in_all, 0u);
}

TEST(IncrementalGeometry, ChangesSinceARevision) {
  Document doc;
  const Node& a = doc.add_node(Num(0), Num(0));
  const std::uint64_t r0 = doc.revision();
  doc.touch_node(a.id);
  doc.touch_conn(7);
  const std::uint64_t r1 = doc.revision();
  doc.touch_node(a.id);
  const std::uint64_t r2 = doc.revision();
  doc.touch_annotation();

  Document::Changes c = doc.changes_since(r0);
  EXPECT_FALSE(c.all);
  EXPECT_EQ(c.nodes, (std::vector<std::int64_t>{a.id, a.id}));
  EXPECT_EQ(c.conns, (std::vector<std::int64_t>{7}));
  EXPECT_TRUE(c.annotations);
  c = doc.changes_since(r1);
  EXPECT_EQ(c.nodes.size(), 1u);
  EXPECT_TRUE(c.conns.empty());
  c = doc.changes_since(r2);
  EXPECT_TRUE(c.nodes.empty());
  EXPECT_TRUE(c.annotations);
  EXPECT_FALSE(doc.changes_since(doc.revision()).all);
  EXPECT_TRUE(doc.changes_since(doc.revision()).nodes.empty());
  // Older than the last full touch, or a revision from the future (another document): everything.
  EXPECT_TRUE(doc.changes_since(r0 - 1).all);
  EXPECT_TRUE(doc.changes_since(doc.revision() + 5).all);
  doc.touch();
  EXPECT_TRUE(doc.changes_since(r1).all);
}

TEST(IncrementalGeometry, AddingAfterSingleChangesRebuilds) {
  Document doc = crowded(9, 10, 12);
  Geometry geo(doc);
  for (std::size_t i = 0; i < doc.connections.size(); ++i) geo.route_at(i);
  Node& n = doc.nodes.at_index(0);
  n.x = Num(900);
  doc.touch_node(n.id);
  doc.add_connection(n.id, doc.nodes.at_index(1).id);
  doc.remove_node(doc.nodes.at_index(4).id);
  expect_same(doc, geo, "after add and remove");
}

// Threads beside the owner's may read what is computed; a debug build stops where anything would be
// computed or refreshed while they read.
TEST(GeometryDeathTest, SharedReadsComputeNothing) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check is built into debug builds only";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Document doc = crowded(5, 12, 10);
  Geometry geo(doc);
  geo.port_cache();
  geo.route_at(0);
  {
    const Geometry::SharedReads reading(geo);
    EXPECT_NE(geo.route_at(0), nullptr);
    EXPECT_EQ(geo.cards().boxes.size(), 12u);
    EXPECT_DEATH(geo.route_at(1), "route computed");
    doc.touch_node(doc.nodes.at_index(3).id);
    EXPECT_DEATH(geo.cards(), "refreshed");
  }
  // The reads over, the owner asks again as it likes.
  EXPECT_NE(geo.route_at(1), nullptr);
  Geometry fresh(doc);
  {
    const Geometry::SharedReads reading(fresh);
    EXPECT_DEATH(fresh.port_cache(), "refreshed");
  }
#endif
}

}  // namespace
}  // namespace kolvera
