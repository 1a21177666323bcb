#pragma once
// A device card on a PDF page: body in the device's or the design's colours, icon, name, building, room
// and IP lines, and optionally its lower part (patch rows, legacy bridge rows, note line, category
// badge). Both PDF documents draw their cards with it. Card sizes come from the geometry (CardBox), so
// the page shows the card the canvas shows, scaled by `scale` (page points per world unit).
#include "geometry/card_boxes.h"
#include "model/records.h"
#include "pdf/canvas.h"

namespace kolvera::pdf {

struct CardStyle {
  bool dark_mode = true;
  double border_factor = 1.4;      // border width: max(0.3, border_factor × scale)
  bool fill_then_stroke = false;   // body as two paints (fill, then stroke) instead of one
  double separator_width = -1;     // icon separator width in points; below 0: max(0.2, 0.4 × scale)
  bool lower_part = true;          // patch area, note line and category badge
  bool reserve_patch_area = true;  // the text block sits above the patch area
};

// Draws the card of `node` whose top-left corner lies at page point (x1, y_top); `box` gives its size
// in world units. Icons that cannot be decoded are left out and the card takes the centred layout.
void draw_device_card(Canvas& c, const Node& node, const CardBox& box, double x1, double y_top, double scale,
                      const CardStyle& style);

// Height in world units of the patch area at the bottom of a card; 0 without patch entries.
double patch_area_units(const Node& node);

}  // namespace kolvera::pdf
