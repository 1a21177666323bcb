#include "view/band_painter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

#include "view/frame_workers.h"
#include "view/raster_pixels.h"
#include "view/replay_rects.h"
#include "view/sprite_cache.h"
#include "view/text_layout.h"

namespace kolvera {

namespace {

// From how many items on a whole image a replay draws in bands side by side.
constexpr std::size_t BANDED_ITEMS = 1024;
// Bands of at least 16 rows: the overview map's 112 rows of 150,000 items are worth the threads too.
constexpr int BAND_ROWS = 16;

// A band of the image drawn on a thread of its own: its pixel rows, and its rows of tiles when the
// replay paints only what changed.
struct Band {
  int y0 = 0, y1 = 0;
  int row0 = 0, row1 = 0;
};

// The parts of a band to paint: all of it, or the runs of its changed tiles, a run of rows with the
// same columns in one rectangle. A single unchanged tile between changed ones is painted with them.
std::vector<QRect> band_rects(const DisplayList& list, const std::vector<ItemReach>& reach,
                              const std::vector<std::uint32_t>& mine, const Band& band, int width,
                              TileChanges* ch) {
  if (!ch) return {QRect(0, band.y0, width, band.y1 - band.y0)};
  const ReplayTiles::Grid& g = ch->grid;
  const int T = ReplayTiles::TILE;
  const std::size_t first = static_cast<std::size_t>(band.row0) * static_cast<std::size_t>(g.cols);
  const std::size_t count =
      static_cast<std::size_t>(band.row1 - band.row0) * static_cast<std::size_t>(g.cols);
  std::uint64_t* sigs = ch->sigs.data() + first;
  ReplayTiles::fold(list, reach, mine, g, band.row0, band.row1, sigs);
  std::vector<char> dirty(count, 1);
  if (ch->before) {
    const std::uint64_t* old = ch->before->sigs().data() + first;
    for (std::size_t k = 0; k < count; ++k) dirty[k] = old[k] != sigs[k];
    if (ch->force)
      for (const QRect& f : *ch->force) {
        const int c1 = std::max(0, f.left() / T), c2 = std::min(g.cols - 1, f.right() / T);
        const int r1 = std::max(band.row0, f.top() / T), r2 = std::min(band.row1 - 1, f.bottom() / T);
        for (int r = r1; r <= r2; ++r)
          for (int c = c1; c <= c2; ++c) dirty[static_cast<std::size_t>((r - band.row0) * g.cols + c)] = 1;
      }
  }
  // A band mostly changed is painted whole: cutting it up would draw what reaches several parts again
  // for each.
  if (std::count(dirty.begin(), dirty.end(), 1) * 5 >= static_cast<std::ptrdiff_t>(count) * 3)
    return {QRect(0, band.y0, width, band.y1 - band.y0)};
  std::vector<QRect> out;
  struct Open {
    int c1, c2;
    std::size_t at;
  };
  std::vector<Open> above, here;
  for (int r = band.row0; r < band.row1; ++r) {
    const char* row = dirty.data() + static_cast<std::ptrdiff_t>(r - band.row0) * g.cols;
    here.clear();
    for (int c = 0; c < g.cols;) {
      if (!row[c]) {
        ++c;
        continue;
      }
      const int c1 = c;
      while (c + 1 < g.cols && (row[c + 1] || (c + 2 < g.cols && row[c + 2]))) ++c;
      const int c2 = c++;
      const int y = r * T, h = std::min(T, band.y1 - y);
      auto same =
          std::find_if(above.begin(), above.end(), [&](const Open& o) { return o.c1 == c1 && o.c2 == c2; });
      if (same != above.end()) {
        out[same->at].setBottom(y + h - 1);
        here.push_back(*same);
      } else {
        out.emplace_back(c1 * T, y, std::min((c2 + 1) * T, width) - c1 * T, h);
        here.push_back({c1, c2, out.size() - 1});
      }
    }
    std::swap(above, here);
  }
  return out;
}

// Measures items [from, to) of the list. A text's layout lies elsewhere in memory: it is asked for
// a few items ahead.
void measure_share(const DisplayList& list, std::size_t from, std::size_t to, std::vector<ItemReach>& reach) {
  constexpr std::size_t LAYOUT_AHEAD = 8;
  const DrawItem* items = list.items().data();
  for (std::size_t i = from; i < to; ++i) {
    if (i + LAYOUT_AHEAD < to)
      if (const auto* t = std::get_if<TextItem>(&items[i + LAYOUT_AHEAD]); t && t->layout)
        __builtin_prefetch(t->layout.get());
    reach[i] = ItemReach::of(items[i]);
  }
}

// A plain line as the replay cuts and rounds it: pixel columns (rows when horizontal) [c1, c2)
// across it, [p1, p2) along it, within a w × h image, the whole clip each band cuts its lines against.
struct PlainLine {
  std::uint32_t index = 0;
  bool horizontal = false, dashed = false;
  int c1 = 0, c2 = 0, p1 = 0, p2 = 0;
};

// The plain lines of items [from, to) that write pixels, in list order.
void plain_lines(const DisplayList& list, std::size_t from, std::size_t to, int w, int h,
                 std::vector<PlainLine>& out) {
  const DrawItem* items = list.items().data();
  for (std::size_t i = from; i < to; ++i) {
    const auto* l = std::get_if<LineItem>(&items[i]);
    if (!l || !l->stroke.color.set) continue;
    const Pt a = l->a, b = l->b;
    if (!(a.x == b.x || a.y == b.y)) continue;
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
    const double m = l->stroke.width + 2;
    double t0 = 0, t1 = 1;
    if (!clip_segment(a, b, PixelBox{-m, -m, w + m, h + m}, t0, t1)) continue;
    const Pt ca{a.x * (1 - t0) + b.x * t0, a.y * (1 - t0) + b.y * t0};
    const Pt cb{a.x * (1 - t1) + b.x * t1, a.y * (1 - t1) + b.y * t1};
    const RasterPixels::AxisPixels px = RasterPixels::axis_pixels(ca, cb, l->stroke, 1.0);
    const int across = px.horizontal ? h : w, along = px.horizontal ? w : h;
    const int p1 = std::max(px.p1, 0), p2 = std::min(px.p2, along);
    if (px.c1 < 0 || px.c1 >= across || p1 >= p2) continue;
    out.push_back({static_cast<std::uint32_t>(i), px.horizontal, !l->stroke.dash.empty(), px.c1,
                   std::min(px.c2, across), p1, p2});
  }
}

// Of the plain lines (in list order, share after share), the positions of those whose pixels a later
// opaque plain line writes over entirely: leaving them out paints the same image. Many long cables of a
// large project cross the view on the same few pixel columns.
std::vector<std::uint32_t> covered_lines(const std::vector<std::vector<PlainLine>>& shares, int w, int h) {
  std::vector<std::uint32_t> covered;
  // Of the later lines on each pixel column (row), the few longest.
  struct Later {
    int c2 = 0, p1 = 0, p2 = 0;
  };
  constexpr int KEPT = 4;
  std::vector<std::array<Later, KEPT>> across[2];
  for (auto s = shares.rbegin(); s != shares.rend(); ++s)
    for (auto l = s->rbegin(); l != s->rend(); ++l) {
      auto& lines = across[l->horizontal ? 1 : 0];
      if (lines.empty()) lines.resize(static_cast<std::size_t>(l->horizontal ? h : w));
      auto& later = lines[static_cast<std::size_t>(l->c1)];
      bool hidden = false;
      for (const Later& k : later) hidden = hidden || (k.c2 >= l->c2 && k.p1 <= l->p1 && k.p2 >= l->p2);
      if (hidden) {
        covered.push_back(l->index);
        continue;
      }
      if (l->dashed) continue;
      // Takes the place of the shortest kept.
      Later* shortest = &later[0];
      for (Later& k : later)
        if (k.p2 - k.p1 < shortest->p2 - shortest->p1) shortest = &k;
      if (shortest->p2 - shortest->p1 < l->p2 - l->p1) *shortest = Later{l->c2, l->p1, l->p2};
    }
  return covered;
}

}  // namespace

int band_threads(const DisplayList& list, const QImage& image) {
  if (list.size() < BANDED_ITEMS || !list.background.set || image.devicePixelRatio() != 1 ||
      image.height() < 4 * BAND_ROWS || !raster_format(image))
    return 1;
  return std::clamp(std::min(frame_threads(), image.height() / BAND_ROWS), 1, 16);
}

// The image is cut into more bands than threads, which take the next band left as they finish: the
// bands' work differs (texts, long lines), and a thread may be held up by others on the machine.
bool paint_in_bands(const DisplayList& list, const ImagePixels& image, int threads, TileChanges* changes,
                    std::vector<ItemReach>& reach) {
  // Bands of whole rows of tiles when only what changed is painted.
  std::vector<Band> bands;
  const int rows = changes ? changes->grid.rows : 0;
  const int band_h =
      changes ? ReplayTiles::TILE : std::max(BAND_ROWS, (image.h + 3 * threads - 1) / (3 * threads));
  for (int y = 0, r = 0; y < image.h; y += band_h, ++r)
    bands.push_back({y, std::min(image.h, y + band_h), changes ? r : 0, changes ? std::min(r + 1, rows) : 0});
  const int count = static_cast<int>(bands.size());

  // Each thread measures a share of the list and sorts it by the bands its items may reach, in list
  // order; a band reads the shares one after the other.
  reach.assign(list.size(), ItemReach());
  std::vector<std::vector<PlainLine>> lines(static_cast<std::size_t>(threads));
  const bool measured = FrameWorkers::get().run(threads, [&](int k) {
    const std::size_t from = list.size() * k / threads, to = list.size() * (k + 1) / threads;
    measure_share(list, from, to, reach);
    plain_lines(list, from, to, image.w, image.h, lines[static_cast<std::size_t>(k)]);
  });
  if (!measured) {
    reach.clear();
    return false;
  }
  // What reaches nothing is neither painted nor part of a tile's fingerprint.
  for (std::uint32_t i : covered_lines(lines, image.w, image.h)) reach[i] = ItemReach();
  std::vector<std::vector<std::vector<std::uint32_t>>> shares(static_cast<std::size_t>(threads));
  std::atomic<bool> alone{false};
  const bool sorted = FrameWorkers::get().run(threads, [&](int k) {
    auto& mine = shares[static_cast<std::size_t>(k)];
    mine.assign(static_cast<std::size_t>(count), {});
    const std::size_t from = list.size() * k / threads, to = list.size() * (k + 1) / threads;
    bool any_alone = false;
    for (std::size_t i = from; i < to; ++i) {
      const ItemReach& r = reach[i];
      any_alone = any_alone || r.alone();
      constexpr float M = reach_margin::PICK;
      if (r.empty() || r.y2() + M < 0 || r.y1() - M >= image.h) continue;
      const int b1 = std::clamp(static_cast<int>(std::floor((double(r.y1()) - M) / band_h)), 0, count - 1);
      const int b2 = std::clamp(static_cast<int>(std::floor((double(r.y2()) + M) / band_h)), 0, count - 1);
      for (int b = b1; b <= b2; ++b)
        mine[static_cast<std::size_t>(b)].push_back(static_cast<std::uint32_t>(i));
    }
    if (any_alone) alone = true;
  });
  if (!sorted) reach.clear();
  if (!sorted || alone) return false;

  // A glyph or sprite a band needs and the caches lack is painted here after the bands have run, and
  // the bands run again; that happens only at the first frame with new sizes.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ReplayMisses missing;
    std::mutex found;
    std::atomic<int> next{0};
    const bool drawn = FrameWorkers::get().run(threads, [&](int) {
      ReplayMisses own;
      std::vector<std::uint32_t> mine;
      for (int b; (b = next.fetch_add(1)) < count;) {
        mine.clear();
        for (const auto& share : shares) {
          const auto& part = share[static_cast<std::size_t>(b)];
          mine.insert(mine.end(), part.begin(), part.end());
        }
        paint_rects(list, reach, image, mine, band_rects(list, reach, mine, bands[b], image.w, changes),
                    ReplayMode::Band, own);
      }
      if (own.glyphs.empty() && own.sprites.empty()) return;
      const std::lock_guard<std::mutex> lock(found);
      missing.glyphs.insert(missing.glyphs.end(), own.glyphs.begin(), own.glyphs.end());
      missing.sprites.insert(missing.sprites.end(), own.sprites.begin(), own.sprites.end());
    });
    if (!drawn) return false;
    if (missing.glyphs.empty() && missing.sprites.empty()) return true;
    for (const auto& g : missing.glyphs) glyph_mask(*g.face, g.glyph, g.quarter);
    for (const auto& k : missing.sprites)
      if (!find_sprite(k)) add_sprite(k);
  }
  return false;  // the sprite cache cannot hold the frame: drawn alone, which paints as it goes
}

void paint_changes_alone(const DisplayList& list, const ImagePixels& image, TileChanges& changes,
                         std::vector<ItemReach>& reach) {
  if (reach.size() != list.size()) {
    reach.assign(list.size(), ItemReach());
    measure_share(list, 0, list.size(), reach);
  }
  std::vector<std::uint32_t> all(list.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint32_t>(i);
  const Band band{0, image.h, 0, changes.grid.rows};
  ReplayMisses unused;
  paint_rects(list, reach, image, all, band_rects(list, reach, all, band, image.w, &changes),
              ReplayMode::Draw, unused);
}

}  // namespace kolvera
