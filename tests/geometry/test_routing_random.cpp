// The indexed router against the plain rule (naive_routing.h) on generated projects: crowded cards,
// overlapping ones, cards in the detour bands, equal and exactly touching coordinates, far outliers.
// Every route must be the very same point list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "common/parallel.h"
#include "geometry/constants.h"
#include "geometry/coords.h"
#include "geometry/geometry.h"
#include "geometry/hit_tests.h"
#include "naive_routing.h"
#include "support/generate.h"

namespace kolvera {
namespace {

struct Shape {
  int nodes;
  int cables;
  int span;      // world units over which the cards are spread
  bool outlier;  // one card far away, which makes the grid coarse
};

Num coordinate(std::mt19937& rng, int span) {
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> pos(-span / 2, span);
  switch (kind(rng)) {
    case 0:  // a half: real coordinates
      return Num(pos(rng) + 0.5);
    case 1:
      return Num(static_cast<double>(pos(rng)));  // whole but stored as a real
    default:
      // Multiples of 5: equal coordinates and boxes that touch segments exactly are frequent.
      return Num(static_cast<std::int64_t>(pos(rng) / 5 * 5));
  }
}

Document generate(unsigned seed, const Shape& shape) {
  std::mt19937 rng(seed);
  Document doc;
  std::uniform_int_distribution<int> pct(0, 99);
  std::uniform_int_distribution<int> name_len(1, 45);
  for (int i = 0; i < shape.nodes; ++i) {
    Node& n = doc.add_node(coordinate(rng, shape.span), coordinate(rng, shape.span));
    n.name = std::string(static_cast<std::size_t>(name_len(rng)), 'n');
    if (pct(rng) < 30) n.ip = "10.0.0." + std::to_string(i);
    if (pct(rng) < 20) n.haus = "Haus Nord";
    if (pct(rng) < 10) n.info = "eins\r\nzwei";
    if (pct(rng) < 15)
      for (int k = 0; k < 4; ++k) {
        PatchEntry e;
        e.patchfeld = "PF-1";
        e.port = std::to_string(k);
        e.ziel = "Dose";
        n.patch_entries.push_back(e);
      }
    if (i > 0 && pct(rng) < 5) {  // exactly on top of an earlier card
      const Node& other = doc.nodes.at_index(static_cast<std::size_t>(pct(rng)) % doc.nodes.size());
      const Num ox = other.x, oy = other.y;
      Node& self = doc.nodes.at_index(doc.nodes.size() - 1);
      self.x = ox;
      self.y = oy;
    }
  }
  if (shape.outlier) doc.add_node(Num(std::int64_t{40'000'000}), Num(std::int64_t{-25'000'000}));
  const auto n_nodes = static_cast<int>(doc.nodes.size());
  std::uniform_int_distribution<int> pick(1, n_nodes);
  const char* edges[] = {"top", "bottom", "left", "right", "nowhere"};
  std::uniform_int_distribution<int> edge(0, 4);
  std::uniform_real_distribution<double> t(-0.2, 1.2);
  for (int i = 0; i < shape.cables; ++i) {
    const int a = pick(rng);
    int b = pct(rng) < 3 ? a : pick(rng);
    if (pct(rng) < 2) b = n_nodes + 10;  // a missing device
    Connection& c = doc.add_connection(a, b);
    if (pct(rng) < 10) c.src_port = EndPort{edges[edge(rng)], t(rng)};
    if (pct(rng) < 10) c.dst_port = EndPort{edges[edge(rng)], t(rng)};
    if (pct(rng) < 5) c.waypoints = {{coordinate(rng, shape.span), coordinate(rng, shape.span)}};
  }
  return doc;
}

std::string dump(const Route& r) {
  std::ostringstream s;
  s.precision(17);
  for (const auto& p : r) s << "(" << p.x << ", " << p.y << ") ";
  return s.str();
}

struct Tally {
  int routes = 0, bent = 0, shifted = 0, detours = 0;
};

// Classifies a four-point automatic route by where its middle leg went (roughly: a detour close to its
// ends counts as shifted).
void count(const Route& r, Tally& t) {
  ++t.routes;
  if (r.size() != 4) return;
  ++t.bent;
  const bool vertical_leg = r[1].x == r[2].x && r[0].y == r[1].y;
  const double mid = vertical_leg ? (r[0].x + r[3].x) / 2 : (r[0].y + r[3].y) / 2;
  const double leg = vertical_leg ? r[1].x : r[1].y;
  if (r[0].x == r[1].x && r[2].x == r[3].x && r[1].y == r[2].y &&
      std::abs(r[1].y - (r[0].y + r[3].y) / 2) > 95)
    ++t.detours;
  else if (leg != mid)
    ++t.shifted;
}

void compare_all(const Document& doc, Tally& tally) {
  const Geometry geo(doc);
  const PortCache cache = PortCache::build(doc);
  for (std::size_t i = 0; i < doc.connections.size(); ++i) {
    const Connection& c = doc.connections.at_index(i);
    const Node* src = doc.nodes.find(c.src_id);
    const Node* dst = doc.nodes.find(c.dst_id);
    const Route* got = geo.route_at(i);
    if (!src || !dst) {
      EXPECT_EQ(got, nullptr) << "cable " << c.id;
      continue;
    }
    ASSERT_NE(got, nullptr) << "cable " << c.id;
    const Route want = naive::ortho_points(doc, cache, *src, *dst, &c);
    ASSERT_EQ(*got, want) << "cable " << c.id << "\n got  " << dump(*got) << "\n want " << dump(want);
    if (c.waypoints.empty()) count(want, tally);
  }
  // Routes without a cable, between arbitrary devices.
  for (std::size_t i = 0; i + 1 < doc.nodes.size(); i += 7) {
    const Node& a = doc.nodes.at_index(i);
    const Node& b = doc.nodes.at_index(doc.nodes.size() - 1 - i);
    ASSERT_EQ(geo.ortho_points(a, b), naive::ortho_points(doc, cache, a, b, nullptr))
        << a.id << " to " << b.id;
  }
}

TEST(RoutingRandom, IndexedRoutesEqualThePlainRule) {
  const Shape shapes[] = {
      {30, 60, 800, false},  // crowded: most middle legs blocked
      {120, 240, 2500, false},
      {200, 400, 6000, false},  // sparse: mostly free legs
      {80, 160, 1500, true},
  };
  Tally tally;
  for (const auto& shape : shapes)
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(shape.nodes) + " devices");
      compare_all(generate(seed, shape), tally);
      if (HasFatalFailure()) return;
    }
  // The generated projects must have exercised every branch of the obstacle search.
  EXPECT_GT(tally.shifted, tally.routes / 50);
  EXPECT_GT(tally.detours, tally.routes / 50);
  EXPECT_GT(tally.bent - tally.shifted - tally.detours, tally.routes / 20);
}

