#pragma once
// Painting a whole image in bands side by side on the frame threads (frame_workers.h), and painting
// only the tiles whose fingerprints changed (replay_tiles.h), in bands or alone.
//
// What the bands rest on:
// - The image's pixels are taken once, on the calling thread (ImagePixels): no band calls a non-const
//   function of the image, which would detach it.
// - Each thread measures a share of the list and sorts it by the bands its items may reach, by the
//   margins of replay_tiles.h; a band paints, in list order, every item that may reach it, cut to it
//   and against the whole image, so that it writes exactly the pixels drawing the image alone would.
// - The bands only read the glyph and sprite caches. What they lack is made on the calling thread
//   after they ended, and every band is painted again (three times at most, then the image is drawn
//   alone). Painting a band again is harmless only because each band and rectangle is first filled
//   with the list's background: a list without one is never painted in bands.
// - A list holding an item drawn alone (a shaped text) is not painted in bands.
#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>

#include "view/display_list.h"
#include "view/replay_rects.h"
#include "view/replay_tiles.h"

namespace kolvera {

// How many threads a whole image is drawn with side by side; 1: drawn alone. A long list on a large
// image is worth the threads: every band goes through the items that reach its rows. A list without a
// background is drawn alone, since a band may be painted twice.
int band_threads(const DisplayList& list, const QImage& image);

// What a replay into pixels that hold the list replayed before them paints: the tiles whose
// fingerprints changed, and those under `force`.
struct TileChanges {
  const ReplayTiles* before = nullptr;  // null: nothing is known of the pixels
  ReplayTiles::Grid grid;
  const std::vector<QRect>* force = nullptr;
  std::vector<std::uint64_t> sigs;  // the list's own, filled band by band
};

// Paints the whole image, or with `changes` its changed tiles, in bands on `threads` threads. False
// when the list holds an item drawn alone or the threads could not run: the caller then paints alone,
// over whatever the bands painted. `reach` holds the items' measures afterwards, or nothing when they
// could not be taken.
bool paint_in_bands(const DisplayList& list, const ImagePixels& image, int threads, TileChanges* changes,
                    std::vector<ItemReach>& reach);
// The changed tiles painted on this thread, which makes glyphs and sprites as it goes; the items are
// measured unless `reach` holds their measures.
void paint_changes_alone(const DisplayList& list, const ImagePixels& image, TileChanges& changes,
                         std::vector<ItemReach>& reach);

}  // namespace kolvera
