/*
 * Reduces each item of a display list to a box of pixels and a 64-bit fingerprint, then mixes the
 * fingerprints into one hash per image tile, so that two lists can be compared tile by tile.
 * ItemReach::of comes first and joins the two measures, from item_reach and item_sig.
 * ReplayTiles::fold then reads them by the item's index, so `reach` must run parallel to the list
 * and be current with it. Boxes may be too large, which costs repainting, but not too small, which
 * would leave stale pixels. Nothing here keeps state between calls: fold writes only to the
 * caller's array.
 */
#include "view/replay_tiles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

namespace kolvera {

namespace {

// The fingerprint of an item: every value its pixels depend on, in order.
class Sig {
 public:
  // The kind goes in first, so a rectangle and an oval with the same corners, fill and outline get
  // different fingerprints.
  explicit Sig(std::size_t kind) { add(kind + 1); }
  void add(std::uint64_t v) {
    // Multiplying carries a change only towards the higher bits; the shift below brings it back
    // down. Both steps can be undone, so two equally long sequences that differ in a single value
    // end in different fingerprints.
    h_ = (h_ ^ v) * 0x100000001b3ull;
    h_ ^= h_ >> 31;
  }
  void add(double v) { add(std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v)); }  // -0 draws as 0
  void add(bool v) { add(static_cast<std::uint64_t>(v)); }
  void add(int v) { add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
  void add(Pt p) { add(p.x), add(p.y); }
  // Bit 24 marks a set colour: a set colour whose rgb is 0 adds 0x1000000, an unset one adds 0.
  void add(Color c) { add(static_cast<std::uint64_t>(c.set ? c.rgb | 0x1000000u : 0)); }
  void add(const Stroke& s) {
    add(s.color), add(s.width), add(static_cast<int>(s.cap)), add(static_cast<int>(s.dash.count));
    for (std::uint8_t i = 0; i < s.dash.count; ++i) add(static_cast<int>(s.dash.len[i]));
  }
  void add(std::string_view text) {
    // The length goes in before the bytes because the last word is padded with zeros: without it,
    // a text and the same text with a zero byte appended could hash alike. Three bytes make one
    // padded word; eight make one full word and then a zero word.
    add(static_cast<std::uint64_t>(text.size()));
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, text.data() + i, 8);
      add(w);
    }
    std::uint64_t w = 0;
    std::memcpy(&w, text.data() + i, text.size() - i);
    add(w);
  }
  void add(const std::vector<Pt>& pts) {
    // The count keeps points from running into the values added after them.
    add(static_cast<std::uint64_t>(pts.size()));
    for (const Pt& p : pts) add(p);
  }
  std::uint64_t value() const { return h_ * 0x9e3779b97f4a7c15ull; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

std::uint64_t item_sig(const DrawItem& item) {
  Sig s(item.index());
  std::visit(
      [&](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, LineItem>) {
          s.add(it.a), s.add(it.b), s.add(it.stroke);
        } else if constexpr (std::is_same_v<T, PolylineItem>) {
          s.add(it.points), s.add(it.stroke), s.add(it.smooth_steps), s.add(it.path);
        } else if constexpr (std::is_same_v<T, RectItem> || std::is_same_v<T, OvalItem>) {
          s.add(it.p1), s.add(it.p2), s.add(it.fill), s.add(it.outline);
        } else if constexpr (std::is_same_v<T, RoundRectItem>) {
          s.add(it.p1), s.add(it.p2), s.add(it.radius), s.add(it.fill), s.add(it.outline);
        } else if constexpr (std::is_same_v<T, PolygonItem>) {
          s.add(it.points), s.add(it.fill), s.add(it.outline);
        } else if constexpr (std::is_same_v<T, TextItem>) {
          // A layout is made from the text, font and wrap width alone.
          s.add(it.at), s.add(std::string_view(it.text)), s.add(it.font.size), s.add(it.font.bold);
          s.add(it.font.italic), s.add(static_cast<int>(it.anchor)), s.add(it.fill), s.add(it.wrap);
          s.add(it.layout != nullptr);
          if (it.layout) s.add(it.layout->width), s.add(it.layout->line_height), s.add(it.layout->plain);
        } else if constexpr (std::is_same_v<T, ImageItem>) {
          s.add(it.at), s.add(static_cast<int>(it.anchor)), s.add(it.w), s.add(it.h);
          // The cache key stands for the image's contents without reading its pixels. Equal
          // pictures held as separate images have different keys, which costs a repaint but leaves
          // nothing stale.
          s.add(static_cast<std::uint64_t>(it.image.cacheKey()));
        }
      },
      item);
  return s.value();
}

// Folds `sig` into the tiles of columns [c1, c2] of row r (clamped to the grid).
inline void fold_run(std::uint64_t* row, int cols, double x1, double x2, std::uint64_t sig) {
  constexpr double T = ReplayTiles::TILE;
  // Written as negations so that a NaN end returns here too, before the casts to int. Infinite
  // ends are settled by the comparisons below. With ten columns, a run from -5 to 70 marks columns
  // 0 to 2.
  if (!(x2 >= 0) || !(x1 < cols * T)) return;
  const int c1 = x1 <= 0 ? 0 : static_cast<int>(x1 / T);
  const int c2 = x2 >= cols * T ? cols - 1 : static_cast<int>(x2 / T);
  for (int c = c1; c <= c2; ++c) {
    // The multiplication between one xor and the next makes the order count, so two overlapping
    // items that swap places in the stack change the tile's hash.
    std::uint64_t h = (row[c] ^ sig) * 0x9e3779b97f4a7c15ull;
    row[c] = h ^ (h >> 29);
  }
}

// A line's tiles: in each row of tiles, those its stretch in that row reaches, `m` pixels around.
void fold_segment(Pt a, Pt b, double m, const ReplayTiles::Grid& g, int row0, int row1, std::uint64_t* out,
                  std::uint64_t sig) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  constexpr double T = ReplayTiles::TILE;
  const double ylo = std::min(a.y, b.y) - m, yhi = std::max(a.y, b.y) + m;
  // Clamped before the cast so that far coordinates fit an int. A line wholly above the image
  // gives r2 = -1, and the loop does not run.
  const int r1 = std::max(row0, static_cast<int>(std::clamp(std::floor(ylo / T), -1.0, 1e6)));
  const int r2 = std::min(row1 - 1, static_cast<int>(std::clamp(std::floor(yhi / T), -1.0, 1e6)));
  // Along an axis, or within two rows of tiles, the line's box is as narrow.
  const bool boxed = a.x == b.x || a.y == b.y || r2 - r1 <= 1;
  for (int r = r1; r <= r2; ++r) {
    double x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x);
    // A level line counts as boxed, so the divisions by b.y - a.y have no zero divisor.
    if (!boxed) {
      // Where the line runs within the row's pixels widened by m.
      const double t1 = (r * T - m - a.y) / (b.y - a.y), t2 = ((r + 1) * T + m - a.y) / (b.y - a.y);
      // A rising line gives t1 and t2 in reverse, hence min and max; clamping holds rows touched
      // only by the margin to the line's end. From (0,0) to (320,320) with m = 5, row 3 widens to
      // y 91–133, so x runs from 91 to 133, and with the margin from 86 to 138: columns 2 to 4.
      const double lo = std::clamp(std::min(t1, t2), 0.0, 1.0), hi = std::clamp(std::max(t1, t2), 0.0, 1.0);
      const double xa = a.x + (b.x - a.x) * lo, xb = a.x + (b.x - a.x) * hi;
      x1 = std::min(xa, xb), x2 = std::max(xa, xb);
    }
    fold_run(out + static_cast<std::ptrdiff_t>(r - row0) * g.cols, g.cols, x1 - m, x2 + m, sig);
  }
}

}  // namespace

