// A replay into pixels that hold the list replayed before paints only where the lists differ, and
// ends with exactly the pixels a replay from nothing paints.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "view/display_list.h"
#include "view/frame_workers.h"
#include "view/replay.h"
#include "view/text_layout.h"

namespace kolvera {
namespace {

struct Rng {
  std::mt19937 gen;
  explicit Rng(unsigned seed) : gen(seed) {}
  int below(int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); }
  double in(double lo, double hi) { return lo + (hi - lo) * (gen() % 10000) / 10000.0; }
};

// Items of every kind about a w × h image, some reaching far past it.
DrawItem random_item(Rng& r, int w, int h, TextLayouter& plain, TextLayouter& shaped, bool shaped_texts) {
  const Color colours[] = {Color::of(0xffffff), Color::of(0xf4a261), Color::of(0x1e3a5f), Color::of(0x52b788),
                           Color::none()};
  const auto colour = [&] { return colours[r.below(5)]; };
  const auto stroke = [&] {
    Stroke s(colour(), r.below(4) ? 1 : r.in(0.3, 4));
    if (r.below(4) == 0) s.dash = Dash{r.below(8) + 1, r.below(5) + 1};
    return s;
  };
  const auto point = [&] { return Pt{r.in(-20, w + 20), r.in(-20, h + 20)}; };
  const Pt p = point();
  switch (r.below(8)) {
    case 0:
      return RectItem{p, {p.x + r.in(1, 90), p.y + r.in(1, 60)}, colour(), stroke()};
    case 1:
      return RoundRectItem{p, {p.x + r.in(4, 120), p.y + r.in(4, 50)}, r.in(0, 8), colour(), stroke()};
    case 2:
      return OvalItem{p, {p.x + r.in(2, 30), p.y + r.in(2, 30)}, colour(), stroke()};
    case 3: {
      // Axis-parallel and slanted, a few right across the image and beyond.
      const Pt q = r.below(3) == 0 ? Pt{p.x, r.in(-3000, 3000)}
                   : r.below(2)    ? Pt{r.in(-50, w + 50), p.y}
                                   : point();
      return LineItem{p, q, stroke()};
    }
    case 4: {
      PolylineItem pl;
      pl.stroke = stroke();
      pl.points = {p};
      for (int k = r.below(4); k >= 0; --k)
        pl.points.push_back(r.below(6) ? Pt{p.x + r.in(-60, 60), p.y + r.in(-60, 60)}
                                       : Pt{r.in(-9000, 9000), p.y});
      return pl;
    }
    case 5:
      return PolygonItem{{p, {p.x + r.in(5, 40), p.y}, {p.x, p.y + r.in(5, 40)}}, colour(), stroke()};
    case 6: {
      QImage img(r.below(12) + 4, r.below(12) + 4, QImage::Format_ARGB32_Premultiplied);
      img.fill(QColor::fromRgb(static_cast<QRgb>(0xff000000u | (r.gen() & 0xffffff))));
      return ImageItem{p, Anchor::NW, img, 0, 0, "bild"};
    }
    default: {
      const char* texts[] = {"Switch 12", "Haus A", "IP:10.0.0.7", "Kamera Hof Süd", "Notiz\nzweite Zeile"};
      TextItem t;
      t.at = {p.x + 0.25 * r.below(4), p.y};
      t.text = texts[r.below(5)];
      t.font = {r.below(2) ? 7 : 9, r.below(2) == 0, false};
      t.anchor = r.below(2) ? Anchor::W : Anchor::Center;
      t.fill = colours[r.below(4)];
      t.wrap = r.below(3) ? 0 : 50;
      t.layout = (shaped_texts && r.below(5) == 0 ? shaped : plain).layout(t.text, t.font, t.wrap);
      return t;
    }
  }
}

DisplayList list_of(const std::vector<DrawItem>& items, Color background) {
  DisplayList l;
  l.background = background;
  for (const auto& it : items) std::visit([&](const auto& v) { l.add(v); }, it);
  return l;
}

// Drawn alone, on this thread.
QImage from_nothing(const DisplayList& l, int w, int h) {
  set_frame_threads(1);
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::magenta);
  replay(l, img, QRectF(0, 0, w, h));
  set_frame_threads(0);
  return img;
}