TEST(RoutingRandom, PortCacheEqualsThePlainBuild) {
  const Shape shapes[] = {{30, 60, 800, false}, {120, 240, 2500, false}, {80, 160, 1500, true}};
  for (const auto& shape : shapes)
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(shape.nodes) + " devices");
      const Document doc = generate(seed, shape);
      const PortCache pc = PortCache::build(doc);
      const naive::PlainPortCache want = naive::build_port_cache(doc);
      EXPECT_EQ(pc.size(), want.size());
      for (const auto& c : doc.connections)
        for (const std::int64_t node_id : {c.src_id, c.dst_id}) {
          const auto got = pc.find(node_id, c.id);
          const auto it = want.find({node_id, c.id});
          ASSERT_EQ(got.has_value(), it != want.end()) << "cable " << c.id << " at device " << node_id;
          if (got) {
            EXPECT_EQ((WorldPoint{got->x.value(), got->y.value()}), it->second) << "cable " << c.id;
          }
        }
    }
}

// The side groups of a large project are sorted and placed by several threads, each picking its own
// groups' ends out of all of them: with four threads forced, every entry equals the one-thread build's.
TEST(RoutingRandom, PortCacheOnFourThreadsEqualsOneThread) {
  const Shape shapes[] = {{9000, 30000, 40000, false}, {6000, 24000, 8000, true}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.nodes) + " devices");
    const Document doc = generate(3, shape);
    set_parallel_threads(1);
    const PortCache one = PortCache::build(doc);
    set_parallel_threads(4);
    const PortCache four = PortCache::build(doc);
    set_parallel_threads(0);
    EXPECT_EQ(four.size(), one.size());
    for (std::size_t i = 0; i < doc.connections.size(); ++i) {
      ASSERT_EQ(four.src_point(i), one.src_point(i)) << "cable at " << i;
      ASSERT_EQ(four.dst_point(i), one.dst_point(i)) << "cable at " << i;
    }
  }
}

