// Waypoint snapping and straightening.
#include <gtest/gtest.h>

#include "common/numbers.h"
#include "geometry/waypoints.h"

namespace kolvera {
namespace {

// Whole Nums print as 300 and real ones as 300.0, so comparing this text checks the number kind as
// well as the value.
std::string text(const std::vector<Point>& pts) {
  std::string s;
  for (const auto& p : pts) s += "(" + format_num(p.x) + ", " + format_num(p.y) + ") ";
  return s;
}

Point pt(Num x, Num y) {
  return Point{x, y};
}

// Devices A at (0, 0) and B at (600, 100), 220 × 60; cable 1 from A to B. Its automatic ends are at
// (220, 30.0) on A and (600, 130.0) on B.
struct TwoCards : ::testing::Test {
  Document doc;
  TwoCards() {
    doc.add_node(0, 0);
    doc.add_node(600, 100);
    doc.add_connection(1, 2);
  }
  // Gives the stored cable itself, so callers that edit it must call doc.touch() themselves.
  Connection& cable() { return *doc.connections.find(1); }
  // Replaces the waypoints but leaves ports set earlier on the cable in place. The geometry is
  // built after the edit so that it sees the new list. idx is signed so that -1 can be tried.
  std::string snap(std::vector<Point> wps, std::ptrdiff_t idx) {
    cable().waypoints = std::move(wps);
    doc.touch();
    const Geometry geo(doc);
    ortho_snap_waypoint(cable(), idx, geo);
    return text(cable().waypoints);
  }
};

// The longer distance decides the direction: a mostly horizontal segment takes the neighbour's y,
// a mostly vertical one its x. The next point is measured from the already moved position. In the
// case of the last waypoint, (400, 400) first moves to (300, 400); the end at (600, 130) is then
// 300 across and 270 down, so y becomes 130.0. Measured from x = 400 it would have counted as
// vertical.
TEST_F(TwoCards, SnapAlignsWithThePreviousThenTheNextPoint) {
  struct Case {
    std::vector<Point> wps;
    std::ptrdiff_t idx;
    const char* after;
    const char* what;
  };
  const Case cases[] = {
      {{pt(0, 0), pt(100, 5), pt(105, 200)}, 1, "(0, 0) (105, 0) (105, 200) ", "horizontal in, vertical out"},
      {{pt(0, 0), pt(100, 5), pt(300, 10)}, 1, "(0, 0) (100, 10) (300, 10) ", "horizontal out only"},
      {{pt(0, 0), pt(5, 100), pt(200, 105)}, 1, "(0, 0) (0, 105) (200, 105) ", "vertical in, horizontal out"},
      {{pt(0, 0), pt(5, 100), pt(10, 300)}, 1, "(0, 0) (10, 100) (10, 300) ", "vertical out only"},
      {{pt(0, 0), pt(50, 50), pt(500, 900)},
       1,
       "(0, 0) (500, 0) (500, 900) ",
       "tie with previous takes its y"},
      {{pt(0, 0), pt(300, 1), pt(340, 40)}, 1, "(0, 0) (300, 40) (340, 40) ", "tie with next takes its y"},
      {{pt(300, 40)}, 0, "(300, 130.0) ", "single waypoint between the two automatic ends"},
      {{pt(300, 40), pt(400, 400)}, 0, "(400, 30.0) (400, 400) ", "first waypoint against the start end"},
      {{pt(300, 40), pt(400, 400)}, 1, "(300, 40) (300, 130.0) ", "last waypoint against the end"},
      {{pt(Num(1.5), Num(2.5)), pt(100, 5), pt(Num(105.0), 200)},
       1,
       "(1.5, 2.5) (105.0, 2.5) (105.0, 200) ",
       "moved coordinates keep the kind of the neighbour's"},
  };
  for (const auto& c : cases) EXPECT_EQ(snap(c.wps, c.idx), c.after) << c.what;
}

TEST_F(TwoCards, SnapOutsideTheListChangesNothing) {
  EXPECT_EQ(snap({pt(300, 40)}, -1), "(300, 40) ");
  EXPECT_EQ(snap({pt(300, 40)}, 1), "(300, 40) ");
  EXPECT_EQ(snap({}, 0), "");
}

TEST_F(TwoCards, SnapAlignsWithTheEndPort) {
  // 0.25 of the width 220 gives x = 55.0. The waypoint is nearly below it and takes that x, then
  // the y of the far end.
  cable().src_port = EndPort{"bottom", 0.25};  // (55.0, 60)
  EXPECT_EQ(snap({pt(50, 200)}, 0), "(55.0, 130.0) ");
  cable().src_port = EndPort{"left", 0.5};  // (0, 30.0): the card's whole x
  EXPECT_EQ(snap({pt(3, 100), pt(500, 500)}, 0), "(0, 500) (500, 500) ");
}

TEST_F(TwoCards, EndPortNamingNoSideUsesTheCardCentreLikeTheRoute) {
  cable().src_port = EndPort{"middle", 0.5};
  // The x of 110.0 is the centre of card A, 220 / 2.
  EXPECT_EQ(snap({pt(100, 300)}, 0), "(110.0, 130.0) ");
  const Geometry geo(doc);
  EXPECT_EQ(geo.route(1)->front(), (WorldPoint{110, 30}));
}

TEST_F(TwoCards, MissingDeviceChangesNothing) {
  cable().waypoints = {pt(300, 40)};
  // One missing end is enough to leave the list alone, although the start could still be found.
  cable().dst_id = 99;
  doc.touch();
  const Geometry geo(doc);
  EXPECT_FALSE(ortho_snap_waypoint(cable(), 0, geo));
  EXPECT_FALSE(straighten_waypoints(cable(), geo));
  EXPECT_EQ(text(cable().waypoints), "(300, 40) ");
}

// Forward, each point aligns with the one before: (300, 30), (300, 200), (500, 200). Backward,
// each aligns with the one after, starting from the end at (600, 130): the last two points take y
// = 130 and the first keeps its place.
TEST_F(TwoCards, StraightenRunsForwardThenBackward) {
  cable().waypoints = {pt(300, 40), pt(310, 200), pt(500, 210)};
  doc.touch();
  const Geometry geo(doc);
  EXPECT_TRUE(straighten_waypoints(cable(), geo));
  EXPECT_EQ(text(cable().waypoints), "(300, 30.0) (300, 130.0) (500, 130.0) ");
}

TEST_F(TwoCards, StraightenWithoutWaypointsChangesNothing) {
  const Geometry geo(doc);
  EXPECT_FALSE(straighten_waypoints(cable(), geo));
  EXPECT_TRUE(cable().waypoints.empty());
}

// With one waypoint, the forward pass uses the start and the backward pass the end, the same two
// steps as a snap. For example, (230, 400) takes x = 220 and then y = 130.
TEST_F(TwoCards, StraighteningOneWaypointEqualsSnappingIt) {
  const Point starts[] = {pt(300, 40), pt(230, 400), pt(590, 20), pt(Num(410.5), Num(80.0)), pt(-50, 30)};
  for (const auto& p : starts) {
    const std::string snapped = snap({p}, 0);
    // snap has overwritten the list, so the starting point is put back before straightening.
    cable().waypoints = {p};
    doc.touch();
    const Geometry geo(doc);
    straighten_waypoints(cable(), geo);
    EXPECT_EQ(text(cable().waypoints), snapped);
  }
}

}  // namespace
}  // namespace kolvera
