// The overview map: transform, content, visible-area frame, the pan a press gives, placement.
#include <gtest/gtest.h>

#include <QPainter>

#include "view/minimap_widget.h"
#include "view_fixture.h"

namespace kolvera {
namespace {

using test::ViewFixture;

std::vector<std::string> dump_lines(const DisplayList& l) {
  return l.dump_lines();
}

TEST(Minimap, TransformOfOneCard) {
  ViewFixture f;
  f.doc.add_node(0, 0);  // 220 × 60
  const auto t = minimap_transform(f.doc, f.geo);
  ASSERT_TRUE(t);
  EXPECT_DOUBLE_EQ(t->sc, 166.0 / 220.0);
  EXPECT_DOUBLE_EQ(t->mx(0), 8);
  EXPECT_DOUBLE_EQ(t->my(0), 8);
  const MinimapFrame m = build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600);
  EXPECT_EQ(dump_lines(*m.content),
            std::vector<std::string>{"rect 8,8 174,53.27 fill=#1e3a5f outline=#4fa3f7 w=1"});
  EXPECT_EQ(m.content->background.text(), "#0a1020");
  const std::vector<std::string> overlay = {"rect 8,8 611.64,460.73 fill=none outline=#facc15 w=1 dash=3,2",
                                            "text 4,4 nw font=7 fill=#374151 \"Übersicht\""};
  EXPECT_EQ(dump_lines(m.overlay), overlay);
}

TEST(Minimap, PressCentresTheWorldPointUnderIt) {
  ViewFixture f;
  f.doc.add_node(0, 0);
  const auto v = minimap_click(f.doc, f.geo, ViewState{1.0, 0, 0}, 50, 30, 800, 600);
  ASSERT_TRUE(v);
  EXPECT_NEAR(v->pan_x, 344.3373, 1e-3);
  EXPECT_NEAR(v->pan_y, 270.8434, 1e-3);
  EXPECT_EQ(v->zoom, 1.0);
  // The world point now lies at the canvas centre.
  const auto t = *minimap_transform(f.doc, f.geo);
  EXPECT_NEAR(cx(*v, t.world_x(50)), 400, 1e-9);
  EXPECT_NEAR(cy(*v, t.world_y(30)), 300, 1e-9);
  // A canvas reported as 0 × 0 counts as 1 × 1; the zoom stays.
  const auto w = minimap_pan(t, 8, 8, 0, 0, ViewState{2.0, 5, 5});
  EXPECT_DOUBLE_EQ(w.pan_x, 0.5);
  EXPECT_DOUBLE_EQ(w.zoom, 2.0);
}

TEST(Minimap, EmptyProject) {
  ViewFixture f;
  f.doc.add_textbox(0, 0, "only notes");  // notes, pictures and cables do not count
  EXPECT_FALSE(minimap_transform(f.doc, f.geo));
  EXPECT_FALSE(minimap_click(f.doc, f.geo, ViewState{}, 50, 30, 800, 600));
  const MinimapFrame m = build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600);
  EXPECT_EQ(m.content->size(), 0u);
  EXPECT_EQ(dump_lines(m.overlay),
            std::vector<std::string>{"text 91,56 center font=8 fill=#374151 \"(leer)\""});
}

TEST(Minimap, ContentInOrderWithItsColours) {
  ViewFixture f;
  Zone& z = f.doc.add_zone(-1000, -1000);
  z.w = Num(4000), z.h = Num(4000), z.color = "#f59e0b";
  const auto a = f.doc.add_node(0, 0).id;
  const auto b = f.doc.add_node(1000, 0).id;
  f.doc.nodes.find(b)->border_color = "#e94560";
  f.doc.add_connection(a, b).cable_type = "LWL Singlemode";
  f.doc.add_connection(a, 99);  // its destination is gone
  f.st.selected_node = b;
  f.st.theme = LIGHT_THEME;
  const MinimapFrame m = build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600);
  const std::vector<std::string> want = {
      "rect 8,8 104,104 fill=none outline=#f59e0b w=1",  // sc = 96 / 4000
      "line 34.64,32.72 58.64,32.72 fill=#52b788 w=1",
      "rect 32,32 37.28,34 fill=#eff6ff outline=#2563eb w=1",  // 1.44 high: kept at 2
      "rect 56,32 61.28,34 fill=#1d4ed8 outline=#e94560 w=1",  // the selected device
  };
  EXPECT_EQ(dump_lines(*m.content), want);
}