// A cache made in the storage of another one holds nothing of it: not the places of ends that the new
// project no longer has (cables whose devices are gone), nor any of the old counts.
TEST(RoutingRandom, PortCacheInTheStorageOfAnotherEqualsAFreshOne) {
  const Document before = generate(5, {3000, 12000, 20000, false});
  Document after = generate(6, {2500, 9000, 20000, false});
  // Cables to devices that are not there, at positions where the old cache had places.
  for (std::size_t i = 0; i < after.connections.size(); i += 3) after.connections.at_index(i).dst_id = 999999;
  const CardBoxes cards = CardBoxes::build(after);
  const PortCache fresh = PortCache::build(after, cards);
  const PortCache reused = PortCache::build(after, cards, PortCache::build(before));
  EXPECT_EQ(reused.size(), fresh.size());
  for (std::size_t i = 0; i < after.connections.size(); ++i) {
    const Connection& c = after.connections.at_index(i);
    ASSERT_EQ(reused.src_point(i), fresh.src_point(i)) << "cable at " << i;
    ASSERT_EQ(reused.dst_point(i), fresh.dst_point(i)) << "cable at " << i;
    ASSERT_EQ(reused.src_index(i), fresh.src_index(i)) << "cable at " << i;
    ASSERT_EQ(reused.dst_index(i), fresh.dst_index(i)) << "cable at " << i;
    for (std::int64_t node : {c.src_id, c.dst_id})
      ASSERT_EQ(reused.find(node, c.id), fresh.find(node, c.id)) << "cable " << c.id << " at " << node;
  }
  for (std::size_t d = 0; d < after.nodes.size(); d += 97) {
    const auto a = reused.cables_at(d), b = fresh.cables_at(d);
    ASSERT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "device at " << d;
  }
}

// Routes asked for one after another in cable order are worked out ahead, in batches, on several
// threads and in an order of their own. Whatever the walk meets (routes known before, a walk begun in
// the middle, routes dropped by an edit), each route and its extent must be the one a route asked for
// on its own gives: asked backwards on one thread, no route is worked out ahead.
TEST(RoutingRandom, RoutesWorkedOutAheadEqualThoseAskedOneByOne) {
  struct Kept {
    std::optional<Route> route;
    std::optional<Geometry::Bounds> bounds;
  };
  const auto backwards = [](const Document& doc) {
    set_parallel_threads(1);
    const Geometry geo(doc);
    std::vector<Kept> out(doc.connections.size());
    for (std::size_t i = out.size(); i-- > 0;) {
      if (const Route* r = geo.route_at(i)) out[i].route = *r;
      if (const auto* b = geo.route_bounds(i)) out[i].bounds = *b;
    }
    set_parallel_threads(0);
    return out;
  };
  // What a walk over every cable in cable order gets, each route as it is handed out.
  const auto walk = [](const Geometry& geo) {
    std::vector<Kept> out(geo.document().connections.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (const Route* r = geo.route_at(i)) out[i].route = *r;
      if (const auto* b = geo.route_bounds(i)) out[i].bounds = *b;
    }
    return out;
  };
  // Moves a few devices, so that their cables and the routes near them are dropped.
  const auto edit = [](Document& doc) {
    for (std::size_t k = 0; k < doc.nodes.size(); k += 61) {
      Node& n = doc.nodes.at_index(k);
      n.x = Num(n.x.value() + 95);
      doc.touch_node(n.id);
    }
  };
  struct Case {
    const char* name;
    void (*before)(const Geometry&, Document&, void (*)(Document&));
  };
  const Case cases[] = {
      {"a walk from the first cable", [](const Geometry&, Document&, void (*)(Document&)) {}},
      {"every fifth route known before",
       [](const Geometry& geo, Document& doc, void (*)(Document&)) {
         for (std::size_t i = 0; i < doc.connections.size(); i += 5) geo.route_at(i);
       }},
      {"a walk begun in the middle",
       [](const Geometry& geo, Document& doc, void (*)(Document&)) {
         for (std::size_t i = doc.connections.size() / 2; i < doc.connections.size(); ++i) geo.route_at(i);
       }},
      {"routes dropped by moved devices",
       [](const Geometry& geo, Document& doc, void (*moved)(Document&)) {
         for (std::size_t i = 0; i < doc.connections.size(); ++i) geo.route_at(i);
         moved(doc);
       }},
  };
  const Shape shapes[] = {{3000, 40000, 30000, false}, {2000, 20000, 12000, true}};
  for (const auto& shape : shapes)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(shape.nodes) + " devices");
      Document doc = generate(11, shape);
      set_parallel_threads(4);
      const Geometry geo(doc);
      c.before(geo, doc, edit);
      const std::vector<Kept> got = walk(geo);
      set_parallel_threads(0);
      const std::vector<Kept> want = backwards(doc);
      std::size_t routed = 0;
      for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].route.has_value(), want[i].route.has_value()) << "cable at " << i;
        if (!got[i].route) continue;
        ++routed;
        ASSERT_EQ(*got[i].route, *want[i].route)
            << "cable at " << i << "\n got  " << dump(*got[i].route) << "\n want " << dump(*want[i].route);
        const auto& b = *got[i].bounds;
        ASSERT_TRUE(b.x1 == want[i].bounds->x1 && b.y1 == want[i].bounds->y1 && b.x2 == want[i].bounds->x2 &&
                    b.y2 == want[i].bounds->y2)
            << "cable at " << i;
      }
      EXPECT_GT(routed, want.size() / 2);
    }
}