// Four threads whatever the machine has, so that the banded paths run on a one-core runner too.
void replay_in_bands(const DisplayList& l, QImage& image, ReplayTiles& tiles,
                     const std::vector<QRect>& force) {
  set_frame_threads(4);
  replay_changes(l, image, tiles, force);
  set_frame_threads(0);
}

// Over random lists changed a few items at a time (moved, recoloured, added, taken out, restacked),
// small ones and ones large enough to be drawn in bands, with and without shaped texts (drawn on one
// thread only), with pixels something else painted over and said so, and with a new background; the
// lists large enough are painted in bands, the others and those with shaped texts alone.
TEST(ReplayChanges, EqualsAReplayFromNothing) {
  struct Case {
    int w, h, items;
    bool shaped;
  } cases[] = {{300, 200, 150, false}, {900, 500, 1300, false}, {900, 500, 1100, true}, {70, 40, 30, false}};
  TextLayouter plain, shaped(true);
  for (const Case& c : cases) {
    Rng r(static_cast<unsigned>(c.w + c.items));
    std::vector<DrawItem> items;
    for (int i = 0; i < c.items; ++i) items.push_back(random_item(r, c.w, c.h, plain, shaped, c.shaped));
    Color background = Color::of(0x111827);
    QImage shown(c.w, c.h, QImage::Format_RGB32);
    shown.fill(Qt::magenta);
    ReplayTiles tiles;
    const std::uint64_t banded_before = replays_in_bands();
    for (int step = 0; step < 40; ++step) {
      std::string what;
      std::vector<QRect> force;
      const int changes = step == 0 ? 0 : r.below(4) == 0 ? 0 : 1 + r.below(c.items / 10 + 1);
      for (int k = 0; k < changes; ++k) {
        const auto at = static_cast<std::size_t>(r.below(static_cast<int>(items.size())));
        switch (r.below(5)) {
          case 0:
            items[at] = random_item(r, c.w, c.h, plain, shaped, c.shaped);
            what += "new ";
            break;
          case 1:
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(at),
                         random_item(r, c.w, c.h, plain, shaped, c.shaped));
            what += "added ";
            break;
          case 2:
            if (items.size() > 2) items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
            what += "taken out ";
            break;
          case 3:
            if (at + 1 < items.size()) std::swap(items[at], items[at + 1]);
            what += "restacked ";
            break;
          default:
            if (auto* rect = std::get_if<RectItem>(&items[at])) rect->fill = Color::of(0x94a3b8);
            if (auto* t = std::get_if<TextItem>(&items[at])) t->at.x += 0.25;
            what += "recoloured ";
        }
      }
      if (step % 9 == 5) {
        // A child widget painted there.
        const QRect over(r.below(c.w), r.below(c.h), 1 + r.below(80), 1 + r.below(50));
        QPainter(&shown).fillRect(over, Qt::green);
        force.push_back(over);
        what += "painted over ";
      }
      if (step == 30) {
        background = Color::of(0xf8fafc);
        what += "background ";
      }
      const DisplayList list = list_of(items, background);
      replay_in_bands(list, shown, tiles, force);
      ASSERT_TRUE(shown == from_nothing(list, c.w, c.h))
          << c.w << "x" << c.h << " step " << step << ": " << what;
    }
    const std::uint64_t banded = replays_in_bands() - banded_before;
    if (c.items > 1024 && !c.shaped)
      EXPECT_GT(banded, 0u) << c.w << "x" << c.h;
    else
      EXPECT_EQ(banded, 0u) << c.w << "x" << c.h;
    // What did not change is left as it is: a pixel changed behind the replay's back stays.
    shown.setPixel(c.w / 2, c.h / 2, 0xff00ff00u);
    replay_in_bands(list_of(items, background), shown, tiles, {});
    EXPECT_EQ(shown.pixel(c.w / 2, c.h / 2), 0xff00ff00u) << c.w << "x" << c.h;
    // Pixels of unknown content are painted whole.
    tiles.forget();
    replay_in_bands(list_of(items, background), shown, tiles, {});
    EXPECT_TRUE(shown == from_nothing(list_of(items, background), c.w, c.h)) << c.w << "x" << c.h;
  }
}

