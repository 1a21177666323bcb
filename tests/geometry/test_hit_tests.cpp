// Hit tests: which record lies under a canvas point.
#include <gtest/gtest.h>

#include "geometry/hit_tests.h"

namespace kolvera {
namespace {

const ViewState at_one;

TEST(NodeAt, NewestFirstBordersIncluded) {
  Document doc;
  doc.add_node(0, 0);     // 220 × 60
  doc.add_node(100, 30);  // overlaps the first
  const Geometry geo(doc);
  struct Case {
    double x, y;
    std::int64_t id;  // 0: nothing
  };
  const Case cases[] = {
      {150, 40, 2},    {50, 10, 1},     {0, 0, 1},     {220, 60, 2},   {320, 90, 2},
      {320.01, 90, 0}, {320, 90.01, 0}, {-0.01, 0, 0}, {99.99, 59, 1}, {99.99, 60.01, 0},
  };
  for (const auto& c : cases) {
    const Node* n = node_at(geo, at_one, c.x, c.y);
    EXPECT_EQ(n ? n->id : 0, c.id) << "(" << c.x << ", " << c.y << ")";
  }
  // The record itself, not a copy.
  EXPECT_EQ(node_at(geo, at_one, 150, 40), doc.nodes.find(2));
}

TEST(NodeAt, CanvasPointsAreConvertedWithZoomAndPan) {
  Document doc;
  doc.add_node(100, 100);
  const Geometry geo(doc);
  const ViewState v{2.0, -50, 20};  // world (100, 100) is canvas (150, 220); the card ends at (590, 340)
  EXPECT_NE(node_at(geo, v, 150, 220), nullptr);
  EXPECT_NE(node_at(geo, v, 590, 340), nullptr);
  EXPECT_EQ(node_at(geo, v, 590.5, 340), nullptr);
  EXPECT_EQ(node_at(geo, v, 149.5, 300), nullptr);
}

// Devices A at (0, 0) and B at (600, 100); cable 1 A→B routes (220, 30) (410, 30) (410, 130) (600, 130).
struct Cables : ::testing::Test {
  Document doc;
  Cables() {
    doc.add_node(0, 0);
    doc.add_node(600, 100);
    doc.add_connection(1, 2);
  }
  std::int64_t found(const ViewState& v, double x, double y) {
    const Geometry geo(doc);
    const Connection* c = conn_at(geo, v, x, y);
    return c ? c->id : 0;
  }
};

TEST_F(Cables, ToleranceIsStrictAndInWorldUnits) {
  struct Case {
    ViewState view;
    double x, y;
    std::int64_t id;
    const char* what;
  };
  const ViewState z2{2.0, 0, 0}, half{0.5, 0, 0};
  const Case cases[] = {
      {at_one, 300, 30, 1, "on the first segment"},
      {at_one, 300, 38, 0, "exactly 8 away"},
      {at_one, 300, 37.99, 1, "7.99 away"},
      {at_one, 418, 80, 0, "exactly 8 beside the middle leg"},
      {at_one, 417.99, 80, 1, "just inside beside the middle leg"},
      {at_one, 605, 134, 1, "beyond the end: measured to the end point (6.4 away)"},
      {at_one, 606, 136, 0, "beyond the end: 8.49 from the end point"},
      {at_one, 212, 30, 0, "8 before the start"},
      {z2, 600, 75, 1, "zoom 2: 15 pixels beside is 7.5 world units"},
      {half, 150, 20, 0, "zoom 0.5: 5 pixels beside is 10 world units"},
      {half, 150, 18.9, 1, "zoom 0.5: 3.9 pixels beside is 7.8 world units"},
  };
  for (const auto& c : cases) EXPECT_EQ(found(c.view, c.x, c.y), c.id) << c.what;
}

TEST_F(Cables, FirstInInsertionOrderWinsOverTheNearest) {
  // A second cable between two other devices, bent through (300, 35), 5 below the first cable.
  doc.add_node(0, 300);
  doc.add_node(600, 300);
  Connection& second = doc.add_connection(3, 4);
  second.waypoints = {{Num(300), Num(35)}};
  // The point is 1 from the second cable and 6 from the first: the older one is found.
  EXPECT_EQ(found(at_one, 300, 36), 1);
  EXPECT_EQ(found(at_one, 300, 42), 2);
}

TEST_F(Cables, MissingDeviceIsNeverFound) {
  doc.connections.find(1)->dst_id = 99;
  doc.touch();
  EXPECT_EQ(found(at_one, 220, 30), 0);
  EXPECT_EQ(found(at_one, 110, 30), 0);
}

TEST_F(Cables, RouteOfEqualPointsIsNeverFound) {
  doc.add_connection(1, 1);  // both ends at the same place on A's bottom side
  const Geometry geo(doc);
  const auto an = geo.end_anchors(*doc.nodes.find(1), *doc.nodes.find(1), doc.connections.find(2));
  doc.connections.find(2)->waypoints = {an.start};
  doc.touch();
  EXPECT_EQ(found(at_one, an.start.x.value(), an.start.y.value()), 0);
}

TEST_F(Cables, UsesTheRouteAsRoutedNow) {
  // A card placed in the way moves the middle leg: the old leg is no longer found.
  doc.add_node(360, 40);
  EXPECT_EQ(found(at_one, 410, 80), 0);
  EXPECT_EQ(found(at_one, 320, 80), 1);
}

TEST(TbAt, EstimatedBoxFromTheText) {
  struct Case {
    const char* text;
    double zoom;
    double w, h;
  };
  const Case cases[] = {
      {"", 1.0, 80, 30},
      {"12345678901234567890", 1.0, 140, 30},
      {"12345678901234567890", 0.5, 20 * 8 * 0.62 / 0.5 + 16, 40},
      {"a\nb\nc", 1.0, 80, 58},
      {"a\nb\nc\n", 1.0, 80, 58},
      {"a\r\nb\u2028c", 1.0, 80, 58},
      {"x", 0.15, 80, 12 / 0.15 + 16},
      {"😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", 1.0, 140, 30},
      {"kurz\nlängere Zeile mit Text", 2.0, 22 * 20 * 0.62 / 2.0 + 16, 2 * 24 / 2.0 + 16},
  };
  for (const auto& c : cases) {
    TextBox tb;
    tb.text = c.text;
    const NoteHitSize s = tb_hit_size(tb, c.zoom);
    EXPECT_DOUBLE_EQ(s.w, c.w) << c.text << " at " << c.zoom;
    EXPECT_DOUBLE_EQ(s.h, c.h) << c.text << " at " << c.zoom;
  }
  EXPECT_EQ(tb_font_size(0.15), 8);
  EXPECT_EQ(tb_font_size(1.25), 12);
  EXPECT_EQ(tb_font_size(3.0), 30);
}

TEST(TbAt, NewestFirstBordersIncluded) {
  Document doc;
  doc.add_textbox(0, 0, "");  // 80 × 30
  doc.add_textbox(50, 20, "");
  EXPECT_EQ(tb_at(doc, at_one, 60, 25)->id, 2);
  EXPECT_EQ(tb_at(doc, at_one, 10, 10)->id, 1);
  EXPECT_EQ(tb_at(doc, at_one, 130, 50)->id, 2);
  EXPECT_EQ(tb_at(doc, at_one, 130.01, 50), nullptr);
  // At zoom 0.5 the font stays at 8 points: the empty note is 80 × 40 world units.
  const ViewState half{0.5, 10, 10};
  EXPECT_EQ(tb_at(doc, half, 50, 15)->id, 1);  // world (80, 10)
  EXPECT_EQ(tb_at(doc, half, 50.01, 15), nullptr);
  EXPECT_EQ(tb_at(doc, half, 30, 30)->id, 1);  // world (40, 40): the bottom border
  EXPECT_EQ(tb_at(doc, half, 30, 30.01), nullptr);
}

TEST(CimgAt, WholePixelBoxNewestFirst) {
  Document doc;
  CanvasImage& small = doc.add_canvas_image(0, 0, "");
  small.width = Num(5);
  small.height = Num(5);
  EXPECT_NE(cimg_at(doc, at_one, 5, 5), nullptr);
  EXPECT_EQ(cimg_at(doc, at_one, 6, 5), nullptr);  // drawn 10 × 10, found within 5 × 5

  CanvasImage& wide = doc.add_canvas_image(100, 0, "");
  wide.width = Num(201);
  const ViewState v{1.5, 10, 0};  // x1 = 160; int(301.5) = 301 pixels
  EXPECT_EQ(cimg_at(doc, v, 461, 100), doc.canvas_images.find(2));
  EXPECT_EQ(cimg_at(doc, v, 461.4, 100), nullptr);
  EXPECT_EQ(cimg_at(doc, v, 160, 225), doc.canvas_images.find(2));

  doc.add_canvas_image(0, 0, "");  // 200 × 150 over the small one
  EXPECT_EQ(cimg_at(doc, at_one, 2, 2)->id, 3);
}

TEST(ZoneAt, NewestFirstBordersIncluded) {
  Document doc;
  Zone& small = doc.add_zone(100, 100);
  small.w = Num(80);
  small.h = Num(60);
  doc.add_zone(0, 0);  // 240 × 180 covers the small one
  EXPECT_EQ(zone_at(doc, at_one, 120, 120)->id, 2);
  EXPECT_EQ(zone_at(doc, at_one, 240, 180)->id, 2);
  EXPECT_EQ(zone_at(doc, at_one, 240.01, 170), nullptr);
  const ViewState v{3.0, -300, -300};  // world (100, 100) at canvas (0, 0)
  EXPECT_EQ(zone_at(doc, v, 0, 0)->id, 2);
  EXPECT_EQ(zone_at(doc, v, 420, 240)->id, 2);
  EXPECT_EQ(zone_at(doc, v, 421, 240), nullptr);
}

}  // namespace
}  // namespace kolvera
