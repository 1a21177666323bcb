// The cable: look by type, selection and highlight, caption and comment, curves, handles.
#include <gtest/gtest.h>

#include "view_fixture.h"

namespace kolvera {
namespace {

using test::ViewFixture;

// Two cards 220 × 60 at (0, 0) and (600, 100): the route (220, 30), (410, 30), (410, 130), (600, 130).
struct Cable : ViewFixture {
  // The base ViewFixture is built before these members, and they are set in the order written, so
  // doc exists first and both devices exist before the cable that joins them. Moving c above a or
  // b would read ids that are not set yet.
  std::int64_t a = doc.add_node(0, 0).id;
  std::int64_t b = doc.add_node(600, 100).id;
  std::int64_t c = doc.add_connection(a, b).id;
  // Looks the cable up on each call and dereferences the result unchecked, so it may be called
  // only while c is still in the document.
  Connection& conn() { return *doc.connections.find(c); }
};

// Parts come in the order type, connectors, label, length, joined by two blanks, and an empty part
// takes its blanks with it. Equal connectors are written once, a single known one is paired with
// "?". The length is text and not checked as a number: "abc" becomes "abcm".
TEST(CableCaption, Texts) {
  struct Case {
    const char *type, *sa, *sb, *label, *meter, *want;
  } cases[] = {
      {"Kupfer", "", "", "", "", "CU"},
      {"Kupfer", "LC", "", "", "", "CU  LC↔?"},
      {"Kupfer", "", "SC", "", "", "CU  ?↔SC"},
      {"Kupfer", "LC", "LC", "", "", "CU  LC"},
      {"Kupfer", "LC", "SC", "", "", "CU  LC↔SC"},
      {"Kupfer", "", "", "", "12.5", "CU  12.5m"},
      {"LWL Singlemode", "", "", "K1", "3", "SM  K1  3m"},
      {"LWL Multimode", "E2000", "LC", "K-7", "abc", "MM  E2000↔LC  K-7  abcm"},
      {"kupfer", "", "", "", "", "CU"},  // not a known type: looks like "Kupfer"
  };
  for (const auto& k : cases) {
    Connection conn;
    conn.cable_type = k.type, conn.stecker_a = k.sa, conn.stecker_b = k.sb;
    conn.kabel_bezeichnung = k.label, conn.meter = k.meter;
    EXPECT_EQ(cable_caption(conn), k.want);
  }
}

// Three segments give three line items, then the caption. Its x is 410 + 12 and its y the middle
// of 30 and 130. The whole list is compared, so an extra item or another order fails too.
TEST(CablePainter, PlainCable) {
  Cable f;
  const std::vector<std::string> want = {
      "line 220,30 410,30 fill=#f4a261 w=2", "line 410,30 410,130 fill=#f4a261 w=2",
      "line 410,130 600,130 fill=#f4a261 w=2",
      "text 422,80 center font=8 bold fill=#f4a261 \"CU\"",  // vertical middle segment: to its right
  };
  EXPECT_EQ(f.cable(f.c), want);
}

// The first segment is enough to show colour, width and dash. An unknown type such as "Glasfaser"
// takes the solid look of copper.
TEST(CablePainter, TypeLooks) {
  struct Case {
    const char* type;
    const char* line;
  } cases[] = {{"LWL Singlemode", "line 220,30 410,30 fill=#52b788 w=2 dash=10,4"},
               {"LWL Multimode", "line 220,30 410,30 fill=#4fc3f7 w=2 dash=4,4"},
               {"Glasfaser", "line 220,30 410,30 fill=#f4a261 w=2"}};
  for (const auto& k : cases) {
    Cable f;
    f.conn().cable_type = k.type;
    const auto items = f.cable(f.c);
    EXPECT_EQ(items[0], k.line);
  }
}

// Selecting the cable itself beats the highlight it gets from a device: with all three flags set
// the width is 3 in the selection colour, not 4. The single selection uses the target card and the
// multiple selection the source card, so both ends are covered.
TEST(CablePainter, SelectedAndHighlightedWidths) {
  struct Case {
    bool selected, touches_selected_device, in_multi;
    const char* line;
  } cases[] = {
      {false, false, false, "line 220,30 410,30 fill=#f4a261 w=2"},
      {false, true, false, "line 220,30 410,30 fill=#f4a261 w=4"},
      {false, false, true, "line 220,30 410,30 fill=#f4a261 w=4"},
      {true, false, false, "line 220,30 410,30 fill=#facc15 w=3"},
      {true, true, true, "line 220,30 410,30 fill=#facc15 w=3"},
  };
  for (const auto& k : cases) {
    Cable f;
    if (k.selected) f.st.selected_conn = f.c;
    if (k.touches_selected_device) f.st.selected_node = f.b;
    if (k.in_multi) f.st.multi_selected = {f.a};
    EXPECT_EQ(f.cable(f.c)[0], k.line) << k.selected << k.touches_selected_device << k.in_multi;
  }
  // Zoom scales the width along with the route: 220 × 3 = 660, 30 × 3 = 90, 410 × 3 = 1230 and
  // width 3 × 3 = 9.
  Cable f;
  f.st.view.zoom = 3;
  f.st.selected_conn = f.c;
  EXPECT_EQ(f.cable(f.c)[0], "line 660,90 1230,90 fill=#facc15 w=9");
}

// A wpm handle of radius 4 sits in the middle of each segment: (220 + 410) / 2 = 315 gives 311 to
// 319. The end handles have radius 8 around (220, 30) and (600, 130). The comment lies 11 below
// the caption and keeps the type's colour, while lines and caption turn to the selection colour.
TEST(CablePainter, HandlesOfTheSelectedCable) {
  Cable f;
  f.st.selected_conn = f.c;
  f.st.theme = LIGHT_THEME;
  f.conn().comment = "Prüfen";
  const std::vector<std::string> want = {
      "line 220,30 410,30 fill=#d97706 w=3",
      "line 410,30 410,130 fill=#d97706 w=3",
      "line 410,130 600,130 fill=#d97706 w=3",
      "oval 311,26 319,34 fill=#ffffff outline=#d97706 w=1.5 tag=wpm_1_0",
      "oval 406,76 414,84 fill=#ffffff outline=#d97706 w=1.5 tag=wpm_1_1",
      "oval 501,126 509,134 fill=#ffffff outline=#d97706 w=1.5 tag=wpm_1_2",
      "text 422,80 center font=8 bold fill=#d97706 \"CU\"",
      "text 422,91 center font=7 italic fill=#f4a261 \"💬 Prüfen\"",
      "oval 212,22 228,38 fill=#374151 outline=#ffffff w=2 tag=sport_1",
      "text 220,30 center font=6 fill=#ffffff \"⊕\"",
      "oval 592,122 608,138 fill=#374151 outline=#ffffff w=2 tag=dport_1",
      "text 600,130 center font=6 fill=#ffffff \"⊕\"",
  };
  EXPECT_EQ(f.cable(f.c), want);
}

TEST(CablePainter, WaypointHandlesAndPinnedEnd) {
  Cable f;
  f.st.selected_conn = f.c;
  f.conn().waypoints = {Point{Num(300), Num(300)}};
  // The middle of the right side of a 220 × 60 card is (220, 30), where the route started anyway.
  // The handle therefore stays in place and just its fill tells a pinned end from the free one at
  // the target.
  f.conn().src_port = EndPort{"right", 0.5};
  const auto items = f.cable(f.c);
  EXPECT_EQ(ViewFixture::starting(items, "oval 295,295"),
            std::vector<std::string>{"oval 295,295 305,305 fill=#facc15 outline=#ffffff w=1.5 tag=wp_1_0"});
  EXPECT_EQ(ViewFixture::starting(items, "oval 212,22"),
            std::vector<std::string>{"oval 212,22 228,38 fill=#facc15 outline=#ffffff w=2 tag=sport_1"});
  EXPECT_EQ(ViewFixture::starting(items, "oval 592,122"),
            std::vector<std::string>{"oval 592,122 608,138 fill=#374151 outline=#ffffff w=2 tag=dport_1"});
}

TEST(CablePainter, CaptionPlaces) {
  // Horizontal straight cable: caption below the middle, comment below the caption.
  ViewFixture f;
  // With both cards at height 0 the route is one segment from (220, 30) to (600, 30). Its middle
  // is 410, the caption sits 12 lower at 42 and the comment 11 below that at 53.
  const auto a = f.doc.add_node(0, 0).id, b = f.doc.add_node(600, 0).id;
  Connection& c = f.doc.add_connection(a, b);
  c.comment = "x";
  const auto id = c.id;
  auto items = f.cable(id);
  EXPECT_EQ(items[1], "text 410,42 center font=8 bold fill=#f4a261 \"CU\"");
  EXPECT_EQ(items[2], "text 410,53 center font=7 italic fill=#f4a261 \"💬 x\"");
  // A caption segment of zero length counts as horizontal.
  f.doc.connections.find(id)->waypoints = {Point{Num(220), Num(30)}};
  // The waypoint lies on the cable's start, so the caption's segment runs from (220, 30) to
  // itself. Treated as vertical, the caption would move sideways to 232,30 instead of down to
  // 220,42.
  items = f.cable(id);
  EXPECT_EQ(ViewFixture::starting(items, "text"),
            (std::vector<std::string>{"text 220,42 center font=8 bold fill=#f4a261 \"CU\"",
                                      "text 220,53 center font=7 italic fill=#f4a261 \"💬 x\""}));
  // Zoom 2: font 16, offset 40.
  f.st.view.zoom = 2;
  // The waypoint has to go first to bring the caption back to the middle: 410 × 2 = 820 and 30 × 2
  // + 40 = 100. The offset is not simply the 12 of zoom 1 doubled.
  f.doc.connections.find(id)->waypoints.clear();
  EXPECT_EQ(f.cable(id)[1], "text 820,100 center font=16 bold fill=#f4a261 \"CU\"");
}

TEST(CablePainter, CurvedMode) {
  Cable f;
  f.st.curved_routing = true;
  EXPECT_EQ(ViewFixture::kinds(f.cable(f.c)), "polyline text");  // four points: one smoothed line
  const auto items = f.cable(f.c);
  EXPECT_EQ(items[0], "polyline 220,30 410,30 410,130 600,130 fill=#f4a261 w=2 smooth=20");
  // What is drawn: 20 points for each of the two pieces after the first point, through the middle of
  // the middle segment, ending on the last point.
  const auto& curve = std::get<PolylineItem>(f.out.items()[0]);
  ASSERT_EQ(curve.path.size(), 41u);
  EXPECT_EQ(curve.path[20], (Pt{410, 80}));
  EXPECT_EQ(curve.path.back(), (Pt{600, 130}));
  // Two points stay one straight line.
  const auto d = f.doc.add_node(5, 200).id;
  const auto straight = f.doc.add_connection(f.a, d).id;
  EXPECT_EQ(ViewFixture::kinds(f.cable(straight)), "line text");
  // Three points: one smoothed line.
  f.doc.connections.find(straight)->waypoints = {Point{Num(300), Num(300)}};
  EXPECT_EQ(ViewFixture::kinds(f.cable(straight)), "polyline text");
}

// The last argument is the number of points per piece. A plain quadratic curve would pass 75,25 in
// the first case; the expected 75.01,24.99 pins the weights that smooth_points really uses.
TEST(CablePainter, SmoothedCurvePassesTheSegmentMiddles) {
  const auto dump = [](const std::vector<Pt>& pts) {
    std::string s;
    for (const auto& p : pts) s += dump_num(p.x) + "," + dump_num(p.y) + " ";
    return s;
  };
  EXPECT_EQ(dump(smooth_points({{0, 0}, {100, 0}, {100, 100}}, 2)), "0,0 75.01,24.99 100,100 ");
  EXPECT_EQ(dump(smooth_points({{0, 0}, {100, 0}, {100, 100}, {200, 100}}, 1)), "0,0 100,50 200,100 ");
  EXPECT_EQ(smooth_points({{0, 0}, {100, 0}, {100, 100}}, 20).size(), 21u);
  EXPECT_EQ(dump(smooth_points({{0, 0}, {5, 5}}, 20)), "0,0 5,5 ");
  // Closed: starts and ends in the middle of the closing segment, one more piece.
  EXPECT_EQ(dump(smooth_points({{0, 0}, {100, 0}, {100, 100}, {0, 0}}, 1)), "50,50 50,0 100,50 50,50 ");
  // Coinciding neighbours: a single straight step to the piece's end instead of `steps` points.
  EXPECT_EQ(dump(smooth_points({{0, 0}, {0, 0}, {100, 0}, {100, 100}}, 2)), "0,0 50,0 87.49,24.99 100,100 ");
}

TEST(CablePainter, LeftOutWithoutBothDevicesOrWhenBothAreDimmed) {
  Cable f;
  const auto d = f.doc.add_node(0, 300).id;
  const auto lost = f.doc.add_connection(f.a, d).id;
  f.doc.remove_node(d);
  // Puts a cable with the old id back after the device was removed, so that its target id leads to
  // no node.
  f.doc.connections.put([&] {  // a cable whose device is gone (a file may hold one)
    Connection c;
    c.id = lost;
    c.src_id = f.a;
    c.dst_id = d;
    return c;
  }());
  EXPECT_TRUE(f.cable(lost).empty());
  // The two flags dim the source and the target. One dimmed end still leaves the full cable, three
  // lines and a caption.
  EXPECT_TRUE(f.cable(f.c, {1, 1}).empty());
  EXPECT_EQ(f.cable(f.c, {1, 0}).size(), 4u);
}

}  // namespace
}  // namespace kolvera