std::optional<PixelBox> item_reach(const DrawItem& item) {
  const auto around = [](double x1, double y1, double x2, double y2, double m) {
    return PixelBox{std::min(x1, x2) - m, std::min(y1, y2) - m, std::max(x1, x2) + m, std::max(y1, y2) + m};
  };
  const auto points = [&](const std::vector<Pt>& pts, double m) -> std::optional<PixelBox> {
    if (pts.empty()) return std::nullopt;
    PixelBox b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const auto& q : pts)
      b = {std::min(b.x1, q.x), std::min(b.y1, q.y), std::max(b.x2, q.x), std::max(b.y2, q.y)};
    return around(b.x1, b.y1, b.x2, b.y2, m);
  };
  // Sprites reach past their shape by the outline and a margin.
  const auto shape = [&](Pt p1, Pt p2, const Stroke& outline) {
    return around(p1.x, p1.y, p2.x, p2.y, outline.width + reach_margin::SHAPE);
  };
  if (const auto* l = std::get_if<LineItem>(&item))
    return around(l->a.x, l->a.y, l->b.x, l->b.y, l->stroke.width + reach_margin::LINE);
  if (const auto* r = std::get_if<RectItem>(&item)) return shape(r->p1, r->p2, r->outline);
  if (const auto* rr = std::get_if<RoundRectItem>(&item)) return shape(rr->p1, rr->p2, rr->outline);
  if (const auto* o = std::get_if<OvalItem>(&item)) return shape(o->p1, o->p2, o->outline);
  if (const auto* t = std::get_if<TextItem>(&item)) {
    const auto box = text_box(*t);
    if (!box) return std::nullopt;
    // The layout is read only after text_box gave a box, so text_box must give none for a text
    // without a layout.
    const double m = t->layout->line_height + reach_margin::TEXT;
    return around(box->x1, box->y1, box->x2, box->y2, m);
  }
  // fold picks the points and margin of a polyline in the same way; the two must change together.
  if (const auto* pl = std::get_if<PolylineItem>(&item))
    return points(pl->smooth_steps > 0 ? pl->path : pl->points, pl->stroke.width + reach_margin::LINE);
  if (const auto* g = std::get_if<PolygonItem>(&item))
    return points(g->points, g->outline.width + reach_margin::LINE);
  if (const auto* i = std::get_if<ImageItem>(&item)) {
    if (i->image.isNull()) return std::nullopt;
    // Each side falls back to the image's own size by itself: w = 0 and h = 20 on a 64 × 32 image
    // give 64 × 20.
    const double w = i->w > 0 ? i->w : i->image.width(), h = i->h > 0 ? i->h : i->image.height();
    const Pt o = anchor_origin(i->at, i->anchor, w, h);
    return around(o.x, o.y, o.x + w, o.y + h, reach_margin::IMAGE);
  }
  // A new kind of item needs a branch here and in item_sig. Without one here it counts as drawing
  // nothing and fold skips it; without one there its fingerprint holds only its kind.
  return std::nullopt;
}

