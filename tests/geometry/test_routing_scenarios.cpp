// Cable routes on small scenarios kept as data (tests/data/geometry/routes.json): the exact points and
// the invariants every route keeps. A failing scenario is drawn into an SVG next to the test program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/json.h"
#include "common/numbers.h"
#include "geometry/geometry.h"
#include "geometry/router.h"

namespace kolvera {
namespace {

// One cable of a scenario: the input given to the document, then the expected answer. src and dst
// are device ids. An empty waypoints list selects the stricter checks for automatic routes.
struct CableCase {
  std::int64_t src = 0, dst = 0;
  std::vector<Point> waypoints;
  std::optional<EndPort> src_port, dst_port;
  Route route;
  // Set for a route that is allowed to run through other devices; it skips only the obstacle
  // check.
  bool detour = false;
};

struct Scenario {
  std::string name;
  std::vector<Point> nodes;
  std::vector<CableCase> cables;
};

// Keeps the JSON kind: 40 becomes an integer Num, 40.0 a real one.
Num num(const Json& j) {
  return j.is_number_integer() ? Num(j.get<std::int64_t>()) : Num(j.get<double>());
}

// A missing key gives no port. A present one must be a pair of side name and position along that
// side, such as "bottom" and 0.25.
std::optional<EndPort> port(const Json& c, const char* key) {
  if (!c.contains(key)) return std::nullopt;
  return EndPort{c[key][0].get<std::string>(), c[key][1].get<double>()};
}

// Runs while the tests are being registered, so an unreadable file gives an empty list rather than
// a failure here. Each scenario needs name, nodes and cables, and each cable needs src, dst and
// route; the other cable keys are optional.
std::vector<Scenario> load_scenarios() {
  std::ifstream in(std::string(KOLVERA_TEST_DATA) + "/geometry/routes.json", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions off, bad or empty text yields a discarded value, which is not an object and so
  // ends in the early return.
  const Json root = Json::parse(ss.str(), nullptr, false);
  if (!root.is_object()) return {};  // reported by ScenarioFileLoads
  std::vector<Scenario> out;
  for (const auto& s : root["scenarios"]) {
    Scenario sc;
    sc.name = s["name"].get<std::string>();
    for (const auto& n : s["nodes"]) sc.nodes.push_back({num(n[0]), num(n[1])});
    for (const auto& c : s["cables"]) {
      CableCase cc;
      cc.src = c["src"].get<std::int64_t>();
      cc.dst = c["dst"].get<std::int64_t>();
      if (c.contains("waypoints"))
        for (const auto& w : c["waypoints"]) cc.waypoints.push_back({num(w[0]), num(w[1])});
      cc.src_port = port(c, "src_port");
      cc.dst_port = port(c, "dst_port");
      for (const auto& p : c["route"]) cc.route.push_back({p[0].get<double>(), p[1].get<double>()});
      cc.detour = c.value("detour", false);
      sc.cables.push_back(std::move(cc));
    }
    out.push_back(std::move(sc));
  }
  return out;
}

// Devices get the ids 1, 2, 3 and so on in list order, which is what src and dst in the data refer
// to. Cables keep their order too, so index i means the same cable in the scenario, the document
// and the geometry.
Document build(const Scenario& sc) {
  Document doc;
  for (const auto& p : sc.nodes) doc.add_node(p.x, p.y);
  for (const auto& c : sc.cables) {
    Connection& conn = doc.add_connection(c.src, c.dst);
    conn.waypoints = c.waypoints;
    conn.src_port = c.src_port;
    conn.dst_port = c.dst_port;
  }
  return doc;
}

// Also used for exact comparisons, so the expected strings must carry the trailing space left
// after each point.
std::string route_text(const Route& r) {
  std::string s;
  for (const auto& p : r) s += "(" + format_real(p.x) + ", " + format_real(p.y) + ") ";
  return s;
}
std::string route_text(const Route* r) {
  return r ? route_text(*r) : "none";
}

// Allows 1e-9 per coordinate, since the expected points are decimals read from text. The size
// check comes first because the loop indexes both routes.
bool same_route(const Route& a, const Route& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i].x - b[i].x) > 1e-9 || std::abs(a[i].y - b[i].y) > 1e-9) return false;
  return true;
}

