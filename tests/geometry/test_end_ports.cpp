// End ports: the pinned place of a cable end on its card outline, and its inverse for a dragged end.
#include <gtest/gtest.h>

#include <optional>

#include "common/numbers.h"
#include "geometry/end_ports.h"

namespace kolvera {
namespace {

Node card_at(Num x, Num y) {
  Node n;
  n.x = x;
  n.y = y;
  return n;
}

std::string text(const Num& n) {
  return format_num(n);
}

TEST(AbsToEdge, NearestSideWithTopBottomLeftRightTieOrder) {
  const Node n = card_at(100, 100);  // card 220 × 60: right edge 320, bottom edge 160
  struct Case {
    double x, y;
    const char* edge;
    double t;
  };
  // Distance is taken to the side itself, not to the line through it: (-1e9, 130) is 30 off the
  // line of the top side, yet goes to the left one. t is the fraction along the side, clamped to
  // 0..1, as with (155 - 100) / 220 = 0.25 and (50, 50) at 0. In the last case top, bottom and
  // left are each 30 away and top wins.
  const Case cases[] = {
      {210, 90, "top", 0.5},    {155, 125, "top", 0.25},   {210, 130, "top", 0.5},
      {105, 130, "left", 0.5},  {400, 130, "right", 0.5},  {300, 150, "bottom", 200.0 / 220},
      {50, 50, "top", 0.0},     {50, 170, "bottom", 0.0},  {320, 160, "bottom", 1.0},
      {400, 50, "top", 1.0},    {120, 130, "left", 0.5},   {300, 130, "right", 0.5},
      {-1e9, 130, "left", 0.5}, {210, 1e9, "bottom", 0.5}, {130, 130, "top", 30.0 / 220},
  };
  for (const auto& c : cases) {
    const EndPort p = abs_to_edge(c.x, c.y, n, 220, 60);
    EXPECT_EQ(p.edge, c.edge) << "(" << c.x << ", " << c.y << ")";
    EXPECT_DOUBLE_EQ(p.t, c.t) << "(" << c.x << ", " << c.y << ")";
  }
}

// A side without length has no fraction to compute, so its t is 0.5; a side with a length keeps
// its own, 7 / 10 on the card of height 0.
TEST(AbsToEdge, ZeroLengthSides) {
  const Node n = card_at(0, 0);
  EXPECT_EQ(abs_to_edge(5, 30, n, 0, 60), (EndPort{"left", 0.5}));  // left and right tie, left wins
  EXPECT_EQ(abs_to_edge(0, 0, n, 0, 60), (EndPort{"top", 0.5}));    // top side has length 0
  EXPECT_EQ(abs_to_edge(7, 3, n, 10, 0), (EndPort{"top", 0.7}));
  EXPECT_EQ(abs_to_edge(-4, -4, n, 0, 0), (EndPort{"top", 0.5}));
}

TEST(EdgeToAbs, PointsKeepTheKindOfTheirCoordinates) {
  const Node n = card_at(100, 100);
  struct Case {
    std::optional<EndPort> port;
    const char* x;  // written as the file would hold it; empty: no point
    const char* y;
  };
  // The coordinate along the side is worked out from t and is a real number even when whole, 100 +
  // 0.25 * 220 = 155.0; the one across it comes from the card's corner and size and stays whole,
  // 100 + 60 = 160. t is clamped first, so 1.7 ends at 160.0 and -0.2 at 100.0. An edge name must
  // match exactly, case included.
  const Case cases[] = {
      {EndPort{"bottom", 0.25}, "155.0", "160"},
      {EndPort{"right", 0.5}, "320", "130.0"},
      {EndPort{"left", 1.7}, "100", "160.0"},
      {EndPort{"top", -0.2}, "100.0", "100"},
      {EndPort{"top", 0.0}, "100.0", "100"},
      {EndPort{"middle", 0.5}, "", ""},
      {EndPort{"Top", 0.5}, "", ""},
      {std::nullopt, "", ""},
  };
  for (const auto& c : cases) {
    const auto p = edge_to_abs(c.port, n, 220, 60);
    const std::string what = c.port ? c.port->edge + " " + format_real(c.port->t) : "none";
    if (*c.x == '\0') {
      EXPECT_FALSE(p) << what;
      continue;
    }
    ASSERT_TRUE(p) << what;
    EXPECT_EQ(text(p->x), c.x) << what;
    EXPECT_EQ(text(p->y), c.y) << what;
  }
  // A device at real coordinates gives real corners.
  const auto r = edge_to_abs(EndPort{"right", 0.0}, card_at(Num(10.5), Num(20.0)), 220, 60);
  ASSERT_TRUE(r);
  EXPECT_EQ(text(r->x), "230.5");
  EXPECT_EQ(text(r->y), "20.0");
}

TEST(EdgeToAbs, SrcAndDstPortsOfACable) {
  Connection c;
  c.src_port = EndPort{"left", 0.5};
  const Node n = card_at(0, 0);
  EXPECT_EQ(get_abs_src_port(c, n, 220, 60), (Point{Num(0), Num(30.0)}));
  EXPECT_FALSE(get_abs_dst_port(c, n, 220, 60));
}

TEST(EndPorts, RoundTripExceptAtCorners) {
  const Node n = card_at(-40, 20);
  for (const char* edge : {"top", "bottom", "left", "right"}) {
    for (double t : {0.1, 0.25, 0.5, 0.9}) {
      const auto p = edge_to_abs(EndPort{edge, t}, n, 260, 90);
      ASSERT_TRUE(p);
      const EndPort back = abs_to_edge(p->x, p->y, n, 260, 90);
      EXPECT_EQ(back.edge, edge) << edge << " " << t;
      EXPECT_NEAR(back.t, t, 1e-12) << edge << " " << t;
    }
  }
  // (-40, 20) belongs to the left and the top side alike, and top wins the tie, so the left port
  // does not come back.
  const auto corner = edge_to_abs(EndPort{"left", 0.0}, n, 260, 90);
  EXPECT_EQ(abs_to_edge(corner->x, corner->y, n, 260, 90), (EndPort{"top", 0.0}));
}

TEST(SnapToNodeEdge, UsesTheCardSize) {
  Node n = card_at(0, 0);
  n.name = std::string(30, 'n');  // 252 wide
  EXPECT_EQ(snap_to_node_edge(n, 300, 30), (EndPort{"right", 0.5}));
  // 126 / 252 is 0.5; with the default width of 220 it would be about 0.57, so the width must
  // follow the name.
  EXPECT_EQ(snap_to_node_edge(n, 126, -5), (EndPort{"top", 0.5}));
}

}  // namespace
}  // namespace kolvera
