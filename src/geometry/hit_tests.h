#pragma once
// What lies under a canvas point. Each test takes the point in canvas pixels, as a mouse event gives
// it, and returns the record stored in the document (valid until the container changes), or null.
// Devices, notes, pictures and zones are scanned newest first, so the one painted on top wins;
// cables oldest first, so the one painted underneath wins. Box borders belong to the box.
#include "geometry/coords.h"
#include "geometry/geometry.h"

namespace kolvera {

inline constexpr double CONN_HIT_TOL = 8;  // world units, so 8 × zoom canvas pixels

const Node* node_at(const Geometry& geo, const ViewState& view, double cx, double cy);
// The first cable in insertion order with a route segment closer than `tol` world units (strictly), not
// the nearest one. Cables with a missing device are never found.
const Connection* conn_at(const Geometry& geo, const ViewState& view, double cx, double cy,
                          double tol = CONN_HIT_TOL);
const TextBox* tb_at(const Document& doc, const ViewState& view, double cx, double cy);
const CanvasImage* cimg_at(const Document& doc, const ViewState& view, double ex, double ey);
const Zone* zone_at(const Document& doc, const ViewState& view, double cx, double cy);

// The estimated hit box of a note at a zoom, in world units: the note has no stored size, and no font
// is measured. The note painter draws the same width.
struct NoteHitSize {
  double w = 0, h = 0;
};
NoteHitSize tb_hit_size(const TextBox& tb, double zoom);
// The note text's font size in points at a zoom: max(8, whole part of 10 × zoom).
int tb_font_size(double zoom);

}  // namespace kolvera
