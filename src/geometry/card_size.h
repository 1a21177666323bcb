#pragma once
// The size of a device card, in world units: an estimate from code-point counts with fixed factors per
// font size, never from font metrics, so the canvas, the hit tests and the PDF exports agree with or
// without a window. Card sizes are never stored in the record; geometry/card_boxes.h keeps them per
// model revision.
#include <string_view>

#include "common/json.h"
#include "geometry/constants.h"
#include "model/records.h"

namespace kolvera {

// Estimated pixel width of a text: (code points × font size) × 0.6, or × 0.65 when bold.
double measure_text_width(std::string_view text, int font_size = 10, bool bold = false);

// Extra width right of the card for the bridge brackets; 0 without bridges.
int bridge_margin(const Node& node);

// Card width, at least NODE_W: the widest estimated text line plus the bridge margin.
int calc_node_width(const Node& node);
inline int node_width(const Node& node) {
  return calc_node_width(node);
}

// Card height, at least NODE_H. With `images_available` false an icon card takes the text layout.
int node_height(const Node& node, bool images_available = PIL_OK);

// Width estimate of a device record before any Node exists (clipboard, templates): the name, building,
// room, IP and icon lines only, no patch rows and no bridge margin, so it never exceeds calc_node_width.
// A missing member, null or a value that is not a text counts as empty.
int calc_node_width_from_dict(const Json& d);
int calc_node_width_from_dict(JsonElement d);
// The same estimate from a device record's own fields.
int calc_node_width_from_dict(const Node& d);

}  // namespace kolvera
