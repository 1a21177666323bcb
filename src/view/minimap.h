#pragma once
// The overview map in the lower-right corner of the canvas: zones as outlines, cables as straight lines
// between card centres, devices as small rectangles, and the dashed frame of the visible area. Its
// transform maps world units to map pixels and is computed afresh from the model on every use.
#include <cstdint>
#include <memory>
#include <optional>

#include "view/paint_context.h"

namespace kolvera {

// The map's configured size and its ring; the map widget is the size plus the ring on both sides, and
// the transform works in the widget's pixels.
inline constexpr int MINIMAP_W = 180, MINIMAP_H = 110, MINIMAP_RING = 1;
inline constexpr int MM_W = MINIMAP_W + 2 * MINIMAP_RING, MM_H = MINIMAP_H + 2 * MINIMAP_RING;

struct MinimapTransform {
  double sc = 1, ox = 0, oy = 0;
  double mx(double wx) const { return ox + wx * sc; }
  double my(double wy) const { return oy + wy * sc; }
  double world_x(double px) const { return (px - ox) / sc; }
  double world_y(double py) const { return (py - oy) / sc; }
};

// The transform that fits all devices and zones into the map with 8 pixels free on every side, the
// extent's top-left corner at (8, 8); none for a project without devices and zones.
std::optional<MinimapTransform> minimap_transform(const Document& doc, const Geometry& geo, int mm_w = MM_W,
                                                  int mm_h = MM_H);

// The view after a press or drag at map pixel (px, py): the world point under it comes to the centre of
// a canvas of canvas_w × canvas_h pixels (0 counts as 1); the zoom stays.
ViewState minimap_pan(const MinimapTransform& t, double px, double py, int canvas_w, int canvas_h,
                      ViewState view);
// The same from the model; none (nothing changes) for a project without devices and zones.
std::optional<ViewState> minimap_click(const Document& doc, const Geometry& geo, const ViewState& view,
                                       double px, double py, int canvas_w, int canvas_h);

// Where the map and its show/hide button stand, as top-left corners relative to the canvas.
struct MinimapPlacement {
  bool placed = false;     // false while the canvas is not laid out (below 10 pixels)
  bool map_shown = false;  // the map is hidden when the overview is switched off
  int map_x = 0, map_y = 0;
  int button_x = 0, button_y = 0;
};
MinimapPlacement place_minimap(int canvas_w, int canvas_h, bool visible);
// The show/hide button's text: "⊟" while the map is shown, "⊞" while it is hidden.
const char* minimap_toggle_text(bool visible);

// How far a map may fall behind the model, for a frame the input waits for.
struct MinimapOptions {
  // A gesture runs: the map may stay as it was painted, so that the map catches up once the input
  // pauses.
  bool may_lag = false;
  // The first frame of a loaded project: a map that has to be painted from scratch is left blank, so
  // the canvas does not wait for it.
  bool may_wait = false;
};

struct MinimapFrame {
  // Zones, cables and devices (with the background), shared between frames. An edit of a few records
  // brings the shared list forward in place, so an older frame's content may already show a later
  // model; painters paint it again only when `generation` changes, which then paints the latest state
  // (where `changed_items` are, a later change's items too once its own generation comes).
  std::shared_ptr<const DisplayList> content;
  std::uint64_t generation = 0;
  // When the content of `generation` was brought forward in place from that of `changed_since`: the
  // items replaced (indices, ascending), so that a painter holding that one repaints only where they
  // were and are.
  std::shared_ptr<const std::vector<std::uint32_t>> changed_items;
  std::uint64_t changed_since = 0;
  DisplayList overlay;  // the visible-area frame and the caption, or "(leer)"
  // The map shows an older model, or none, as its options allowed: it is to be built again once the
  // input pauses.
  bool behind = false;
};

// The overview of the current model and view; the canvas is canvas_w × canvas_h pixels.
MinimapFrame build_minimap(const Document& doc, const Geometry& geo, const EditorState& st,
                           ViewCaches& caches, int canvas_w, int canvas_h, MinimapOptions options = {});

}  // namespace kolvera
