#pragma once
// Straightening of a cable's waypoints: a waypoint let go after a drag takes one coordinate of the point
// before it and then one of the point after it, so the segments to its neighbours become horizontal or
// vertical. The neighbours of the first and last waypoint are the cable's end anchors
// (Geometry::end_anchors), the points where its route starts and ends. Moved coordinates keep their
// kind: a waypoint aligned with a card edge at whole coordinates becomes whole there.
//
// Both write only the cable's `waypoints`; the caller records the undo step and touches the document.
#include <cstddef>

#include "geometry/geometry.h"

namespace kolvera {

// Aligns waypoint `idx` of `conn` with its neighbours. `conn` is a cable of geo's document. Returns
// false, changing nothing, when a device of the cable is missing or `idx` lies outside the list.
bool ortho_snap_waypoint(Connection& conn, std::ptrdiff_t idx, const Geometry& geo);

// Aligns every waypoint: a forward pass with the previous points, then a backward pass with the next
// ones. Returns false, changing nothing, without waypoints or when a device is missing.
bool straighten_waypoints(Connection& conn, const Geometry& geo);

}  // namespace kolvera
