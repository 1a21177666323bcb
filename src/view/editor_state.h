#pragma once
// The main window's state beside the model: selection, tool modes with their pending input, gestures,
// the view, the canvas theme and the search. The diagram view reads it; the editing layer writes it.
// Records are referred to by id: every event and every redraw resolves the id again, so a record that
// was removed meanwhile is simply not found.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/theme.h"
#include "geometry/coords.h"
#include "model/records.h"

namespace kolvera {

// A position on the drawing canvas, in canvas pixels.
struct CanvasPoint {
  double x = 0.0, y = 0.0;
  bool operator==(const CanvasPoint&) const = default;
};

// A world offset (world units), e.g. pointer minus a dragged record's top-left corner.
struct WorldOffset {
  double dx = 0.0, dy = 0.0;
  bool operator==(const WorldOffset&) const = default;
};

// The picture placement tool's pending picture. Width and height in world units.
struct PendingImage {
  std::string data_b64;
  Num width = Num(200), height = Num(150);
  std::string filename;
};

// A picture resize in progress: the press in canvas pixels, the picture's size (world units) at the press.
struct ImageResizeStart {
  double press_x = 0.0, press_y = 0.0;
  Num width, height;
};

enum class ZoneDragKind { Move, Resize };
struct ZoneDrag {
  ZoneDragKind kind = ZoneDragKind::Move;
  std::int64_t zone_id = 0;
};

// A bend point being moved: the cable and the index into its waypoints.
struct WaypointDrag {
  std::int64_t conn_id = 0;
  std::size_t index = 0;
};

enum class CableEnd { Src, Dst };
// A cable end being moved along its device's edge.
struct PortDrag {
  std::int64_t conn_id = 0;
  CableEnd end = CableEnd::Src;
  std::int64_t node_id = 0;  // the device at that end
};

// A press on a cable's line that turns into a new bend point once the pointer moves away.
struct ConnDragPending {
  std::int64_t conn_id = 0;
  double press_x = 0.0, press_y = 0.0;  // canvas pixels
};

struct EditorState {
  // Selection.
  std::optional<std::int64_t> selected_node, selected_conn, selected_tb, selected_cimg, selected_zone;
  std::set<std::int64_t> multi_selected;  // may still hold ids of removed devices
  std::map<std::int64_t, WorldOffset> multi_drag_starts;
  std::optional<CanvasPoint> sel_rect_start;

  // Tool modes and their pending input.
  bool connect_mode = false;
  std::optional<std::int64_t> connect_src;
  std::vector<Point> connect_waypoints;  // world units, in click order
  bool textbox_mode = false;
  bool image_mode = false;
  std::optional<PendingImage> pending_cimg_data;
  bool zone_mode = false;
  std::optional<CanvasPoint> zone_drag_start;
  bool curved_routing = false;

  // Gestures.
  std::optional<std::int64_t> drag_node, drag_tb, drag_cimg;
  std::optional<ImageResizeStart> cimg_resize_start;
  std::optional<ZoneDrag> drag_zone;
  std::optional<WaypointDrag> wp_drag;
  std::optional<PortDrag> port_drag;
  std::optional<ConnDragPending> conn_drag_pending;
  double drag_ox = 0.0, drag_oy = 0.0;  // world units
  // The pointer of the latest left-button motion; unset until the first one, never cleared.
  std::optional<CanvasPoint> mouse_pos;

  // View.
  ViewState view;                        // zoom and pan
  std::optional<CanvasPoint> pan_start;  // (x − pan_x, y − pan_y) of a middle/right-button pan
  bool lmb_pan = false;
  std::optional<CanvasPoint> lmb_pan_start;

  // Canvas theme: a copy of DARK_THEME or LIGHT_THEME, replaced as a whole by the theme switch.
  ThemeColors theme = DARK_THEME;
  bool dark_mode = true;

  // Search.
  std::string filter_text;  // as typed; the redraw trims and lower-cases it
  std::int64_t search_idx = 0;

  std::set<std::int64_t> locked_nodes;  // kept while the program runs, never saved
  bool minimap_visible = true;
};

}  // namespace kolvera