bool drawn_alone(const DrawItem& item) {
  if (const auto* t = std::get_if<TextItem>(&item))
    return t->layout && t->layout->line_count() > 0 && !t->layout->plain;
  return false;
}

ItemReach ItemReach::of(const DrawItem& item) {
  ItemReach r;
  r.sig_ = item_sig(item);
  const std::optional<PixelBox> box = item_reach(item);
  // The item keeps its fingerprint, but the box stays inverted as constructed, so empty() is true.
  if (!box) return r;
  // Whole pixels, widened outwards; beyond ten million pixels every pixel is as far as any, and a box
  // of NaN reaches everywhere: what it draws cannot be told.
  const auto whole = [](double v, double inf) {
    // A float holds whole numbers exactly up to 2^24, so within this limit the cast cannot round
    // an edge inwards.
    return static_cast<float>(std::isnan(v) ? inf : std::clamp(v, -1e7, 1e7));
  };
  r.x1_ = whole(std::floor(box->x1), -1e7), r.y1_ = whole(std::floor(box->y1), -1e7);
  r.x2_ = whole(std::ceil(box->x2), 1e7), r.y2_ = whole(std::ceil(box->y2), 1e7);
  r.alone_ = drawn_alone(item);
  return r;
}

ReplayTiles::Grid ReplayTiles::grid_of(int w, int h, Color background) {
  // Rounded up, so a partial tile at the edge counts: a width of 100 gives 4 columns.
  return {w, h, (w + TILE - 1) / TILE, (h + TILE - 1) / TILE,
          background.set ? background.rgb | 0x1000000u : 0};
}

void ReplayTiles::fold(const DisplayList& list, const std::vector<ItemReach>& reach,
                       const std::vector<std::uint32_t>& items, const Grid& g, int row0, int row1,
                       std::uint64_t* out) {
  constexpr double T = TILE;
  // A tile no item reaches keeps this value. Tiles do not depend on each other, so separate ranges
  // of rows can be folded apart, each into its own part of the array.
  std::fill(out, out + static_cast<std::ptrdiff_t>(row1 - row0) * g.cols,
            0x5bd1e9955bd1e995ull ^ g.background);
  for (std::uint32_t i : items) {
    const DrawItem& it = list.items()[i];
    const ItemReach& at = reach[i];
    if (at.empty()) continue;
    const std::uint64_t sig = at.sig();
    // Lines mark the tiles along them only: a long cable's box would cover half the canvas.
    if (const auto* l = std::get_if<LineItem>(&it)) {
      fold_segment(l->a, l->b, l->stroke.width + reach_margin::LINE, g, row0, row1, out, sig);
      continue;
    }
    if (const auto* pl = std::get_if<PolylineItem>(&it)) {
      const auto& pts = pl->smooth_steps > 0 ? pl->path : pl->points;
      const double m = pl->stroke.width + reach_margin::LINE;
      // A single point has no pair for the loop below, so it is folded as a segment of no length.
      if (pts.size() == 1) fold_segment(pts[0], pts[0], m, g, row0, row1, out, sig);
      // A tile near a joint takes the fingerprint once for each segment reaching it. The same
      // polyline repeats this identically, so comparisons still hold.
      for (std::size_t k = 0; k + 1 < pts.size(); ++k)
        fold_segment(pts[k], pts[k + 1], m, g, row0, row1, out, sig);
      continue;
    }
    const int r1 = std::max(row0, static_cast<int>(std::floor(std::max(-T, double(at.y1())) / T)));
    // The floor matters above the image: y2 = -10 gives row -1 and marks nothing, where a bare
    // cast would give row 0. A box from y 40 to 100 marks rows 1 to 3.
    const int r2 = std::min(row1 - 1, static_cast<int>(std::floor(double(at.y2()) / T)));
    for (int r = r1; r <= r2; ++r)
      fold_run(out + static_cast<std::ptrdiff_t>(r - row0) * g.cols, g.cols, at.x1(), at.x2(), sig);
  }
}

}  // namespace kolvera
