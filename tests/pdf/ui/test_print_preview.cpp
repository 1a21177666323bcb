// The print preview: its layout maths as pure functions, the drawn scene, and the window's answer.
#include <gtest/gtest.h>

#include <cmath>

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "common/texts.h"
#include "pdf/ui/print_preview.h"

namespace kolvera::pdf {
namespace {

struct Near {
  double x, y, w, h;
};
// The expected values are rounded to two decimals, hence the tolerance of 0.01.
void expect_box(const PixelBox& b, Near n) {
  EXPECT_NEAR(b.x, n.x, 0.01);
  EXPECT_NEAR(b.y, n.y, 0.01);
  EXPECT_NEAR(b.w, n.w, 0.01);
  EXPECT_NEAR(b.h, n.h, 0.01);
}

// The page keeps 16 px at the left, right and top and 36 px below, and is centred across but not
// down. For 800 × 500 the height is 500 - 52 = 448, the width 448 × 297 / 210 = 633.6 and x is
// (800 - 633.6) / 2 = 83.2. A3 has a slightly different ratio, 420 / 297, which the tolerance is
// tight enough to tell from A4.
TEST(PreviewLayout, SinglePageFitsTheCanvas) {
  struct Case {
    double cw, ch;
    const char* fmt;
    Near page;
  } cases[] = {
      {800, 500, "A4", {83.2, 16, 633.6, 448}},  // the height limits
      {500, 700, "A3", {16, 16, 468, 330.94}},   // the width limits
      {0, 0, "A4", {69.77, 16, 520.46, 368}},    // an unreported size is 660 × 420
      {800, 500, "a3", {83.2, 16, 633.6, 448}},  // any other text is A4
  };
  for (const Case& c : cases)
    expect_box(single_page_box(CanvasPixels::of(c.cw, c.ch), page_ratio(c.fmt)), c.page);
  // The side margins take 32 px of the 30, so the width stops at 0 instead of going negative.
  EXPECT_EQ(single_page_box({30, 400}, page_ratio("A4")).w, 0);  // no room
}

// Tiles are 5 px apart and the block is centred in the room left by the margins. Without the
// legend the height limits: (420 - 63 - 5) / 2 = 176, and 176 × 420 / 297 = 248.89 wide.
TEST(PreviewLayout, TileGridWithAndWithoutTheLegendColumn) {
  const PreviewGridLayout off = preview_grid_layout({660, 420}, page_ratio("A3"), 2, 2, false);
  EXPECT_NEAR(off.page_pw, 248.89, 0.01);
  EXPECT_NEAR(off.page_ph, 176, 0.01);
  EXPECT_NEAR(off.sx, 78.61, 0.01);
  EXPECT_NEAR(off.sy, 16, 0.01);
  expect_box(off.tile(1, 1), {78.61 + 253.89, 16 + 181, 248.89, 176});

  // The legend adds a third column, so now the width limits: (660 - 32 - 2 × 5) / 3 = 206. The two
  // rows take 296.33 of the 357 px of height, and half of the rest plus 16 gives sy = 46.33.
  const PreviewGridLayout on = preview_grid_layout({660, 420}, page_ratio("A3"), 2, 2, true);
  EXPECT_EQ(on.display_cols, 3);
  EXPECT_NEAR(on.page_pw, 206, 0.01);
  EXPECT_NEAR(on.page_ph, 145.67, 0.01);
  EXPECT_NEAR(on.sx, 16, 0.01);
  EXPECT_NEAR(on.sy, 46.33, 0.01);
  // The legend sits in the first row, after two columns of 206 + 5 = 211 px.
  expect_box(on.legend_box(), {16 + 2 * 211, 46.33, 206, 145.67});
}

TEST(PreviewLayout, Texts) {
  PdfExportOptions o;
  o.fmt = "A3";
  EXPECT_EQ(preview_window_title(o), "Druckvorschau – A3 Landscape");
  EXPECT_EQ(preview_header(o), "DRUCKVORSCHAU  –  A3 Landscape");
  EXPECT_EQ(preview_info_line(o), "A3  |  Landscape  |  Einseitig (autom. skaliert)");
  o.multipage = true;
  EXPECT_EQ(preview_info_line(o), "A3  |  Landscape  |  Mehrseitig · Maßstab 1.5×");
  o.scale = 9;  // outside the dialog's range: shown as it will be printed
  EXPECT_EQ(preview_info_line(o), "A3  |  Landscape  |  Mehrseitig · Maßstab 4.0×");
  // Row and column count from 0 in the call and from 1 in the label.
  EXPECT_EQ(tile_label(1, 2), "Z2/S3");
  EXPECT_EQ(tile_summary(2, 3, false), "2 × 3 = 6 Seiten");
  EXPECT_EQ(tile_summary(2, 3, true), "2 × 3 = 6 Seiten  +  1 Legende (sep. Seite)  =  7 Seiten");
  // The language applies to the whole process, so it is set back below. The checks between are
  // EXPECT, which carry on after a failure and so still reach that line.
  set_language("en");
  o.scale = 2;
  EXPECT_EQ(preview_info_line(o), "A3  |  Landscape  |  Multi-page · Scale 2.0×");
  EXPECT_EQ(tile_summary(1, 1, true), "1 × 1 = 1 pages  +  1 Legend (sep. page)  =  2 pages");
  set_language("de");
}

// Keeps the drawing order, on which the front() and back() checks rely. The pointers lead into the
// list, so it must outlive them.
std::vector<const TextItem*> texts_of(const DisplayList& l) {
  std::vector<const TextItem*> out;
  for (const DrawItem& i : l.items())
    if (auto* t = std::get_if<TextItem>(&i)) out.push_back(t);
  return out;
}

// The box starts at (10, 20), so the rows are compared relative to its top. They are 12 px apart,
// with a double step of 24 between the third and the fourth.
TEST(PreviewLayout, LegendThumbnailRowsFollowTheBox) {
  DisplayList l;
  TextLayouter texts;
  draw_legend_thumbnail(l, texts, 10, 20, 100, 100, false);
  std::vector<double> row_y;
  for (const TextItem* t : texts_of(l)) {
    if (t->text == "Legende") continue;
    EXPECT_NEAR(t->at.x, 10 + 22, 1e-9) << t->text;
    row_y.push_back(t->at.y - 20);
  }
  EXPECT_EQ(row_y, (std::vector<double>{20, 32, 44, 68, 80, 92}));
  // The background is drawn first; each later lookup at size() - 2 finds the last row's dot, just
  // before its text.
  const auto& box = std::get<RectItem>(l.items()[0]);
  EXPECT_EQ(box.fill, Color::of(0xf0f5ff));
  // Dots of radius 3.36 for a 100 px box; a narrow, low box keeps the 2 px floor.
  const auto& dot = std::get<OvalItem>(l.items()[l.size() - 2]);
  EXPECT_NEAR(dot.p2.x - dot.p1.x, 2 * 3.36, 1e-9);
  DisplayList low;
  draw_legend_thumbnail(low, texts, 0, 0, 30, 40, true);
  const auto& small = std::get<OvalItem>(low.items()[low.size() - 2]);
  EXPECT_NEAR(small.p2.x - small.p1.x, 4, 1e-9);
  // 92 % of 40 would be 36.8, so the rows do not simply shrink with the height.
  EXPECT_NEAR(texts_of(low).back()->at.y, 46.5, 1e-9);
}

// geo reads from doc and therefore has to be declared after it.
class PreviewScenes : public ::testing::Test {
 protected:
  Document doc;
  Geometry geo{doc};
  TextLayouter texts;
  PreviewPictures pictures;
  PdfExportOptions options;

