#pragma once
// The cable: its route in the colour, dash and width of its cable type, the caption beside the middle
// segment, the comment below it, and the handles of the selected cable. Canvas pixels.
#include <string>
#include <vector>

#include "view/paint_context.h"

namespace kolvera {

// The caption: type code, connectors ("LC↔?", or one name when both ends match), label, length + "m",
// joined with two blanks.
std::string cable_caption(const Connection& conn);

// The smoothed line through `points`: a quadratic B-spline through the middles of the segments,
// approximated by cubic pieces of `steps` points each, from the first point to the last (closed when
// they coincide). Fewer than three points come back unchanged.
std::vector<Pt> smooth_points(const std::vector<Pt>& points, int steps);

// Paints one cable of the document (`index` is its position in Document::connections). `dimmed` holds,
// by device position in Document::nodes, whether the search dims that device; empty without a search.
// `src_index` and `dst_index` are the devices' positions when the caller knows them.
void draw_connection(PaintContext& c, const Connection& conn, std::size_t index,
                     const std::vector<char>& dimmed, std::size_t src_index = NO_INDEX,
                     std::size_t dst_index = NO_INDEX);

}  // namespace kolvera