// An image shared with another (a copy not yet written to) is painted in bands like any other: the
// pixels are taken from it once, so the copy keeps what it held and the image gets every band.
TEST(ReplayInBands, IntoASharedImageLeavesTheOtherCopyAsItWas) {
  constexpr int W = 900, H = 500;
  TextLayouter plain, shaped(true);
  Rng r(11);
  std::vector<DrawItem> items;
  for (int i = 0; i < 3000; ++i) items.push_back(random_item(r, W, H, plain, shaped, false));
  const DisplayList list = list_of(items, Color::of(0x111827));
  const QImage want = from_nothing(list, W, H);
  set_frame_threads(4);
  const std::uint64_t banded = replays_in_bands();
  for (int round = 0; round < 20; ++round) {
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    const QImage copy = image;
    replay(list, image, QRectF(0, 0, W, H));
    ASSERT_TRUE(image == want) << "round " << round;
    ASSERT_EQ(copy.pixel(W / 2, H / 2), QColor(Qt::magenta).rgb()) << "round " << round;
  }
  set_frame_threads(0);
  EXPECT_EQ(replays_in_bands() - banded, 20u);
}

// A list without a background paints over what the image held. The bands are painted again when they
// found glyphs or sprites missing, which only a background under each band makes harmless: such a list
// gives the pixels of drawing it alone, sprites of new sizes and all.
TEST(ReplayInBands, AListWithoutABackgroundPaintsAsDrawnAlone) {
  constexpr int W = 900, H = 500;
  TextLayouter plain, shaped(true);
  Rng r(23);
  std::vector<DrawItem> items;
  for (int i = 0; i < 3000; ++i) items.push_back(random_item(r, W, H, plain, shaped, false));
  const DisplayList list = list_of(items, Color::none());
  const auto painted = [&](int threads) {
    set_frame_threads(threads);
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    replay(list, image, QRectF(0, 0, W, H));
    set_frame_threads(0);
    return image;
  };
  const QImage banded = painted(4);
  EXPECT_TRUE(banded == painted(1));
}

// An item of an overview map: a small rectangle (a device) or a line (a cable, some long), at
// fractional places, in a few widths, some dashed, some without fill or outline; never in the
// background's colour unless `background` is given.
DrawItem map_item(Rng& r, int w, int h, std::optional<Color> background = std::nullopt) {
  std::vector<Color> colours = {Color::of(0xf4a261), Color::of(0x1e3a5f), Color::of(0x4fa3f7),
                                Color::of(0x52b788)};
  if (background) colours.push_back(*background);
  const auto colour = [&] {
    return colours[static_cast<std::size_t>(r.below(static_cast<int>(colours.size())))];
  };
  const auto stroke = [&] {
    Stroke s(colour(), r.below(5) ? 1 : r.in(0.3, 3.2));
    if (r.below(8) == 0) s.dash = Dash{r.below(4) + 1, r.below(3) + 1};
    return s;
  };
  // A crowd in the middle, a few elsewhere, none at the image's edges.
  const auto point = [&] {
    return r.below(4) ? Pt{r.in(w * 0.3, w * 0.6), r.in(h * 0.3, h * 0.6)}
                      : Pt{r.in(8, w - 8), r.in(8, h - 8)};
  };
  const Pt p = point();
  if (r.below(3)) {
    RectItem rect{p, {p.x + r.in(0.5, 4), p.y + r.in(0.5, 4)}, colour(), stroke()};
    if (r.below(10) == 0) rect.fill = Color::none();
    if (r.below(10) == 0) rect.outline.color = Color::none();
    return rect;
  }
  const Pt q = r.below(5) == 0 ? Pt{p.x, r.in(0, h)} : r.below(4) == 0 ? Pt{r.in(0, w), p.y} : point();
  return LineItem{p, q, stroke()};
}

