#pragma once
// Paints a display list. Pure replay: every position, size and text block was fixed when the list was
// built. Items whose extent misses `clip` are skipped and long lines are cut to it, which changes
// nothing on screen. Lines keep the original canvas's look: whole-pixel widths, flat ends, dash
// lengths in pixels.
#include <optional>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>

#include "view/display_list.h"
#include "view/text_layout.h"

namespace kolvera {

// From how many items on a whole image a replay draws in bands side by side.
inline constexpr std::size_t BANDED_ITEMS = 1024;

// Onto a raster image (its device pixel ratio respected): the fast way, used by the canvas widget and
// the benchmarks. `clip` is in the image's device-independent pixels.
void replay(const DisplayList& list, QImage& image, const QRectF& clip);
// Onto any painter, in its current coordinates.
void replay(const DisplayList& list, QPainter& painter, const QRectF& clip);
// Paints `area` (whole pixels) of a raster image without a device pixel ratio anew, with the pixels a
// whole replay gives there. False when the list holds, within the area, what only a whole replay
// draws alike: the area may then be half painted, and the whole image must be replayed.
bool replay_area(const DisplayList& list, QImage& image, const QRect& area);

// The area an item's pixels may fall in, generously (lines' widths, sprites' margins, glyphs reaching
// past their lines); none for an item that draws nothing.
std::optional<Box> item_reach(const DrawItem& item);

// The pixel width the canvas draws a line of width w with: at least 1, halves up (0.3 → 1, 2.5 → 3).
int stroke_pixels(double w);

}  // namespace kolvera
