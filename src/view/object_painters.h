#pragma once
// The lower layers: zones, free notes and placed pictures. Canvas pixels.
#include "view/paint_context.h"

namespace kolvera {

void draw_zone(PaintContext& c, const Zone& zone);
void draw_textbox(PaintContext& c, const TextBox& tb);
// Leaves the picture out, without a message, when its data cannot be decoded.
void draw_canvas_image(PaintContext& c, const CanvasImage& img);

// The note's box width and the wrap width of its text at zoom z, from the character count of its
// longest line (an estimate, not a font measurement).
struct NoteMetrics {
  int fs;
  double pad, bw;
  std::size_t lines;
};
NoteMetrics note_metrics(const TextBox& tb, double z);

}  // namespace kolvera