  DisplayList draw(bool legend, CanvasPixels c = {660, 420}) {
    DisplayList l;
    draw_preview(l, PreviewScene{doc, geo, options, legend, texts, pictures}, c);
    return l;
  }
};

// A text box alone does not count as content: no page, no legend, just one text centred at 660 / 2
// = 330.
TEST_F(PreviewScenes, WithoutDevicesOnlyTheNotice) {
  doc.add_textbox(Num(0), Num(0));
  const DisplayList l = draw(true);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(texts_of(l)[0]->text, "(Keine Geräte vorhanden)");
  EXPECT_EQ(texts_of(l)[0]->at.x, 330);
}

TEST_F(PreviewScenes, TileGridCountsWhatTheDocumentWrites) {
  // A waypoint far from the devices widens the tiled document's grid; the preview shows the same grid.
  doc.add_node(Num(0), Num(0));
  doc.add_node(Num(900), Num(400));
  doc.add_connection(1, 2).waypoints = {{Num(3000), Num(200)}};
  options.fmt = "A4";
  options.multipage = true;
  options.scale = 1.5;
  const TileGrid g = *tile_grid_for(doc, geo, "A4", 1.5);
  ASSERT_EQ(g.n_cols, 7);
  ASSERT_EQ(g.n_rows, 2);

  const DisplayList l = draw(true);
  std::vector<std::string> labels;
  std::string summary;
  for (const TextItem* t : texts_of(l)) {
    if (t->text.rfind("Z", 0) == 0) labels.push_back(t->text);
    if (t->text.find("Seiten") != std::string::npos) summary = t->text;
  }
  // 2 rows of 7, listed row by row, so index 7 is the first tile of the second row.
  ASSERT_EQ(labels.size(), 14u);
  EXPECT_EQ(labels[1], "Z1/S2");
  EXPECT_EQ(labels[7], "Z2/S1");
  EXPECT_EQ(labels.back(), "Z2/S7");
  EXPECT_EQ(summary, "2 × 7 = 14 Seiten  +  1 Legende (sep. Seite)  =  15 Seiten");

  // Each device box is drawn once: neither meets a tile edge.
  int device_boxes = 0;
  // A box is drawn again in each tile it meets, so a count above 2 would mean that a device had
  // been repeated.
  for (const DrawItem& i : l.items())
    if (auto* r = std::get_if<RectItem>(&i); r && r->fill == Color::of(0x1e3a5f)) ++device_boxes;
  EXPECT_EQ(device_boxes, 2);
}

TEST_F(PreviewScenes, ACardAcrossATileEdgeShowsItsPartInBothTiles) {
  // Two devices far apart fix the grid; a third one lies across the edge of the first two columns,
  // more of it in the first.
  doc.add_node(Num(0), Num(0));
  doc.add_node(Num(3000), Num(300));
  Node& across = doc.add_node(Num(0), Num(0), "Quer");
  // A colour of its own lets the card be found by counting pixels.
  across.bg_color = "#ff00ff";
  doc.touch();
  options.fmt = "A4";
  options.multipage = true;
  options.scale = 1.5;
  const TileGrid g = *tile_grid_for(doc, geo, "A4", 1.5);
  ASSERT_GE(g.n_cols, 2);
  // The step and the centring offset are in page units; dividing by the scale turns them into
  // world units, counted from the left end of the extent.
  const double edge = g.extent.min_x + (g.step_w - g.center_off_x) / g.scale;  // world x of the column edge
  const CardBox& box = geo.cards().boxes[2];
  // Puts about 60 % of the card left of the edge. The field is set directly, so touch_node has to
  // follow for geo to see the move.
  across.x = Num(std::round(edge - box.w * 0.6));
  doc.touch_node(across.id);
  ASSERT_LT(geo.cards().boxes[2].x, edge);
  ASSERT_GT(geo.cards().boxes[2].x + box.w, edge);
  // The edge was worked out from the earlier grid and holds only if the move left the columns as
  // they were.
  ASSERT_EQ(tile_grid_for(doc, geo, "A4", 1.5)->n_cols, g.n_cols);

  PreviewCanvas canvas(doc, geo, options);
  canvas.resize(660, 420);
  // RGB32 pixels are opaque, so they compare exactly with qRgb.
  const QImage shot = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const PreviewGridLayout L = preview_grid_layout({660, 420}, page_ratio("A4"), g.n_cols, g.n_rows, false);
  const auto card_pixels = [&](double x1, double x2, double y1, double y2) {
    int n = 0;
    for (int y = static_cast<int>(std::ceil(y1)); y < y2; ++y)
      for (int x = static_cast<int>(std::ceil(x1)); x < x2; ++x) n += shot.pixel(x, y) == qRgb(255, 0, 255);
    return n;
  };
  // Leaves out one pixel on each side, where the page's border may lie.
  const auto inside = [&](const PixelBox& b) {
    return card_pixels(b.x + 1, b.x + b.w - 1, b.y + 1, b.y + b.h - 1);
  };
  const PixelBox left = L.tile(0, 0), right = L.tile(0, 1);
  const int in_left = inside(left), in_right = inside(right);
  // 40 % of the card lies in the second column, its status dot among it.
  EXPECT_GT(in_left, 100);
  // A 40 to 60 split would give two thirds; a third is enough, since the card's other drawing also
  // covers pixels.
  EXPECT_GT(in_right * 3, in_left) << in_right << " of the card's pixels in the next tile, " << in_left
                                   << " in the first";
  EXPECT_GT(in_left, in_right);
  EXPECT_EQ(card_pixels(left.x + left.w + 1, right.x - 1, left.y, left.y + left.h), 0)
      << "each part is cut to its box";
}

TEST_F(PreviewScenes, SinglePageCaptionsFollowTheLegendSwitch) {
  doc.add_node(Num(0), Num(0));
  options.fmt = "A4";
  auto legend_text = [&](bool on) {
    const DisplayList l = draw(on, {800, 500});
    return texts_of(l).back()->text;
  };
  EXPECT_EQ(legend_text(false), "Legende: aus");
  EXPECT_EQ(legend_text(true), "Legende: rechts außen");
  const DisplayList l = draw(false, {800, 500});
  EXPECT_EQ(texts_of(l).front()->text, "A4 Landscape  –  autom. skaliert");
  // The page's right edge is 83.2 + 633.6 = 716.8, and the caption is anchored 4 px inside it. Its
  // y is 6 px below the page's bottom at 464.
  EXPECT_NEAR(texts_of(l).back()->at.x, 712.8, 0.01);
  EXPECT_NEAR(texts_of(l).back()->at.y, 470, 0.01);
}

TEST_F(PreviewScenes, WindowAnswersExportWithTheLegendAndCancelWithoutChange) {
  doc.add_node(Num(0), Num(0));
  {
    PrintPreviewDialog dlg(nullptr, doc, geo, options);
    dlg.show();
    EXPECT_FALSE(dlg.legend_box()->isChecked());
    EXPECT_FALSE(dlg.export_button()->autoDefault());
    QTest::mouseClick(dlg.legend_box(), Qt::LeftButton);
    EXPECT_TRUE(dlg.canvas()->legend());
    bool thumbnail = false;
    for (const TextItem* t : texts_of(dlg.canvas()->layout())) thumbnail |= t->text == "Legende";
    EXPECT_TRUE(thumbnail);
    QTest::mouseClick(dlg.export_button(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(options.legend);
  }
  {
    // The same options go in again, so the box starts ticked from the export above.
    PrintPreviewDialog dlg(nullptr, doc, geo, options);
    dlg.show();
    EXPECT_TRUE(dlg.legend_box()->isChecked());
    QTest::mouseClick(dlg.legend_box(), Qt::LeftButton);
    QTest::mouseClick(dlg.cancel_button(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(options.legend);  // unchanged by Cancel
  }
}

}  // namespace
}  // namespace kolvera::pdf