// The picture of a list whose items are replaced in place a few at a time (moved a little, or anew),
// painted again only where they were and are, equals the list replayed from nothing: over maps of
// lines and rectangles (painted from the list's end back while they cover what lies below), sparse
// and crowded, also with items in the background's colour, and with items of other kinds among them
// (painted in list order). In the map of a large project the cards follow each other in rows down a
// narrow strip, so that runs of them lie far from a change and are passed over whole.
TEST(ReplayReplaced, EqualsAReplayFromNothing) {
  struct Case {
    const char* name;
    int items;
    bool background_colour, other_kinds, in_rows;
  } cases[] = {{"crowded", 3000, false, false, false},
               {"sparse", 60, false, false, false},
               {"background colour", 3000, true, false, false},
               {"other kinds", 1500, false, true, false},
               {"cards in rows", 6000, false, false, true}};
  TextLayouter plain, shaped(true);
  constexpr int W = 182, H = 112;
  const Color background = Color::of(0x0a1020);
  for (const Case& c : cases) {
    Rng r(static_cast<unsigned>(c.items) + (c.background_colour ? 7u : 0u) + (c.other_kinds ? 13u : 0u));
    const auto item = [&] {
      if (c.other_kinds && r.below(20) == 0) return random_item(r, W, H, plain, shaped, false);
      return map_item(r, W, H,
                      c.background_colour && r.below(30) == 0 ? std::optional(background) : std::nullopt);
    };
    std::vector<DrawItem> items;
    for (int i = 0; i < c.items; ++i) {
      if (c.in_rows && i >= c.items / 3) {
        // Two cards side by side per row, a third of a pixel further down each row.
        const int card = i - c.items / 3;
        const Pt at{90.0 + (card % 2) * 0.3, 8.0 + (card / 2) * (H - 16.0) / (c.items / 3.0)};
        items.push_back(
            RectItem{at, {at.x + 2, at.y + 2}, Color::of(0x1e3a5f), Stroke(Color::of(0x4fa3f7), 1)});
      } else if (c.in_rows) {
        // The cables between them: straight lines down the strip, most of them short.
        const double y = r.in(8, H - 8), to = r.below(5) ? y + r.in(-4, 4) : r.in(8, H - 8);
        items.push_back(LineItem{{r.in(90, 92), y}, {r.in(90, 92), to}, Stroke(Color::of(0xf4a261), 1)});
      } else {
        items.push_back(item());
      }
    }
    DisplayList list = list_of(items, background);
    QImage shown(W, H, QImage::Format_ARGB32_Premultiplied);
    KeptReach kept;
    replay_keeping_reach(list, shown, kept);
    const std::uint64_t from_the_top = replaced_parts_from_the_top();
    for (int step = 0; step < 60; ++step) {
      std::vector<std::uint32_t> changed;
      for (int k = 1 + r.below(3); k > 0; --k) {
        const auto at = static_cast<std::uint32_t>(r.below(static_cast<int>(list.size())));
        DrawItem& it = list.item_at(at);
        // Mostly moved by a fraction of a pixel or a few pixels, as a dragged device's card and cables.
        const Pt by{r.below(2) ? r.in(-0.6, 0.6) : r.in(-5, 5), r.below(2) ? r.in(-0.6, 0.6) : r.in(-5, 5)};
        if (auto* rect = std::get_if<RectItem>(&it); rect && r.below(4)) {
          rect->p1 = {rect->p1.x + by.x, rect->p1.y + by.y},
          rect->p2 = {rect->p2.x + by.x, rect->p2.y + by.y};
        } else if (auto* line = std::get_if<LineItem>(&it); line && r.below(4)) {
          line->b = {line->b.x + by.x, line->b.y + by.y};
        } else {
          it = item();
        }
        changed.push_back(at);
      }
      replay_replaced(list, shown, kept, changed);
      QImage want(W, H, QImage::Format_ARGB32_Premultiplied);
      replay(list, want, QRectF(0, 0, W, H));
      ASSERT_TRUE(shown == want) << c.name << ", step " << step;
    }
    if (!c.other_kinds) {
      EXPECT_GT(replaced_parts_from_the_top(), from_the_top) << c.name;
    }
  }
}

}  // namespace
}  // namespace kolvera
