// The full redraw: grid, search filter and dimming, layer order, overlays, and leaving out what cannot
// be seen without changing the picture.
#include <gtest/gtest.h>

#include <QImage>

#include "view/replay.h"
#include "view_fixture.h"

namespace kolvera {
namespace {

using test::ViewFixture;

// Builds one frame and returns its drawing commands as text, one string per item. touch() comes
// first because the tests change devices through the references that add_node returns, and the
// caches need telling of such direct edits. With cull left at true, items outside the canvas are
// missing from the result.
std::vector<std::string> frame_lines(ViewFixture& f, CanvasSize size = {1600, 900}, bool cull = true) {
  f.doc.touch();
  const Frame fr = build_frame(f.doc, f.geo, f.st, f.caches, size, cull);
  return fr.canvas.dump_lines();
}

// The pan shifts the grid by its remainder modulo the step, 20 pixels at zoom 1: -5 mod 20 = 15
// gives the columns 15, 35 and 55, and 47 mod 20 = 7 gives the rows 7 and 27. The next ones, 75
// and 47, lie past the 60 × 45 canvas.
TEST(Grid, LinesForPanAndZoom) {
  ViewFixture f;
  f.st.view = {1.0, -5.0, 47.0};
  PaintContext c = f.context();
  draw_grid(c, 60, 45);
  const std::vector<std::string> want = {
      "line 15,0 15,45 fill=#1a2236 w=1", "line 35,0 35,45 fill=#1a2236 w=1",
      "line 55,0 55,45 fill=#1a2236 w=1", "line 0,7 60,7 fill=#1a2236 w=1",
      "line 0,27 60,27 fill=#1a2236 w=1",
  };
  EXPECT_EQ(f.lines(), want);
  EXPECT_EQ(f.out.background.text(), "#111827");
}

// The step is 20 × zoom pixels. At 0.4 it is exactly 8 and still drawn: 40 / 8 = 5 columns and 24
// / 8 = 3 rows, as the lines at 40 and 24 themselves fall outside. At 0.39 it is 7.8 and nothing
// is drawn.
TEST(Grid, StepOfEightIsTheSmallestDrawn) {
  struct Case {
    double zoom;
    std::size_t lines;
  } cases[] = {{0.4, 5 + 3}, {0.39, 0}, {0.15, 0}};
  for (const auto& k : cases) {
    ViewFixture f;
    f.st.view.zoom = k.zoom;
    PaintContext c = f.context();
    draw_grid(c, 40, 24);
    EXPECT_EQ(f.out.size(), k.lines) << k.zoom;
  }
}

TEST(Grid, NegativePanTakesTheFloorModulo) {
  ViewFixture f;
  // A remainder that keeps the sign, as std::fmod gives, would start the columns at -10 and the
  // rows at -1, outside the canvas. The floor form puts the first row at 30 - 1 = 29, the last one
  // that a height of 30 shows.
  f.st.view = {1.5, -100.0, -1.0};
  PaintContext c = f.context();
  draw_grid(c, 30, 30);
  const auto lines = f.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "line 20,0 20,30 fill=#1a2236 w=1");  // -100 mod 30 = 20
  EXPECT_EQ(ViewFixture::starting(lines, "line 0,29"),
            std::vector<std::string>{"line 0,29 30,29 fill=#1a2236 w=1"});
}

// The label counts devices, not occurrences: "r" gives 2 for Kamera Hof and Router, although
// Router holds the letter twice. Name, haus and ip are all searched, blanks around the text are
// dropped, and a text of blanks alone means no search and no label, unlike a search without hits.
TEST(Search, FilterAndHitLabel) {
  ViewFixture f;
  Node& a = f.doc.add_node(0, 0, "Kamera Hof");
  a.ip = "10.0.0.1";
  f.doc.add_node(400, 0, "switch").haus = "Haus Süd";
  f.doc.add_node(800, 0, "Router");
  f.doc.add_node(1200, 0, "ΟΔΟΣ Σ1");
  struct Case {
    const char* text;
    const char* label;
  } cases[] = {{"", ""},
               {"   \t", ""},
               {"KAMERA", "1 Treffer"},
               {" süd ", "1 Treffer"},
               {"10.0", "1 Treffer"},
               {"nichts", "0 Treffer"},
               {"r", "2 Treffer"},
               {"οδος", "1 Treffer"},  // the final sigma of the capital name
               {"ΟΔΟΣ", "1 Treffer"},
               {"σ1", "1 Treffer"}};
  for (const auto& c : cases) {
    f.st.filter_text = c.text;
    f.doc.touch();
    EXPECT_EQ(build_frame(f.doc, f.geo, f.st, f.caches, {1600, 900}).search_info, c.label) << c.text;
  }
}

// The search field lowers the texts when it gets the focus, also while a search is on; edits between
// that and the next frame are caught up on either side.
TEST(Search, PreparedOnFocusFollowsEdits) {
  ViewFixture f;
  f.doc.add_node(0, 0, "Kamera Hof");
  f.doc.add_node(400, 0, "Router");
  // Calls build_frame directly: frame_lines would touch the whole document first and hide a change
  // that touch_node alone failed to pass on.
  const auto label = [&] { return build_frame(f.doc, f.geo, f.st, f.caches, {1600, 900}).search_info; };
  const auto rename = [&](std::size_t i, const char* name) {
    Node& n = f.doc.nodes.at_index(i);
    n.name = name;
    f.doc.touch_node(n.id);
  };
  prepare_search(f.doc, f.caches);
  // Comes after the texts were lowered and before any frame, so the frame itself has to replace
  // the prepared "Kamera Hof" with the new name to find its one hit.
  rename(0, "KÜCHE");
  f.st.filter_text = "küche";
  EXPECT_EQ(label(), "1 Treffer");
  rename(1, "Küche 2");
  prepare_search(f.doc, f.caches);  // the focus comes back while the search is on
  EXPECT_EQ(label(), "2 Treffer");
  // Takes a hit away rather than adding one: a verdict kept from the frame before would still
  // count 2.
  rename(0, "Hof");
  prepare_search(f.doc, f.caches);
  EXPECT_EQ(label(), "1 Treffer");
}

TEST(Search, DimsTheDevicesThatDoNotMatchAndTheirCables) {
  ViewFixture f;
  const auto a = f.doc.add_node(0, 0, "Alpha").id;
  const auto b = f.doc.add_node(400, 0, "Beta").id;
  const auto c = f.doc.add_node(800, 0, "Gamma").id;
  f.doc.add_connection(a, b).kabel_bezeichnung = "AB";
  f.doc.add_connection(b, c).kabel_bezeichnung = "BC";
  f.doc.add_zone(0, 200);
  f.st.filter_text = "ALPHA";
  const auto items = frame_lines(f);
  // at(0) throws when no card starts at that place, so a missing card fails the test instead of
  // passing unnoticed. The matching card keeps its colours, the other gets the dimmed pair.
  EXPECT_NE(ViewFixture::starting(items, "rrect 0,0").at(0).find("fill=#1e3a5f outline=#4fa3f7"),
            std::string::npos);
  EXPECT_NE(ViewFixture::starting(items, "rrect 400,0").at(0).find("fill=#182030 outline=#2a3a4a"),
            std::string::npos);
  // A cable is recognised by its caption in the dump. The search text includes the quotation
  // marks, so only a text item with exactly this content counts.
  bool ab = false, bc = false;
  for (const auto& s : items)
    ab |= s.find("\"CU  AB\"") != std::string::npos, bc |= s.find("\"CU  BC\"") != std::string::npos;
  EXPECT_TRUE(ab);                                                   // one end matches: drawn in full
  EXPECT_FALSE(bc);                                                  // both ends dimmed: left out
  EXPECT_FALSE(ViewFixture::starting(items, "rect 0,200").empty());  // zones stay
}

// The objects are added in nearly the reverse of the expected order, cards first and the zone
// last, so the order must come from the layers and not from the time of adding.
TEST(Frame, LayersInFixedOrder) {
  ViewFixture f;
  const auto a = f.doc.add_node(0, 0).id;
  const auto b = f.doc.add_node(400, 200).id;
  f.doc.add_connection(a, b);
  f.doc.add_textbox(0, 300, "Notiz");
  f.doc.add_canvas_image(500, 300, test::png_b64(20, 20));
  f.doc.add_zone(-50, -50);
  f.st.view.zoom = 0.3;  // no grid
  const auto items = frame_lines(f);
  // The adjacent literals form one string, so each needs the blank at its end; only the last has
  // none.
  EXPECT_EQ(ViewFixture::kinds(items),
            "rect text rect "                    // zone: area, label, resize square
            "rect text "                         // note: box below its text
            "image "                             // picture
            "line line line text "               // cable: three segments and its caption
            "rrect text oval rrect text oval");  // two cards
}

TEST(Frame, OverlaysOfSelectionAndTools) {
  ViewFixture f;
  const auto a = f.doc.add_node(20, 40).id;
  f.st.multi_selected = {a, 999};  // 999 was removed meanwhile
  f.st.sel_rect_start = CanvasPoint{5, 6};
  f.st.zone_mode = true;
  f.st.zone_drag_start = CanvasPoint{7, 8};
  f.st.view.zoom = 0.3;
  // Without a drag position the rubber band and the zone preview wait.
  auto items = frame_lines(f);
  // The frame stands 3 pixels outside the card: (20, 40) × 0.3 = (6, 12), and 220 × 60 shrinks to
  // 66 × 18, which ends at (72, 30). That gives 3,9 to 75,33.
  EXPECT_EQ(ViewFixture::starting(items, "rect 3,9 "),
            std::vector<std::string>{"rect 3,9 75,33 fill=none outline=#facc15 w=2 dash=4,3"});
  EXPECT_EQ(ViewFixture::starting(items, "rect 5,6").size(), 0u);
  // One mouse position serves as the far corner of both rectangles. Their corners are canvas
  // pixels already, so they appear unscaled despite the zoom of 0.3.
  f.st.mouse_pos = CanvasPoint{50, 60};
  items = frame_lines(f);
  EXPECT_EQ(ViewFixture::starting(items, "rect 5,6"),
            std::vector<std::string>{"rect 5,6 50,60 fill=none outline=#facc15 w=1 dash=5,3"});
  EXPECT_EQ(ViewFixture::starting(items, "rect 7,8"),
            std::vector<std::string>{"rect 7,8 50,60 fill=none outline=#4fa3f7 w=2 dash=6,3"});
}

TEST(Frame, ConnectPreview) {
  ViewFixture f;
  const auto a = f.doc.add_node(0, 0).id;  // 220 × 60: centre (110, 30)
  f.st.connect_mode = true;
  f.st.connect_src = a;
  f.st.theme = LIGHT_THEME;  // the preview keeps the dark highlight
  f.st.view.zoom = 0.3;
  // Without a mouse position the preview ends where it starts, at the scaled centre (110, 30) ×
  // 0.3 = (33, 9), which leaves a line of no length.
  auto items = frame_lines(f);
  EXPECT_EQ(ViewFixture::starting(items, "line"),
            std::vector<std::string>{"line 33,9 33,9 fill=#facc15 w=2 dash=6,4"});
  // Waypoints are in document coordinates and get scaled, (100, 200) × 0.3 = (30, 60), while the
  // mouse position is taken as it is. The dot reaches 4 pixels to each side of the waypoint.
  f.st.connect_waypoints = {Point{Num(100), Num(200)}};
  f.st.mouse_pos = CanvasPoint{300, 20};
  items = frame_lines(f);
  const std::vector<std::string> want = {"line 33,9 30,60 fill=#facc15 w=2 dash=6,4",
                                         "line 30,60 300,20 fill=#facc15 w=2 dash=6,4",
                                         "oval 26,56 34,64 fill=#facc15 outline=#ffffff w=1"};
  // Comparing the last three items also checks that the preview lies on top of the cards.
  EXPECT_EQ(std::vector<std::string>(items.end() - 3, items.end()), want);
  f.doc.remove_node(a);  // the pick was removed: no preview, no error
  EXPECT_TRUE(ViewFixture::starting(frame_lines(f), "line").empty());
}

// Leaving out what lies outside the canvas gives the same picture as drawing everything.
TEST(Frame, CullingChangesNoPixel) {
  ViewFixture f;
  // Spreads the devices over x from -900 to 1800 and y from -300 to 700, so that the views below
  // cut through the field. The different divisors mix the card features; device 0 gets all of
  // them.
  for (int i = 0; i < 60; ++i) {
    Node& n = f.doc.add_node(Num((i % 10) * 300 - 900), Num((i / 10) * 200 - 300));
    n.info = i % 3 ? "" : "Eine Notiz\nmit zwei Zeilen";
    n.kategorie = i % 4 ? "" : "Switch";
    if (i % 5 == 0) n.patch_entries = {PatchEntry{"1", "2", "ankommend", "Ziel", {}}};
    // Texts that reach far beyond their card at small zoom factors.
    if (i % 7 == 0) n.name = "Ohne_Leerzeichen_sehr_langer_Name_der_in_Zeichen_zerfällt_" + std::to_string(i);
    if (i % 11 == 0) n.haus = "Tab\tim\tText\t\t\tweit";
    if (i % 13 == 0) {
      // Replaces the single entry that i = 0 got above. The bridge refers to entries 0 and 1, so
      // both rows have to be there.
      n.patch_entries = {PatchEntry{"1", "1", "ankommend", "a", {}}, PatchEntry{"1", "2", "", "b", {}}};
      n.patch_bridges = {PatchBridge{"Brücke\nmit zwei Zeilen und viel Text links", 0, 1, {}}};
      n.kategorie = "Kategorie\nzweizeilig";
    }
  }
  for (int i = 0; i < 60; ++i) {
    // Relies on device ids running from 1 to 60. When i is a multiple of 10 both ends name the
    // same device: i = 10 gives 11 and 70 % 60 + 1 = 11.
    Connection& c = f.doc.add_connection(i + 1, (i * 7) % 60 + 1);
    c.kabel_bezeichnung = "Kabel " + std::to_string(i);
    c.comment = i % 4 ? "" : i % 8 ? "Kommentar" : "Ein sehr langer\nKommentar\tmit Tab über drei\nZeilen";
    c.cable_type = i % 3 ? "Kupfer" : "LWL Singlemode";
  }
  f.doc.add_zone(-1000, -400).w = Num(3000);
  f.doc.add_textbox(-800, 900, "Weit weg");
  struct View {
    double zoom, px, py;
  } views[] = {{1.0, 0, 0},      {0.5, 400, 300},  {2.0, -500, 100}, {0.15, 100, 50},
               {0.15, 400, 320}, {3.0, 2500, 900}, {0.7, -300, 420}};
  for (const auto& v : views) {
    f.st.view = {v.zoom, v.px, v.py};
    f.doc.touch();
    QImage culled(400, 300, QImage::Format_ARGB32_Premultiplied),
        full(400, 300, QImage::Format_ARGB32_Premultiplied);
    const Frame a = build_frame(f.doc, f.geo, f.st, f.caches, {400, 300}, true);
    const Frame b = build_frame(f.doc, f.geo, f.st, f.caches, {400, 300}, false);
    // Makes sure that culling did leave something out in this view; if it dropped nothing, the
    // equal pictures below would prove nothing.
    EXPECT_LT(a.canvas.size(), b.canvas.size()) << v.zoom;
    // A new QImage holds undefined pixels, so the comparison needs both replays to paint the full
    // 400 × 300 area.
    replay(a.canvas, culled, QRectF(0, 0, 400, 300));
    replay(b.canvas, full, QRectF(0, 0, 400, 300));
    EXPECT_TRUE(culled == full) << "zoom " << v.zoom;
  }
}

}  // namespace
}  // namespace kolvera
