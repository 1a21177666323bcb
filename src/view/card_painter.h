#pragma once
// The device card: body, border, icon or text layout, notes, status dot, lock mark, category badge and
// the patch section with its bridges. Canvas pixels; sizes scale with the zoom, fonts only down to
// their minimums, so at small zoom factors a card's content may run past its lower edge.
#include <string>

#include "view/paint_context.h"

namespace kolvera {

inline constexpr int ICON_PX = 48;  // side of a device icon in world units

// Font sizes of a card, in points, at zoom z.
struct CardFonts {
  int name, sub, small, lock, badge;  // fsn, fss, fsp, fs_lock, fsk
  static CardFonts at(double z);
};

// The icon of the device at max(8, int(icon_px × zoom)) pixels, or a null image (no icon data, or data
// that is no picture).
QImage get_icon_image(PaintContext& c, const Node& node, int icon_px = ICON_PX);

// Makes the font of the cards' names at the view's zoom. Cards drawn in shares on other threads find
// fonts but cannot make them, and where the lines of a name lie decides where the rest of its card goes.
void make_card_fonts(PaintContext& c);

// Paints one card; `card` is its box from the geometry. Its first item is always its body.
void draw_node(PaintContext& c, const Node& node, const CardBox& card, bool dimmed);
// The card's body with its border: all of a card that the search's dimming changes.
RoundRectItem card_body(const PaintContext& c, const Node& node, const CardBox& card, bool dimmed);

// The text of a patch row: "PF" + panel, port and target, the non-empty ones joined with " / ".
std::string patch_row_text(const PatchEntry& e);
// Whether a row counts as incoming: its direction is exactly "ankommend", or it was stored without one.
bool patch_row_incoming(const PatchEntry& e);

}  // namespace kolvera