// The cable hit test written the plain way, on the plain routes.
const Connection* naive_conn_at(const Document& doc, const PortCache& cache, double wx, double wy) {
  for (const auto& c : doc.connections) {
    const Node* src = doc.nodes.find(c.src_id);
    const Node* dst = doc.nodes.find(c.dst_id);
    if (!src || !dst) continue;
    const Route r = naive::ortho_points(doc, cache, *src, *dst, &c);
    for (std::size_t k = 0; k + 1 < r.size(); ++k) {
      const double sdx = r[k + 1].x - r[k].x, sdy = r[k + 1].y - r[k].y;
      if (sdx == 0 && sdy == 0) continue;
      double t = ((wx - r[k].x) * sdx + (wy - r[k].y) * sdy) / (sdx * sdx + sdy * sdy);
      t = std::max(0.0, std::min(1.0, t));
      if (std::hypot(wx - (r[k].x + t * sdx), wy - (r[k].y + t * sdy)) < 8) return &c;
    }
  }
  return nullptr;
}

TEST(RoutingRandom, CableHitTestEqualsThePlainScan) {
  const Shape shape{60, 120, 1500, false};
  int hits = 0, probes = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const Document doc = generate(seed, shape);
    const Geometry geo(doc);
    const PortCache cache = PortCache::build(doc);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-9, 9);
    // Probes next to route points, where hits, misses and the tolerance boundary all occur.
    for (std::size_t i = 0; i < doc.connections.size(); i += 3) {
      const Route* r = geo.route_at(i);
      if (!r) continue;
      for (const auto& p : *r) {
        const ViewState view{1.0 + (probes % 3) * 0.5, 7, -3};
        const double cx = kolvera::cx(view, p.x + std::round(jitter(rng))),
                     cy = kolvera::cy(view, p.y + jitter(rng));
        const Connection* want = naive_conn_at(doc, cache, wx(view, cx), wy(view, cy));
        EXPECT_EQ(conn_at(geo, view, cx, cy), want) << "probe near (" << p.x << ", " << p.y << ")";
        ++probes;
        hits += want != nullptr;
      }
    }
  }
  EXPECT_GT(hits, probes / 4);
  EXPECT_LT(hits, probes);
}

// The reference project beside the repository, or a generated one of its size where it is absent.
TEST(RoutingRandom, ReferenceProject) {
  const std::string path = std::string(KOLVERA_BENCH_DATA) + "/project_200.json";
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) {
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  } else {
    std::fprintf(stderr, "reference project missing: %s; a generated project of 200 devices instead\n",
                 path.c_str());
    text = project_data(bench::generate_project(200, 1), JsonWriter::Style::Indented);
  }
  auto doc = load_data_text(text);
  ASSERT_TRUE(doc) << doc.error();
  Tally tally;
  compare_all(*doc, tally);
  EXPECT_GT(tally.routes, 300);
}

