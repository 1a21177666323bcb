#pragma once
// End ports: a cable end pinned to a side of its device card, as (edge, t) with t a fraction of the
// side's length, so the end follows the card when it moves or changes size. World units throughout.
// Points keep the kind of their coordinates (a card corner of a device at whole coordinates stays
// whole), because waypoints snapped onto them are stored.
#include <optional>

#include "model/records.h"

namespace kolvera {

enum class Side { Top, Bottom, Left, Right };

// The point at fraction t along one side of the card (node.x, node.y, node_w, node_h): on top and bottom
// from the left corner, on left and right from the upper corner. No clamping.
Point point_on_side(Side side, const Node& node, double node_w, double node_h, double t);

// The point on the outline of the card (node.x, node.y, node_w, node_h); t is clamped to 0 … 1. None
// for no port and for an edge text other than "top", "bottom", "left", "right" (the end is automatic).
std::optional<Point> edge_to_abs(const std::optional<EndPort>& port, const Node& node, double node_w,
                                 double node_h);
inline std::optional<Point> get_abs_src_port(const Connection& conn, const Node& node, double node_w,
                                             double node_h) {
  return edge_to_abs(conn.src_port, node, node_w, node_h);
}
inline std::optional<Point> get_abs_dst_port(const Connection& conn, const Node& node, double node_w,
                                             double node_h) {
  return edge_to_abs(conn.dst_port, node, node_w, node_h);
}

// The port on the side nearest to the world point, after clamping the point into the card; equal
// distances go to the first of top, bottom, left, right. A side of length 0 gives t = 0.5.
EndPort abs_to_edge(double wx, double wy, const Node& node, double node_w, double node_h);

// abs_to_edge with the device's own card size.
EndPort snap_to_node_edge(const Node& node, double wx, double wy);

}  // namespace kolvera
