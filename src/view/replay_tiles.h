#pragma once
// Which parts of an image a replay has to paint again. The image is cut into square tiles; a tile's
// fingerprint folds, in stacking order, the fingerprints of every item that may reach it. Where a
// tile's fingerprint equals the one of the list last replayed into the same pixels, those pixels are
// already what the replay would paint, and are left as they are.
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "view/display_list.h"
#include "view/text_layout.h"

namespace kolvera {

// The margins (canvas pixels) that decide which items reach which band of the image and which tile. An
// item's reach is its geometry widened by its margin (item_reach); the band painter gives a band, and
// each rectangle of it, every item whose reach comes within PICK of it; the tile fingerprints fold a
// line into the tiles along it, widened by LINE. Were one of them narrower than the pixels an item
// paints, a band or tile would miss the item. Every band and rectangle is filled with the background
// before its items, so painting one again (after a band found glyphs or sprites missing, or alone when
// the threads fail) gives the same pixels: a list without a background is never painted in bands.
namespace reach_margin {
inline constexpr double LINE = 4;   // past a line's width: lines, polylines, polygons' outlines
inline constexpr double SHAPE = 6;  // past an outline's width: a sprite's padding and sub-pixel offset
inline constexpr double TEXT = 2;   // past a text's box and one line height: glyphs past their lines
inline constexpr double IMAGE = 2;  // around an image, placed to whole pixels
inline constexpr float PICK = 2;    // around a band or rectangle, when picking its items
// A polyline within FAR of the whole image is drawn by the painter in one go, one reaching further
// segment by segment, cut to the image (the dasher would walk all its length). Decided against the
// whole image, never a band, so that every band draws it alike.
inline constexpr double FAR = 2000;
}  // namespace reach_margin

// The area an item's pixels may fall in, generously (lines' widths, sprites' margins, glyphs reaching
// past their lines); none for an item that draws nothing.
std::optional<PixelBox> item_reach(const DrawItem& item);
// Whether the replay draws the item on one thread only: shaped texts keep the font engines of the
// thread that first drew them. Decided by the item alone, wherever it lies.
bool drawn_alone(const DrawItem& item);
// What the replay measures of an item: the area its pixels may reach and a fingerprint of what it
// draws.
class ItemReach {
 public:
  // The replay draws an item like this on one thread only (a shaped text).
  bool alone() const { return alone_; }
  float x1() const { return x1_; }
  float y1() const { return y1_; }
  float x2() const { return x2_; }
  float y2() const { return y2_; }
  bool empty() const { return !(x1_ <= x2_ && y1_ <= y2_); }
  // Equal for two items only when they draw the same pixels (but with a chance of 2^-64).
  std::uint64_t sig() const { return sig_; }

  ItemReach() = default;
  static ItemReach of(const DrawItem& item);

 private:
  float x1_ = INFINITY, y1_ = INFINITY, x2_ = -INFINITY, y2_ = -INFINITY;
  std::uint64_t sig_ = 0;
  bool alone_ = false;
};

// The tiles of the pixels a canvas replays into, with the fingerprints of the list last replayed there.
class ReplayTiles {
 public:
  static constexpr int TILE = 32;  // pixels

  // What the image holds is unknown: the next replay paints everything.
  void forget() { valid_ = false; }
  bool valid() const { return valid_; }

  // The grid of a w × h image; the fingerprints are kept only for the same grid and background.
  struct Grid {
    int w = 0, h = 0, cols = 0, rows = 0;
    std::uint32_t background = 0;
    bool operator==(const Grid&) const = default;
  };
  static Grid grid_of(int w, int h, Color background);

  // Folds the fingerprints of `items` (indices into `list` and its `reach`, ascending) into the tiles
  // of rows [row0, row1) of `out` (grid.cols values a row, from row0).
  static void fold(const DisplayList& list, const std::vector<ItemReach>& reach,
                   const std::vector<std::uint32_t>& items, const Grid& grid, int row0, int row1,
                   std::uint64_t* out);

  const Grid& grid() const { return grid_; }
  const std::vector<std::uint64_t>& sigs() const { return sigs_; }
  // The fingerprints of what the image now holds.
  void keep(const Grid& grid, std::vector<std::uint64_t>&& sigs) {
    grid_ = grid;
    sigs_ = std::move(sigs);
    valid_ = true;
  }

 private:
  Grid grid_;
  std::vector<std::uint64_t> sigs_;
  bool valid_ = false;
};

}  // namespace kolvera
