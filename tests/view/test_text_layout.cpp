// Plain texts are measured, broken and drawn without shaping: the result must be what Qt's shaping
// gives, line for line and pixel for pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "view/display_list.h"
#include "view/replay.h"
#include "view/text_layout.h"

namespace kolvera {
namespace {

struct Case {
  const char* text;
  bool plain;
};
const Case CASES[] = {
    {"Switch 12", true},
    {"aaa bbb ccc ddd eee", true},
    {"  leading and trailing  ", true},
    {"many    blanks   between", true},
    {"Drucker Büro 2.OG / Raum 214 (Süd)", true},
    {"Überwachungskamera-Außenbereich-Nordfassade", true},
    {"IP:192.168.100.254", true},
    {"ΟΔΟΣ Ωμέγα и Кириллица", true},
    {"eins\nzwei drei\n\nvier ", true},
    {"non\u00a0breaking\u00a0blank", true},
    {"", true},
    {"\n", true},
    {"fi ffi fl", true},
    {"e\u0301 accent", false},            // combining mark
    {"\u05e9\u05dc\u05d5\u05dd", false},  // right to left
    {"tab\there", false},
    {"lock 🔒", false},
    {"soft\u00adhyphen", false},
    {"東京 ＋ 〜", false},
    {"arrow → there", false},
};

TEST(PlainText, BreaksAndWidthsAreThoseOfShaping) {
  // `framed` is asked frame by frame, as the canvas asks, so that layouts come from the frame before
  // (at the same or at another wrap width) as well as from the cache.
  TextLayouter plain, framed, shaped(true);
  const FontSpec fonts[] = {
      {5, false, false}, {7, true, false}, {6, false, true}, {11, true, false}, {-13, false, false}};
  const double wraps[] = {0.0, 1.0, 12.0, 30.0, 47.0, 80.0, 1000.0, 47.0, 47.0, 12.0};
  for (const double wrap : wraps) {
    framed.next_frame();
    for (const FontSpec f : fonts) {
      for (const auto& c : CASES) {
        const auto a = shaped.layout(c.text, f, wrap);
        for (TextLayouter* t : {&plain, &framed}) {
          const auto b = t->layout(c.text, f, wrap);
          const std::string what = std::string(c.text) + " size " + std::to_string(f.size) + " wrap " +
                                   std::to_string(wrap) + (t == &framed ? " framed" : "");
          EXPECT_EQ(b->plain, c.plain) << what;
          EXPECT_EQ(a->line_texts(), b->line_texts()) << what;
          EXPECT_EQ(a->width, b->width) << what;
          EXPECT_EQ(a->height(), b->height()) << what;
        }
      }
    }
  }
}

// Texts at every quarter-pixel offset, in several colours over several backgrounds, overlapping and
// cut by the clip.
DisplayList sample_list(TextLayouter& t) {
  DisplayList l;
  l.background = Color::of(0x1e3a5f);
  l.add(RectItem{{150, 0}, {300, 200}, Color::of(0xf4f4f4), Stroke{}});
  const Color colours[] = {Color::of(0xffffff), Color::of(0x94a3b8), Color::of(0xf4a261),
                           Color::of(0x000000)};
  int k = 0;
  for (const auto& c : CASES) {
    const FontSpec f{k % 3 == 0 ? 7 : 5, k % 2 == 0, k % 5 == 0};
    TextItem item;
    item.at = {3 + 0.25 * (k % 4) + 17 * (k % 9), 4.0 + 11.3 * k};
    item.text = c.text;
    item.font = f;
    item.anchor = k % 2 ? Anchor::W : Anchor::NW;
    item.fill = colours[k % 4];
    item.wrap = k % 3 ? 40 : 0;
    item.layout = t.layout(item.text, f, item.wrap);
    l.add(std::move(item));
    ++k;
  }
  return l;
}

TEST(PlainText, DrawnPixelsAreThoseOfThePainter) {
  TextLayouter plain, shaped(true);
  const DisplayList a = sample_list(shaped), b = sample_list(plain);
  for (const QRectF clip : {QRectF(0, 0, 320, 240), QRectF(7.5, 20, 150, 90),
                            QRectF(7.25, 19.75, 150.5, 90.5), QRectF(6.75, 20.5, 149.5, 89.25)}) {
    QImage ia(320, 240, QImage::Format_ARGB32_Premultiplied),
        ib(320, 240, QImage::Format_ARGB32_Premultiplied);
    ia.fill(Qt::black);
    ib.fill(Qt::black);
    replay(a, ia, clip);
    replay(b, ib, clip);
    EXPECT_EQ(ia, ib) << clip.x() << " " << clip.y();
  }
}

TEST(PlainText, DrawnThroughAPainterWithoutPixelsToWriteTo) {
  // A painter on a transformed target has no pixels the replay may write; the glyphs then go through
  // the painter and land where its own text would, give or take the rounding of the blend.
  TextLayouter plain, shaped(true);
  const DisplayList a = sample_list(shaped), b = sample_list(plain);
  QImage ia(320, 240, QImage::Format_ARGB32_Premultiplied), ib(320, 240, QImage::Format_ARGB32_Premultiplied);
  ia.fill(Qt::black);
  ib.fill(Qt::black);
  {
    QPainter pa(&ia), pb(&ib);
    pa.translate(0.5, 0);
    pb.translate(0.5, 0);
    replay(a, pa, QRectF(0, 0, 320, 240));
    replay(b, pb, QRectF(0, 0, 320, 240));
  }
  int worst = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const QRgb p = ia.pixel(x, y), q = ib.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
    }
  EXPECT_LE(worst, 2);
}

}  // namespace
}  // namespace kolvera