TEST(Minimap, ContentIsSharedUntilTheModelChanges) {
  ViewFixture f;
  f.doc.add_node(0, 0);
  const MinimapFrame a = build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600);
  f.st.view.pan_x = 100;  // only the frame moves
  const MinimapFrame b = build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600);
  EXPECT_EQ(a.content, b.content);
  EXPECT_EQ(a.generation, b.generation);
  f.doc.nodes.begin()->x = Num(50);
  f.doc.touch();
  const MinimapFrame c = build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600);
  EXPECT_NE(c.generation, b.generation);
  f.st.selected_node = 1;
  EXPECT_NE(build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600).generation, c.generation);
}

// The first frame of a loaded project may leave the map blank; the next one shows it as a fresh
// cache would, and a map that is already there never waits.
TEST(Minimap, WaitsOnlyForAWholeRepaintAndThenCatchesUp) {
  ViewFixture f;
  f.doc.add_node(0, 0);
  f.doc.add_node(400, 200);
  f.doc.add_connection(1, 2);
  const MinimapOptions may_wait{.may_wait = true};
  const MinimapFrame waited = build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600, may_wait);
  EXPECT_TRUE(waited.behind);
  EXPECT_EQ(waited.content->size(), 0u);
  EXPECT_EQ(waited.content->background.text(), "#0a1020");
  const MinimapFrame caught = build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600);
  EXPECT_FALSE(caught.behind);
  EXPECT_NE(caught.generation, waited.generation);
  test::ViewFixture fresh;
  fresh.doc = f.doc;
  const MinimapFrame want = build_minimap(fresh.doc, fresh.geo, fresh.st, fresh.caches, 800, 600);
  EXPECT_EQ(dump_lines(*caught.content), dump_lines(*want.content));
  EXPECT_EQ(dump_lines(caught.overlay), dump_lines(want.overlay));

  f.doc.nodes.begin()->x = Num(50);
  f.doc.touch();
  const MinimapFrame patched = build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600, may_wait);
  EXPECT_FALSE(patched.behind);
  EXPECT_GT(patched.content->size(), 0u);
}

TEST(Minimap, Placement) {
  const MinimapPlacement shown = place_minimap(1000, 700, true);
  EXPECT_TRUE(shown.placed && shown.map_shown);
  EXPECT_EQ(std::tie(shown.map_x, shown.map_y, shown.button_x, shown.button_y),
            std::make_tuple(812, 582, 812, 564));
  const MinimapPlacement hidden = place_minimap(1000, 700, false);
  EXPECT_TRUE(hidden.placed);
  EXPECT_FALSE(hidden.map_shown);
  EXPECT_EQ(std::tie(hidden.button_x, hidden.button_y), std::make_tuple(970, 564));
  EXPECT_FALSE(place_minimap(9, 700, true).placed);
  EXPECT_STREQ(minimap_toggle_text(true), "⊟");
  EXPECT_STREQ(minimap_toggle_text(false), "⊞");
}

}  // namespace
}  // namespace kolvera

