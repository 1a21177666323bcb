#pragma once
// Which parts of an image a replay has to paint again. The image is cut into square tiles; a tile's
// fingerprint folds, in stacking order, the fingerprints of every item that may reach it. Where a
// tile's fingerprint equals the one of the list last replayed into the same pixels, those pixels are
// already what the replay would paint, and are left as they are.
#include <cstdint>
#include <optional>
#include <vector>

#include "view/display_list.h"
#include "view/text_layout.h"

namespace kolvera {

// The area an item's pixels may fall in, generously (lines' widths, sprites' margins, glyphs reaching
// past their lines); none for an item that draws nothing.
std::optional<Box> item_reach(const DrawItem& item);
// Whether the replay draws the item on one thread only: shaped texts keep the font engines of the
// thread that first drew them. Decided by the item alone, wherever it lies.
bool drawn_alone(const DrawItem& item);
// Measures the item if it was not measured as it is.
void measure(const Item& item);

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

  // Folds the fingerprints of `items` (indices into `list`, ascending) into the tiles of rows
  // [row0, row1) of `out` (grid.cols values a row, from row0).
  static void fold(const DisplayList& list, const std::vector<std::uint32_t>& items, const Grid& grid, int row0,
                   int row1, std::uint64_t* out);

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
