// Zones, notes and placed pictures.
#include <gtest/gtest.h>

#include "view_fixture.h"

namespace kolvera {
namespace {

using test::ViewFixture;

// Takes a new context on each call, so zoom, theme or selection changed between two calls shows in
// the result. Callers index from 0 again after a second call, so the lines must be those of this
// one drawing.
std::vector<std::string> zone_items(ViewFixture& f, const Zone& z) {
  PaintContext c = f.context();
  draw_zone(c, z);
  return f.lines();
}

TEST(ZonePainter, SelectedAndNot) {
  ViewFixture f;
  Zone& z = f.doc.add_zone(20, 40);
  const std::vector<std::string> plain = {
      "rect 20,40 260,220 fill=#111827 outline=#4fa3f7 w=1 dash=8,4",
      "text 26,46 nw font=9 bold fill=#4fa3f7 \"Zone\"",
      "rect 252,212 260,220 fill=#4fa3f7 outline=none",
  };
  EXPECT_EQ(zone_items(f, z), plain);
  // Selection shows in the outline alone: its width goes from 1 to 3 and the colour stays.
  f.st.selected_zone = z.id;
  z.bg_color = "#0f2a44";
  EXPECT_EQ(zone_items(f, z)[0], "rect 20,40 260,220 fill=#0f2a44 outline=#4fa3f7 w=3");
  f.st.view.zoom = 0.5;  // resize square 6 (8 × 0.5 is below the minimum), label font 7
  const auto items = zone_items(f, z);
  // Corners 20,40 and 260,220 halve to 10,20 and 130,110. The label's inset of 6 scales to 3,
  // giving 13,23.
  EXPECT_EQ(items[1], "text 13,23 nw font=7 bold fill=#4fa3f7 \"Zone\"");
  // The square hangs from the zone's lower right corner: 130 - 6 = 124 and 110 - 6 = 104.
  EXPECT_EQ(items[2], "rect 124,104 130,110 fill=#4fa3f7 outline=none");
}

std::vector<std::string> note_items(ViewFixture& f, const TextBox& tb) {
  PaintContext c = f.context();
  draw_textbox(c, tb);
  return f.lines();
}

TEST(NotePainter, BoxFromTheLongestLineAndTheMeasuredText) {
  ViewFixture f;
  TextBox& tb = f.doc.add_textbox(0, 0, "12345678901234567890\nkurz");
  const auto items = note_items(f, tb);
  // Stops here on a wrong count, as the lines below index both items.
  ASSERT_EQ(items.size(), 2u);
  // 20 × 10 × 0.62 + 16 = 140 wide; the text's wrap width is the box less its padding.
  EXPECT_EQ(items[0].substr(0, 13), "rect 0,0 140,");
  EXPECT_NE(items[0].find("fill=#111827 outline=#facc15 w=1 dash=4,3"), std::string::npos) << items[0];
  EXPECT_EQ(items[1], "text 8,8 nw font=10 italic fill=#facc15 wrap=124 \"12345678901234567890\\nkurz\"");
  // The height is the laid-out text plus 16.
  const auto& text = std::get<TextItem>(f.out.items()[1]);
  const auto& box = std::get<RectItem>(f.out.items()[0]);
  // The note lies at y = 0, so the lower edge equals the height, which never falls below 30.
  EXPECT_DOUBLE_EQ(box.p2.y, std::max(30.0, text_box(text)->y2 - text_box(text)->y1 + 16));
}

TEST(NotePainter, EmptyAndSelected) {
  ViewFixture f;
  TextBox& tb = f.doc.add_textbox(10, 10, "");
  EXPECT_EQ(note_items(f, tb)[0], "rect 10,10 90,40 fill=#111827 outline=#facc15 w=1 dash=4,3");
  f.st.selected_tb = tb.id;
  // Theme and selection change colours and the outline width (1 to 2), not the box.
  f.st.theme = LIGHT_THEME;
  tb.bg_color = "";
  EXPECT_EQ(note_items(f, tb)[0], "rect 10,10 90,40 fill=#f1f5f9 outline=#d97706 w=2 dash=4,3");
}

// Takes an id and looks the picture up at each call; it must exist, as the result of find is
// dereferenced unchecked. The tests edit pictures directly, so touch() marks the model changed
// before drawing.
std::vector<std::string> picture_items(ViewFixture& f, std::int64_t id) {
  f.doc.touch();
  PaintContext c = f.context();
  draw_canvas_image(c, *f.doc.canvas_images.find(id));
  return f.lines();
}

TEST(PicturePainter, SizesBorderAndSelection) {
  ViewFixture f;
  CanvasImage& img = f.doc.add_canvas_image(10, 20, test::png_b64(30, 20));
  // Both sides are below the minimum, so the picture is drawn 10x10.
  img.width = Num(5), img.height = Num(5);
  const auto id = img.id;
  EXPECT_EQ(picture_items(f, id), std::vector<std::string>{"image 10,20 nw 10x10 picture 1"});
  f.doc.canvas_images.find(id)->width = Num(201);
  f.doc.canvas_images.find(id)->border_color = "#facc15";
  f.st.selected_cimg = id;
  f.st.view.zoom = 1.5;
  const std::vector<std::string> want = {
      "image 15,30 nw 301x10 picture 1",  // int(301.5) wide; 7.5 high is below the minimum 10
      "rect 15,30 316,40 fill=none outline=#facc15 w=2",
      "rect 13,28 318,42 fill=none outline=#e94560 w=2 dash=4,3",
      "rect 308,32 324,48 fill=#e94560 outline=#ffffff w=1",
  };
  // The border follows the drawn size: 15 + 301 = 316 and 30 + 10 = 40. The selection frame lies 2
  // pixels outside it, and the 16 pixel handle is centred on the corner 316,40.
  EXPECT_EQ(picture_items(f, id), want);
}

TEST(PicturePainter, UndecodableDataDrawsNothing) {
  for (const char* data : {"", "!!!", "aGVsbG8=", "aGVsbG8"}) {
    // A new fixture for each string, so the decode count below starts at zero.
    ViewFixture f;
    const auto id = f.doc.add_canvas_image(0, 0, data).id;
    // Selected, so that a frame or handle drawn without a picture would fail the test.
    f.st.selected_cimg = id;
    EXPECT_TRUE(picture_items(f, id).empty()) << data;
    EXPECT_EQ(f.caches.pictures.size(), 0u);
    // Remembered, so a redraw does not decode it again; new data is tried.
    f.st.view.zoom = 2;
    picture_items(f, id);
    // A failed attempt counts as a decode, though it adds nothing to size().
    EXPECT_EQ(f.caches.pictures.decodes(), 1u) << data;
    f.doc.canvas_images.find(id)->data_b64 = test::png_b64(10, 10);
    EXPECT_FALSE(picture_items(f, id).empty()) << data;
  }
}

TEST(PicturePainter, OneSizePerPictureInTheCache) {
  ViewFixture f;
  const auto id = f.doc.add_canvas_image(0, 0, test::png_b64(40, 30)).id;
  picture_items(f, id);
  picture_items(f, id);
  EXPECT_EQ(f.caches.pictures.decodes(), 1u);
  f.st.view.zoom = 1.5;
  picture_items(f, id);
  f.st.view.zoom = 1.0;
  picture_items(f, id);
  // One decode for the first two draws, one for zoom 1.5 and one for the return to 1.0, since the
  // 1.5 size had replaced the first.
  EXPECT_EQ(f.caches.pictures.decodes(), 3u);
  EXPECT_EQ(f.caches.pictures.size(), 1u);
  EXPECT_EQ(f.caches.pictures.cached_size(id), std::make_pair(200, 150));
  // A new picture under a known id (after a load) is decoded afresh.
  f.doc.canvas_images.find(id)->data_b64 = test::png_b64(10, 10);
  picture_items(f, id);
  // Zoom and id are unchanged here, so only the new data can cause the fourth decode.
  EXPECT_EQ(f.caches.pictures.decodes(), 4u);
}

TEST(PicturePainter, HugeTargetIsClamped) {
  ViewFixture f;
  CanvasImage& img = f.doc.add_canvas_image(0, 0, test::png_b64(8, 8));
  img.width = Num(1e8), img.height = Num(5);
  f.st.view.zoom = 3;
  const auto id = img.id;
  picture_items(f, id);
  ASSERT_EQ(f.out.size(), 1u);
  // Drawn at its full size from a clamped decode.
  const auto& item = std::get<ImageItem>(f.out.items()[0]);
  EXPECT_EQ(item.image.width(), MAX_SCALED_SIDE);
  // The item keeps the unclamped size: 1e8 × 3 wide and 5 × 3 = 15 high.
  EXPECT_DOUBLE_EQ(item.w, 3e8);
  EXPECT_DOUBLE_EQ(item.h, 15);
  // Times 3 this is still a finite double but far beyond any int, so it must be limited before a
  // conversion.
  f.doc.canvas_images.find(id)->width = Num(1e300);  // no overflow on the way
  picture_items(f, id);
  EXPECT_EQ(f.out.size(), 1u);
}

}  // namespace
}  // namespace kolvera
