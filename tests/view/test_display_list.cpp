// Drawing commands, their text form, text blocks and the replay's pixel rules.
#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "view/display_list.h"
#include "view/frame_workers.h"
#include "view/replay.h"
#include "view/text_layout.h"

namespace kolvera {
namespace {

TEST(Color, ParseAndText) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {{"#1E3a5f", "#1e3a5f"}, {"#abc", "#aabbcc"}, {"white", "#ffffff"}, {"", "none"},
               {"#12345", "none"},     {"#gggggg", "none"}, {"nicht", "none"}};
  for (const auto& c : cases) {
    const auto col = Color::parse(c.text);
    EXPECT_EQ(col ? col->text() : "none", c.want) << c.text;
  }
  EXPECT_EQ(Color::parse_or("??", Color::of(0x010203)).text(), "#010203");
}

TEST(DisplayList, TextForm) {
  DisplayList l;
  l.background = Color::of(0x111827);
  l.add(LineItem{{0.004, -0.001}, {10.125, 3}, Stroke{Color::of(0xf4a261), 0.3, Dash{10, 4}}});
  l.add(RectItem{{1, 2}, {3, 4}, Color::none(), Stroke{Color::of(0xffffff), 1.5}}, "kat");
  TextItem t;
  t.at = {5, 6};
  t.text = "a \"b\"\nc";
  t.font = {8, true, true};
  t.anchor = Anchor::NE;
  t.wrap = 186;
  l.add(std::move(t));
  EXPECT_EQ(l.dump(),
            "background #111827\n"
            "line 0,0 10.12,3 fill=#f4a261 w=0.3 dash=10,4\n"  // halves to even
            "rect 1,2 3,4 fill=none outline=#ffffff w=1.5 tag=kat\n"
            "text 5,6 ne font=8 bold italic fill=#000000 wrap=186 \"a \\\"b\\\"\\nc\"\n");
}

TEST(DisplayList, LineWidthsAsTheCanvasDrawsThem) {
  struct Case {
    double w;
    int px;
  } cases[] = {{0.3, 1}, {0.45, 1}, {1.5, 2}, {2.5, 3}, {2.49, 2}, {9, 9}};
  for (const auto& c : cases) EXPECT_EQ(stroke_pixels(c.w), c.px) << c.w;
}

TEST(TextLayout, AnchorsPlaceTheWholeBlock) {
  struct Case {
    Anchor a;
    double x, y;
  } cases[] = {{Anchor::NW, 100, 50}, {Anchor::N, 80, 50},      {Anchor::NE, 60, 50},
               {Anchor::W, 100, 45},  {Anchor::Center, 80, 45}, {Anchor::E, 60, 45},
               {Anchor::SW, 100, 40}, {Anchor::S, 80, 40},      {Anchor::SE, 60, 40}};
  for (const auto& c : cases) {
    const Pt o = anchor_origin({100, 50}, c.a, 40, 10);
    EXPECT_EQ(o, (Pt{c.x, c.y})) << anchor_name(c.a);
  }
}

TEST(TextLayout, WrapsAtBlanksAndCutsLongWords) {
  TextLayouter t;
  const FontSpec f{10, false, false};
  const QFontMetricsF& m = t.metrics(f);
  const auto lines = [&](std::string_view text, double wrap) {
    std::vector<std::string> v;
    for (const auto& l : t.layout(text, f, wrap)->line_texts()) v.push_back(l);
    return v;
  };
  const double two_words = std::ceil(m.horizontalAdvance("aaa bbb")) + 1;
  EXPECT_EQ(lines("aaa bbb ccc", two_words), (std::vector<std::string>{"aaa bbb", "ccc"}));
  EXPECT_EQ(lines("aaa bbb ccc", 0), std::vector<std::string>{"aaa bbb ccc"});
  EXPECT_EQ(lines("x\ny\n", 0), (std::vector<std::string>{"x", "y", ""}));
  const double four = std::ceil(m.horizontalAdvance("abcd")) + 1;
  const auto cut = lines("abcdefghij", four);
  ASSERT_GE(cut.size(), 3u);
  std::string joined;
  for (const auto& s : cut) {
    joined += s;
    EXPECT_LE(m.horizontalAdvance(QString::fromStdString(s)), four);
  }
  EXPECT_EQ(joined, "abcdefghij");
  EXPECT_EQ(lines("abc", 0.4), std::vector<std::string>{"abc"});  // rounds to no wrap width at all
  // One character wider than the width still takes a line of its own.
  EXPECT_EQ(lines("WW", 1), (std::vector<std::string>{"W", "W"}));
  const auto block = t.layout("eins\nzwei", f, 0);
  EXPECT_DOUBLE_EQ(block->height(), 2 * block->line_height);
  EXPECT_DOUBLE_EQ(block->width, std::max(m.horizontalAdvance("eins"), m.horizontalAdvance("zwei")));
  EXPECT_EQ(t.layout("eins\nzwei", f, 0), block);  // laid out once
}

TEST(TextLayout, FontSizesInPointsOrPixels) {
  EXPECT_EQ(font_pixel_size(11), 15);
  EXPECT_EQ(font_pixel_size(7), 9);
  EXPECT_EQ(font_pixel_size(8), 11);
  EXPECT_EQ(font_pixel_size(-12), 12);
  EXPECT_EQ(canvas_font({9, true, false}).pixelSize(), 12);
}

QRgb at(const QImage& img, int x, int y) {
  return img.pixel(x, y) & 0xffffff;
}

TEST(Replay, PixelDashesFlatEndsAndWholeWidths) {
  QImage img(40, 20, QImage::Format_ARGB32_Premultiplied);
  DisplayList l;
  l.background = Color::of(0x000000);
  l.add(LineItem{{2, 5}, {30, 5}, Stroke{Color::of(0xff0000), 2, Dash{4, 2}}});
  l.add(LineItem{{2, 12}, {10, 12}, Stroke{Color::of(0x00ff00), 0.3}});
  replay(l, img, QRectF(0, 0, 40, 20));
  // Dashes of 4 pixels, gaps of 2, from the start; two rows; nothing beyond the end.
  std::string row;
  for (int x = 0; x < 34; ++x) row += at(img, x, 4) == 0xff0000 ? '#' : '.';
  EXPECT_EQ(row, "..####..####..####..####..####....");
  EXPECT_EQ(at(img, 3, 5), 0xff0000u);
  EXPECT_EQ(at(img, 3, 6), 0u);
  EXPECT_EQ(at(img, 3, 3), 0u);
  // A thin line is one pixel wide.
  EXPECT_EQ(at(img, 5, 12), 0x00ff00u);
  EXPECT_EQ(at(img, 10, 12), 0u);
}

// Plain lines stacked on the same pixel columns and rows, as the long cables of a large project cross
// the view: drawn in bands beside other threads (which may leave out lines that later ones paint
// over) they give the pixels of drawing the list alone, item after item.
TEST(Replay, BandsPaintLinesLyingOverLinesAsDrawingAlone) {
  const int w = 600, h = 400;
  const Color colours[] = {Color::of(0xf4a261), Color::of(0x1e3a5f), Color::of(0x52b788),
                           Color::of(0xffffff)};
  std::mt19937 gen(53);
  const auto below = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
  DisplayList l;
  l.background = Color::of(0x111827);
  for (int i = 0; i < 3000; ++i) {
    // Few places across, half pixels among them; spans from a few pixels to far past the image.
    const double across = 20 + 40 * below(12) + 0.5 * below(3);
    const double from = below(4) == 0 ? -5000 : below(h + 40) - 20.0;
    const double to = below(3) == 0 ? 9000 : from + below(300) - 100;
    Stroke s(colours[below(4)], below(3) == 0 ? 1 + below(4) : below(2) ? 1 : 0.4);
    if (below(5) == 0) s.dash = Dash{below(6) + 1, below(4) + 1};
    const bool vertical = below(3) != 0;
    const Pt a = vertical ? Pt{across, from} : Pt{from, across},
             b = vertical ? Pt{across, to} : Pt{to, across};
    l.add(LineItem{a, b, s});
    if (below(6) == 0)
      l.add(RectItem{{across - 3, from}, {across + 9, from + 7}, colours[below(4)], Stroke{}});
  }
  QImage banded(w, h, QImage::Format_RGB32), alone(w, h, QImage::Format_RGB32);
  set_frame_threads(4);
  const std::uint64_t banded_before = replays_in_bands();
  replay(l, banded, QRectF(0, 0, w, h));
  EXPECT_EQ(replays_in_bands(), banded_before + 1);
  set_frame_threads(1);
  replay(l, alone, QRectF(0, 0, w, h));
  set_frame_threads(0);
  EXPECT_TRUE(banded == alone);
}

TEST(Replay, DashPatternCarriesOnWhereALongLineIsCut) {
  // The same line drawn whole and cut by the clip shows the same dashes inside the clip.
  QImage a(100, 10, QImage::Format_ARGB32_Premultiplied), b(100, 10, QImage::Format_ARGB32_Premultiplied);
  DisplayList l;
  l.background = Color::of(0);
  l.add(LineItem{{-100003, 4}, {100, 4}, Stroke{Color::of(0xffffff), 1, Dash{5, 3}}});
  replay(l, a, QRectF(0, 0, 100, 10));
  DisplayList m;
  m.background = Color::of(0);
  m.add(LineItem{{-3, 4}, {100, 4}, Stroke{Color::of(0xffffff), 1, Dash{5, 3}}});
  replay(m, b, QRectF(0, 0, 100, 10));
  // 100000 is a multiple of the pattern's 8 pixels.
  EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace kolvera
