/*
 * Checks the view arithmetic by building a small Document, laying a Geometry over it and comparing
 * the returned zoom and pan with values worked out by hand. A world point lands on screen at pan +
 * world · zoom, and the 1200 × 700 viewport has its middle at (600, 350). Commands with nothing to
 * show return an empty result, so a result is asserted before its fields are read.
 */
#include <gtest/gtest.h>

#include "editing/view_commands.h"

using namespace kolvera;

TEST(ViewCommands, CentreAndFitOneDevice) {
  Document d;
  d.add_node(Num(100), Num(100), "A");
  Geometry g(d);
  auto c = center_view(d, g, ViewState{}, 1200, 700);
  ASSERT_TRUE(c);
  // The 220 × 60 card has its centre at (210, 130): 600 - 210 = 390 and 350 - 130 = 220. At zoom 3
  // below, 600 - 630 = -30 and 350 - 390 = -40.
  EXPECT_DOUBLE_EQ(c->pan_x, 390);
  EXPECT_DOUBLE_EQ(c->pan_y, 220);
  auto f = fit_view(d, g, 1200, 700);
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->zoom, 3.0);
  EXPECT_EQ(zoom_percent_text(f->zoom), "300%");
  EXPECT_DOUBLE_EQ(f->pan_x, -30);
  EXPECT_DOUBLE_EQ(f->pan_y, -40);
}

TEST(ViewCommands, FitBoxFromCards) {
  Document d;
  d.add_node(Num(40), Num(40), "A");
  d.add_node(Num(1540), Num(500), "B");  // card 220 × 60: box up to (1760, 560)
  Geometry g(d);
  auto f = fit_view(d, g, 1200, 700);
  ASSERT_TRUE(f);
  // The box is 1760 - 40 = 1720 wide, and 1200 less 60 on each side leaves 1080. The zoom of
  // 0.6279 shows as 62%, so the text cuts the fraction off.
  EXPECT_NEAR(f->zoom, 1080.0 / 1720.0, 1e-12);
  EXPECT_EQ(zoom_percent_text(f->zoom), "62%");
  EXPECT_NEAR(f->pan_x, 34.88, 0.01);
  EXPECT_NEAR(f->pan_y, 161.62, 0.01);
}

TEST(ViewCommands, NothingToCentreWithoutDevicesAndNotes) {
  Document d;
  d.add_zone(Num(0), Num(0));
  d.add_canvas_image(Num(0), Num(0), "x");
  Geometry g(d);
  EXPECT_FALSE(center_view(d, g, ViewState{}, 1200, 700));
  EXPECT_FALSE(fit_view(d, g, 1200, 700));
}

TEST(ViewCommands, ALoneNoteIsFittedAtTheLargestZoomAroundItsCorner) {
  Document d;
  d.add_textbox(Num(10), Num(20));
  Geometry g(d);
  auto f = fit_view(d, g, 0, 0);  // a size of 0 counts as 1200 × 700
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->zoom, 3.0);
  EXPECT_DOUBLE_EQ(f->pan_x + 10 * 3.0, 600);
  EXPECT_DOUBLE_EQ(f->pan_y + 20 * 3.0, 350);
}

TEST(ViewCommands, ZoomKeepsThePointAndItsBounds) {
  ViewState v{1.0, 13, -7};
  ViewState z = zoom_at(v, 300, 200, ZOOM_WHEEL_IN);
  EXPECT_NEAR(wx(z, 300), wx(v, 300), 1e-9);
  EXPECT_NEAR(wy(z, 200), wy(v, 200), 1e-9);
  for (int i = 0; i < 40; ++i) z = zoom_at(z, 300, 200, ZOOM_WHEEL_IN);
  EXPECT_DOUBLE_EQ(z.zoom, ZOOM_MAX);
  // A step at the limit must leave the pan alone too, or the view would drift while the zoom
  // stands still.
  ViewState again = zoom_at(z, 300, 200, ZOOM_WHEEL_IN);
  EXPECT_DOUBLE_EQ(again.pan_x, z.pan_x);
  for (int i = 0; i < 80; ++i) z = zoom_at(z, 300, 200, ZOOM_WHEEL_OUT);
  EXPECT_DOUBLE_EQ(z.zoom, ZOOM_MIN);
  EXPECT_EQ(zoom_percent_text(zoom_at(ViewState{}, 0, 0, 1.1).zoom), "110%");
  ViewState in_out = zoom_at(zoom_at(ViewState{}, 600, 350, ZOOM_BUTTON_IN), 600, 350, ZOOM_BUTTON_OUT);
  EXPECT_EQ(zoom_percent_text(in_out.zoom), "99%");
}

TEST(ViewCommands, SearchJumpWalksTheHitsInModelOrder) {
  Document d;
  d.add_node(Num(0), Num(0), "Switch 1");
  d.add_node(Num(400), Num(0), "Router");
  Node& third = d.add_node(Num(800), Num(0), "Server");
  third.raum = "sw-raum";
  Geometry g(d);
  std::int64_t idx = 0;
  std::vector<std::string> labels;
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 3; ++i) {
    // The query is trimmed and ignores case; it matches the name of node 1 and the room of node 3.
    // Feeding next_idx back makes the third call wrap to the first hit.
    auto j = search_jump(d, g, ViewState{}, "  SW ", idx, 1200, 700);
    ASSERT_TRUE(j);
    labels.push_back(j->label);
    ids.push_back(j->node_id);
    idx = j->next_idx;
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"1/2 Treffer", "2/2 Treffer", "1/2 Treffer"}));
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3, 1}));
  EXPECT_FALSE(search_jump(d, g, ViewState{}, "xyz", 0, 1200, 700));
  EXPECT_FALSE(search_jump(d, g, ViewState{}, "   ", 0, 1200, 700));
  // The jump centres the card at the current zoom.
  auto j = search_jump(d, g, ViewState{2.0, 0, 0}, "router", 0, 1200, 700);
  ASSERT_TRUE(j);
  EXPECT_DOUBLE_EQ(j->view.pan_x, 600 - (400 + 110) * 2.0);
  EXPECT_DOUBLE_EQ(j->view.pan_y, 350 - 30 * 2.0);
}