namespace kolvera {
namespace {

// A busy canvas: lines of every slant, dashed and not, reaching far beyond the image; polylines (dashed
// with `polylines`); small and large round shapes; texts, one of them shaped by Qt with `shaped`.
DisplayList busy_list(TextLayouter& t, bool shaped, bool polylines, bool large, bool padded) {
  DisplayList l;
  l.background = Color::of(0x111827);
  // Items that draw nothing make the list long enough to be drawn in bands.
  for (int k = 0; padded && k < 5000; ++k)
    l.add(LineItem{{-100, -100}, {-90, -100}, Stroke{Color::of(0), 1}});
  const Color colours[] = {Color::of(0xf4a261), Color::of(0x52b788), Color::of(0x4fa3f7),
                           Color::of(0xe94560)};
  for (int k = 0; k < 120; ++k) {
    const double a = k * 0.37, r = 150 + 7 * k;
    const Pt c{400.0 + 3 * k, 300.0 - 2 * k};
    const Stroke s{colours[k % 4], 0.5 + k % 4, k % 3 ? Dash{6, 4} : Dash{}};
    l.add(LineItem{
        {c.x - r * std::cos(a), c.y - r * std::sin(a)}, {c.x + r * std::cos(a), c.y + r * std::sin(a)}, s});
    l.add(LineItem{{-5000.0 + k, 37.0 + 5 * k}, {9000.0, 37.0 + 5 * k}, s});
    l.add(LineItem{{11.0 + 6 * k, -3000}, {11.0 + 6 * k, 5000}, s});
    if (polylines) l.add(PolylineItem{{{20.0 + k, 500}, {300, 20.0 + 4 * k}, {780, 590.0 - k}}, s, 0, {}});
    l.add(OvalItem{{30.0 + 5.3 * k, 40.0 + 4.1 * k},
                   {42.0 + 5.3 * k, 52.0 + 4.1 * k},
                   colours[(k + 1) % 4],
                   Stroke{Color::of(0xffffff), 1.5}});
    l.add(RoundRectItem{{100.0 + 3.7 * k, 80.0 + 3.3 * k},
                        {180.0 + 3.7 * k, 130.0 + 3.3 * k},
                        6,
                        k % 2 ? Color::of(0x1e3a5f) : Color::none(),
                        Stroke{colours[k % 4], 1}});
    TextItem text;
    text.at = {50 + 5.25 * k, 20 + 4.7 * k};
    text.text = shaped && k == 60 ? "lock 🔒" : "Switch " + std::to_string(k) + " Büro";
    text.font = {k % 2 ? 7 : 5, k % 3 == 0, false};
    text.anchor = Anchor::W;
    text.fill = Color::of(0xe2e8f0);
    text.wrap = k % 2 ? 30 : 0;
    text.layout = t.layout(text.text, text.font, text.wrap);
    l.add(std::move(text));
  }
  l.add(RoundRectItem{{200, 150}, {700, 500}, 12, Color::none(), Stroke{Color::of(0xfacc15), 2, Dash{5, 3}}});
  QImage picture(37, 23, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) picture.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) % 256));
  l.add(ImageItem{{70, 90}, Anchor::NW, picture, 0, 0, "picture"});
  l.add(ImageItem{{310.5, 170.25}, Anchor::NW, picture, 333.3, 211.7, "stretched"});
  if (!large) return l;
  // Too large to be kept as sprites: through the painter.
  l.add(RoundRectItem{{30, 60}, {760, 530}, 20, Color::none(), Stroke{Color::of(0x4fa3f7), 3, Dash{8, 4}}});
  l.add(OvalItem{{90, 90}, {330, 420}, Color::none(), Stroke{Color::of(0x52b788), 2}});
  l.add(PolygonItem{{{400, 100}, {780, 350}, {420, 580}, {60, 330}},
                    Color::none(),
                    Stroke{Color::of(0xe94560), 2, Dash{4, 4}}});
  return l;
}

TEST(Replay, BandsDrawWhatDrawingAloneDraws) {
  // Drawn in bands when no shaped text is in the list, else alone; polylines and shapes too large for
  // a sprite go through each band's painter.
  struct Case {
    bool shaped, polylines, large;
  };
  for (const Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                       Case{false, false, true}}) {
    const auto [shaped, polylines, large] = c;
    TextLayouter t;
    const DisplayList alone = busy_list(t, shaped, polylines, large, false),
                      banded = busy_list(t, shaped, polylines, large, true);
    // The canvas, and an image as small as the overview map, whose bands are a few rows high.
    for (const QSize size : {QSize(800, 600), QSize(182, 112)}) {
      QImage a(size, QImage::Format_ARGB32_Premultiplied), b(size, QImage::Format_ARGB32_Premultiplied);
      replay(alone, a, QRectF(QPointF(0, 0), size));
      replay(banded, b, QRectF(QPointF(0, 0), size));
      long differing = 0;
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
      EXPECT_EQ(differing, 0) << "shaped " << shaped << " polylines " << polylines << " large " << large
                              << " height " << size.height();
    }
  }
}

}  // namespace
}  // namespace kolvera