// The card boxes and end ports of a large project are built side by side: with four threads forced,
// whatever the machine, every route equals the one of a build on one thread. Under the thread sanitizer
// this is the run of the parallel geometry on a large generated project.
TEST(RoutingRandom, LargeProjectRoutesAsOnOneThread) {
  const std::string text = project_data(bench::generate_project(12000, 5), JsonWriter::Style::Indented);
  auto doc = load_data_text(text);
  ASSERT_TRUE(doc) << doc.error();
  ASSERT_GE(doc->connections.size(), 4u * 4096);  // enough for each thread to get a share of the cables
  const auto routes = [&](std::size_t threads) {
    set_parallel_threads(threads);
    const Geometry geo(*doc);
    std::vector<Route> out;
    for (std::size_t i = 0; i < doc->connections.size(); ++i) {
      const Route* r = geo.route_at(i);
      out.push_back(r ? *r : Route{});
    }
    set_parallel_threads(0);
    return out;
  };
  const std::vector<Route> one = routes(1), four = routes(4);
  ASSERT_EQ(one.size(), four.size());
  std::size_t routed = 0;
  for (std::size_t i = 0; i < one.size(); ++i) {
    ASSERT_EQ(four[i], one[i]) << "cable at " << i;
    routed += !one[i].empty();
  }
  EXPECT_GT(routed, one.size() / 2);

  // Cards moved onto the middle legs of routes spread over the whole list, with the kept routes looked
  // through and confirmed on four threads: the routes as a geometry built anew has them, also those
  // of cables whose own cards stayed where they were.
  set_parallel_threads(4);
  const Geometry kept(*doc);
  for (std::size_t i = 0; i < doc->connections.size(); ++i) kept.route_at(i);
  std::size_t changed_elsewhere = 0;
  for (int round = 0; round < 4; ++round) {
    std::vector<Route> before;
    for (std::size_t i = 0; i < doc->connections.size(); ++i) {
      const Route* r = kept.route_at(i);
      before.push_back(r ? *r : Route{});
    }
    std::set<std::int64_t> moved;
    for (std::size_t k = 0; k < 8; ++k) {
      // The first route from there on whose middle leg was found clear: it lies between its ends, where
      // a way round all blocked legs never does.
      const auto clear_middle = [](const Route& r) {
        if (r.size() != 4) return false;
        const auto between = [](double v, double a, double b) {
          return std::min(a, b) < v && v < std::max(a, b);
        };
        return r[0].x == r[1].x ? between(r[1].y, r[0].y, r[3].y) : between(r[1].x, r[0].x, r[3].x);
      };
      std::size_t target = (static_cast<std::size_t>(round) * 8 + k) * doc->connections.size() / 32;
      while (target < doc->connections.size() &&
             !(kept.route_at(target) && clear_middle(*kept.route_at(target))))
        ++target;
      if (target == doc->connections.size()) continue;
      const Route& onto = *kept.route_at(target);
      const Connection& c = doc->connections.at_index(target);
      Node& n = doc->nodes.at_index((target * 7 + 3) % doc->nodes.size());
      if (n.id == c.src_id || n.id == c.dst_id) continue;
      n.x = snap((onto[1].x + onto[2].x) / 2);
      n.y = snap((onto[1].y + onto[2].y) / 2);
      doc->touch_node(n.id);
      moved.insert(n.id);
    }
    const Geometry fresh(*doc);
    for (std::size_t i = 0; i < doc->connections.size(); ++i) {
      const Route* a = kept.route_at(i);
      const Route* b = fresh.route_at(i);
      ASSERT_EQ(a == nullptr, b == nullptr) << "round " << round << ", cable at " << i;
      if (!a) continue;
      ASSERT_EQ(*a, *b) << "round " << round << ", cable at " << i;
      const Connection& c = doc->connections.at_index(i);
      changed_elsewhere += *a != before[i] && !moved.count(c.src_id) && !moved.count(c.dst_id);
    }
  }
  EXPECT_GT(changed_elsewhere, 0u);
  set_parallel_threads(0);
}

}  // namespace
}  // namespace kolvera