// Draws each card in black with its obstacle box dashed around it, then the expected route in
// green and the actual one in red. Red goes on top, so green shows only where the two differ. The
// view is fixed at x -700 to 1000 and y -200 to 600.
void write_svg(const Scenario& sc, const Geometry& geo) {
  std::string name = "route-failure-";
  // The cast is needed because isalnum is undefined for negative char values, which non-ASCII
  // letters can give.
  for (char ch : sc.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
  std::ofstream out(name + ".svg");
  out << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='-700 -200 1700 800'>\n";
  for (const auto& b : geo.cards().boxes) {
    const ObstacleBox o = node_rect(b);
    out << "<rect x='" << o.x1 << "' y='" << o.y1 << "' width='" << o.x2 - o.x1 << "' height='" << o.y2 - o.y1
        << "' fill='none' stroke='#bbb' stroke-dasharray='4'/>\n";
    out << "<rect x='" << b.x << "' y='" << b.y << "' width='" << b.w << "' height='" << b.h
        << "' fill='none' stroke='black'/>\n";
  }
  auto polyline = [&](const Route& r, const char* colour) {
    out << "<polyline fill='none' stroke='" << colour << "' points='";
    for (const auto& p : r) out << p.x << "," << p.y << " ";
    out << "'/>\n";
  };
  for (std::size_t i = 0; i < sc.cables.size(); ++i) {
    polyline(sc.cables[i].route, "green");
    // A cable without a route still gets its green line.
    if (const Route* r = geo.route_at(i)) polyline(*r, "red");
  }
  out << "</svg>\n";
}

// Tests the endless lines through the four edges, not the edges' extent: for a card 220 × 60 at
// (0, 0), both (220, 30) and (220, 500) pass. The comparison is exact, with no tolerance.
bool on_edge_line(const WorldPoint& p, const CardBox& c) {
  return p.x == c.x || p.x == c.x + c.w || p.y == c.y || p.y == c.y + c.h;
}

class RoutingScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(RoutingScenario, ExactPointsAndInvariants) {
  const Scenario& sc = GetParam();
  const Document doc = build(sc);
  const Geometry geo(doc);
  for (std::size_t i = 0; i < sc.cables.size(); ++i) {
    const CableCase& cc = sc.cables[i];
    const Route* r = geo.route_at(i);
    // Fatal, because the checks below dereference r.
    ASSERT_TRUE(r) << "cable " << i;
    EXPECT_TRUE(same_route(*r, cc.route))
        << "cable " << i << ": got " << route_text(r) << " expected " << route_text(cc.route);
    const Connection& conn = doc.connections.at_index(i);
    const CardBox src = *geo.card(conn.src_id), dst = *geo.card(conn.dst_id);
    // A route through waypoints may have diagonal segments, so only its two ends are checked,
    // against the anchors worked out for this cable.
    if (!cc.waypoints.empty()) {
      const auto an = geo.end_anchors(*doc.nodes.find(conn.src_id), *doc.nodes.find(conn.dst_id), &conn);
      EXPECT_EQ(r->front(), (WorldPoint{an.start.x.value(), an.start.y.value()}));
      EXPECT_EQ(r->back(), (WorldPoint{an.end.x.value(), an.end.y.value()}));
      continue;
    }
    // An automatic route is either one straight segment or three segments with two bends.
    EXPECT_TRUE(r->size() == 2 || r->size() == 4) << "cable " << i;
    // Written as k + 1 < size because size - 1 would wrap around for an empty route.
    for (std::size_t k = 0; k + 1 < r->size(); ++k)
      EXPECT_TRUE((*r)[k].x == (*r)[k + 1].x || (*r)[k].y == (*r)[k + 1].y)
          << "segment " << k << " is diagonal";
    EXPECT_TRUE(on_edge_line(r->front(), src)) << "route does not leave on an edge line of its source card";
    EXPECT_TRUE(on_edge_line(r->back(), dst)) << "route does not end on an edge line of its destination card";
    if (cc.detour) continue;
    for (std::size_t k = 0; k + 1 < r->size(); ++k)
      for (const auto& n : doc.nodes) {
        // The cable's own devices are left out: obstacle boxes reach 15 beyond the card, so a
        // route starting on a card's edge begins inside that card's box.
        if (n.id == conn.src_id || n.id == conn.dst_id) continue;
        EXPECT_FALSE(seg_hits_node((*r)[k].x, (*r)[k].y, (*r)[k + 1].x, (*r)[k + 1].y, n))
            << "segment " << k << " runs through device " << n.id;
      }
  }
  // Asked once after all cables, so one drawing shows the whole scenario.
  if (HasFailure()) write_svg(sc, geo);
}

// GoogleTest accepts only letters, digits and underscores here and requires unique names, so two
// scenarios must not differ in punctuation alone.
std::string scenario_name(const ::testing::TestParamInfo<Scenario>& info) {
  std::string name;
  for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Data, RoutingScenario, ::testing::ValuesIn(load_scenarios()), scenario_name);

// An empty list would create no parameterized tests and so no failures; this count makes a missing
// or broken data file visible.
TEST(RoutingScenarios, ScenarioFileLoads) {
  EXPECT_GE(load_scenarios().size(), 20u);
}

TEST(Routing, WithoutACableBothAnchorsAreTheCentres) {
  Document doc;
  doc.add_node(0, 0);
  doc.add_node(200, 250);
  doc.add_connection(1, 2);
  const Geometry geo(doc);
  // The route leaves the bottom middle of the first card and enters the top middle of the second,
  // crossing halfway at y = (60 + 250) / 2 = 155.
  EXPECT_EQ(route_text(geo.ortho_points(*doc.nodes.find(1), *doc.nodes.find(2))),
            "(110.0, 60.0) (110.0, 155.0) (310.0, 155.0) (310.0, 250.0) ");
  // The stored cable takes its ends from the port cache.
  EXPECT_EQ(route_text(geo.route_at(0)), "(220.0, 60.0) (210.0, 60.0) (210.0, 250.0) (200.0, 250.0) ");
}

TEST(Routing, AnEditedCopyIsRoutedAsItIsNow) {
  Document doc;
  doc.add_node(0, 0);
  doc.add_node(600, 100);
  doc.add_connection(1, 2);
  const Geometry geo(doc);
  Connection copy = *doc.connections.find(1);
  copy.waypoints = {{Num(300), Num(300)}};
  // Passing the copy routes its waypoints, joined directly even where that is diagonal. The stored
  // cable is unaffected and keeps its four automatic points.
  EXPECT_EQ(route_text(geo.ortho_points(*doc.nodes.find(1), *doc.nodes.find(2), &copy)),
            "(220.0, 30.0) (300.0, 300.0) (600.0, 130.0) ");
  EXPECT_EQ(geo.route_at(0)->size(), 4u);
}

TEST(Routing, RoutesFollowTheDocumentRevision) {
  Document doc;
  doc.add_node(0, 0);
  doc.add_node(600, 100);
  doc.add_connection(1, 2);
  // Device 99 does not exist; the cable is stored all the same as number 2.
  doc.add_connection(1, 99);
  const Geometry geo(doc);
  EXPECT_EQ(route_text(geo.route(1)), "(220.0, 30.0) (410.0, 30.0) (410.0, 130.0) (600.0, 130.0) ");
  EXPECT_EQ(geo.route(2), nullptr);   // its destination device is missing
  EXPECT_EQ(geo.route(77), nullptr);  // no such cable

  // Its obstacle box spans x 345 to 595 and y 25 to 115, which blocks the old middle leg at x =
  // 410. The leg moves to x = 320, and the last leg at y = 130 passes below the box.
  doc.add_node(360, 40);  // a card in the way
  EXPECT_EQ(route_text(geo.route(1)), "(220.0, 30.0) (320.0, 30.0) (320.0, 130.0) (600.0, 130.0) ");

  doc.nodes.find(2)->y = Num(0);
  // Writing a field directly does not announce a change, so touch() is needed before the existing
  // geometry is asked again; add_node above needed no such call.
  doc.touch();
  // Both centres are now at y = 30, which gives a straight route even though card 3's box covers
  // that height.
  EXPECT_EQ(route_text(geo.route(1)), "(220.0, 30.0) (600.0, 30.0) ");
  EXPECT_EQ(geo.card(3)->x, 360.0);
  EXPECT_FALSE(geo.card(42));
}

// The grid has at most a few thousand cells per side: a project taller (or wider) than that many cells
// must get taller (wider) cells instead of piling its far cards into the last row (column).
TEST(Obstacles, AFarStretchedProjectSpreadsItsCardsOverTheCells) {
  struct Case {
    int columns, rows;
    double pitch_x, pitch_y;
    const char* what;
  };
  const Case cases[] = {
      {1, 6000, 300, 160, "one tall column"},
      {6000, 1, 300, 160, "one wide row"},
      {4, 4000, 300, 160, "a tall grid"},
      {1, 40000, 300, 160, "a column taller than the most cells a side may have"},
      {40000, 1, 300, 160, "a row wider than the most cells a side may have"},
      {50, 50, 300, 160, "a square grid within the cap"},
  };
  for (const Case& c : cases) {
    CardBoxes cards;
    for (int r = 0; r < c.rows; ++r)
      for (int col = 0; col < c.columns; ++col)
        cards.boxes.push_back(CardBox{static_cast<std::int64_t>(cards.boxes.size() + 1), 40 + col * c.pitch_x,
                                      40 + r * c.pitch_y, 220, 60, true, true});
    const Obstacles obstacles(cards);
    // The bound is the same for 2,500 and 40,000 cards, so the load of the fullest cell must not
    // grow with the project.
    EXPECT_LE(obstacles.max_cell_load(), 8u) << c.what;
    // The index still answers as testing every box would.
    for (int k = 0; k < 200; ++k) {
      // 7919 is prime and divides none of the card counts, so the 200 probes start at 200
      // different cards spread over the project.
      const std::size_t a = (static_cast<std::size_t>(k) * 7919) % cards.boxes.size();
      const CardBox& b = cards.boxes[a];
      // Starts range from 20 before the card to 260 right and 100 below its corner, so they fall
      // both inside and outside its obstacle box.
      const double x = b.x - 20 + k % 5 * 70, y = b.y - 20 + k % 7 * 20;
      const double ends[][4] = {{x, y, x + 900, y}, {x, y, x, y + 700}};
      for (const auto& e : ends) {
        bool plain = false;
        // The starting card is skipped here just as index a is skipped in any_hit; otherwise the
        // two answers could not be compared.
        for (std::size_t i = 0; i < cards.boxes.size() && !plain; ++i)
          plain = i != a && seg_hits_box(e[0], e[1], e[2], e[3], node_rect(cards.boxes[i]));
        EXPECT_EQ(obstacles.any_hit(e[0], e[1], e[2], e[3], a, NO_INDEX), plain) << c.what << " at " << k;
      }
    }
  }
}

// Across its direction a segment touching the box line counts as a hit; along its direction the
// ranges must truly overlap. So y = -15 hits over x -100 to 0, but not over x -100 to -15, where
// only the ends meet.
TEST(SegHitsNode, InclusiveAcrossStrictAlong) {
  Node n;  // card 220 × 60 at (0, 0): box (-15, -15, 235, 75)
  n.x = Num(0);
  n.y = Num(0);
  struct Case {
    double ax, ay, bx, by;
    bool hit;
    const char* what;
  };
  const Case cases[] = {
      {-100, -15, 0, -15, true, "horizontal on the top edge line, overlapping"},
      {-100, -15, -15, -15, false, "horizontal ending exactly at the left edge"},
      {-100, 75, 300, 75, true, "horizontal on the bottom edge line, crossing"},
      {-100, 75.0001, 300, 75.0001, false, "horizontal just below"},
      {235, -100, 235, 0, true, "vertical on the right edge line, overlapping"},
      {235, 75, 235, 200, false, "vertical starting exactly at the bottom edge"},
      {100, -100, 100, -15, false, "vertical ending exactly at the top edge"},
      {100, 30, 100, 30, true, "a point inside counts as a vertical segment"},
      {100, -15, 100, -15, false, "a point on the top edge is not strictly inside vertically"},
      {-15, 30, -15, 30, true, "a point on the left edge is inside horizontally"},
      {300, 30, 400, 30, false, "horizontal beside the box"},
      {-100, 30, 400, 500, true, "not axis-parallel: taken as horizontal at its first y"},
  };
  for (const auto& c : cases) EXPECT_EQ(seg_hits_node(c.ax, c.ay, c.bx, c.by, n), c.hit) << c.what;
  const ObstacleBox r = node_rect(n);
  EXPECT_EQ(r.x1, -15);
  EXPECT_EQ(r.y1, -15);
  EXPECT_EQ(r.x2, 235);
  EXPECT_EQ(r.y2, 75);
  // The second argument replaces the default margin of 15: 220 + 40 = 260.
  const ObstacleBox wide = node_rect(n, 40);
  EXPECT_EQ(wide.x2, 260);
}

}  // namespace
}  // namespace kolvera
