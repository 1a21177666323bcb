#pragma once
// Paints a display list. Pure replay: every position, size and text block was fixed when the list was
// built. Items whose extent misses `clip` are skipped and long lines are cut to it, which changes
// nothing on screen. Lines keep the original canvas's look: whole-pixel widths, flat ends, dash
// lengths in pixels.
#include <climits>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>

#include "view/display_list.h"
#include "view/replay_tiles.h"

namespace kolvera {

// Onto a raster image (its device pixel ratio respected): the fast way, used by the canvas widget and
// the benchmarks. `clip` is in the image's device-independent pixels.
void replay(const DisplayList& list, QImage& image, const QRectF& clip);
// Onto a raster image that holds the list `tiles` knows of, replayed before: paints again only the tiles
// where the list differs from that one, and those under `force` (pixels something else painted over).
// The image then holds exactly what replay() would paint; `tiles` knows the list.
void replay_changes(const DisplayList& list, QImage& image, ReplayTiles& tiles,
                    const std::vector<QRect>& force);
// Onto any painter, in its current coordinates.
void replay(const DisplayList& list, QPainter& painter, const QRectF& clip);

// What replay_keeping_reach keeps of a list it painted, for replay_replaced.
struct KeptReach {
  std::vector<ItemReach> reach;  // of every item
  // Of each run of BLOCK items in list order, the pixels (inclusive) its items may write, or more, so
  // that a repaint passes over runs that cannot write where it paints.
  static constexpr std::size_t BLOCK = 64;
  struct Block {
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  };
  std::vector<Block> blocks;
  // No item writes a pixel in the colour of the list's background (every item is a line or a rectangle
  // in other colours): the pixels of that colour are those no item writes.
  bool background_unwritten = false;
};

// Onto a raster image (the whole of it), keeping in `kept` the measures of the list's items, so that
// replay_replaced can later repaint the image where items were replaced.
void replay_keeping_reach(const DisplayList& list, QImage& image, KeptReach& kept);
// Onto a raster image that holds the list as replay_keeping_reach (or this) painted it, before the items
// `changed` (indices) were replaced in place: paints again only where those items were and now are, and
// brings `kept` up to the list. The image then holds exactly what a replay from nothing paints; changes
// spread over much of the image paint it whole.
void replay_replaced(const DisplayList& list, QImage& image, KeptReach& kept,
                     const std::vector<std::uint32_t>& changed);

// How many replays so far were painted in bands on several threads; for tests that must see that path
// run.
std::uint64_t replays_in_bands();
// How many parts replay_replaced painted from the list's end back, where its lines and rectangles cover
// what lies below them; for tests that must see that path run.
std::uint64_t replaced_parts_from_the_top();

// The pixel width the canvas draws a line of width w with: at least 1, halves up (0.3 → 1, 2.5 → 3).
int stroke_pixels(double w);

}  // namespace kolvera