namespace kolvera {
namespace {

// After moves of single devices the map's transform is found from the extent it was built with, unless
// a device at an edge moved: the content must be that of a map built anew, inward and outward, at
// every edge, with a device sharing an edge, and with a zone beyond the devices.
TEST(Minimap, TransformAfterMovesEqualsOneBuiltAnew) {
  ViewFixture f;
  for (int i = 0; i < 40; ++i) f.doc.add_node((i % 8) * 300, (i / 8) * 200);
  f.doc.add_node(0, 500);  // shares the left edge
  f.doc.add_zone(Num(-300), Num(-200));
  f.doc.touch();
  struct Step {
    int node;  // position
    double dx, dy;
  } steps[] = {{20, 100, 40},  {20, 5000, 0}, {20, -9000, 0}, {20, 4000, 7000},
               {20, 0, -9000}, {0, 300, 0},   {40, 50, 0},    {7, 400, 0},
               {7, -300, 0},   {39, 0, 900},  {39, 0, -2000}, {12, -20, -30}};
  build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600);
  for (const Step& s : steps) {
    Node& n = f.doc.nodes.at_index(static_cast<std::size_t>(s.node));
    n.x = Num(n.x.value() + s.dx);
    n.y = Num(n.y.value() + s.dy);
    f.doc.touch_node(n.id);
    const MinimapFrame m = build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600);
    ViewCaches fresh;
    const MinimapFrame want = build_minimap(f.doc, f.geo, f.st, fresh, 800, 600);
    ASSERT_EQ(dump_lines(*m.content), dump_lines(*want.content)) << "after moving device " << s.node;
    EXPECT_EQ(dump_lines(m.overlay), dump_lines(want.overlay)) << "after moving device " << s.node;
  }
}

// A move of a few devices repaints only part of the map; the picture must be what a full repaint gives.
TEST(Minimap, PartialRepaintAfterMovesEqualsAFullOne) {
  ViewFixture f;
  // More items than the replay draws alone: the map is painted in bands, which must see where the
  // patched cards went.
  for (int i = 0; i < 600; ++i) f.doc.add_node((i % 30) * 300, (i / 30) * 200);
  for (int i = 1; i < 600; ++i) f.doc.add_connection(i, i + 1);
  MinimapPainter partial;
  QImage img(MM_W, MM_H, QImage::Format_ARGB32_Premultiplied);
  auto paint = [&](MinimapPainter& p, const MinimapFrame& m) {
    QPainter qp(&img);
    p.paint(qp, m);
  };
  paint(partial, build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600));
  struct Step {
    int node;
    int dx, dy;
    bool select;
  };
  // Inner devices only (far, across the map's bands), so the map's extent and transform stay; then one
  // at the edge, which changes them.
  for (const Step& s : {Step{310, 600, 1500, false}, Step{320, -900, 0, true}, Step{275, 0, -1800, false},
                        Step{1, -400, -300, false}}) {
    Node& n = f.doc.nodes.at_index(static_cast<std::size_t>(s.node));
    n.x = Num(n.x.value() + s.dx);
    n.y = Num(n.y.value() + s.dy);
    f.doc.touch_node(n.id);
    if (s.select) f.st.selected_node = n.id;
    const MinimapFrame m = build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600);
    paint(partial, m);
    const QImage got = img.copy();
    MinimapPainter full;
    paint(full, m);
    EXPECT_EQ(got, img) << "after moving device " << s.node;
    ViewCaches fresh;
    MinimapPainter anew;
    paint(anew, build_minimap(f.doc, f.geo, f.st, fresh, 800, 600));
    EXPECT_EQ(got, img) << "after moving device " << s.node << ", against a map built anew";
  }
  // A zone is no device: the map is drawn anew.
  Zone& z = f.doc.add_zone(Num(300), Num(200));
  paint(partial, build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600));
  z.x = Num(600);
  f.doc.touch_annotation();
  const MinimapFrame m = build_minimap(f.doc, f.geo, f.st, f.caches, 800, 600);
  paint(partial, m);
  const QImage got = img.copy();
  MinimapPainter full;
  paint(full, m);
  EXPECT_EQ(got, img) << "after moving a zone";
}

}  // namespace
}  // namespace kolvera
