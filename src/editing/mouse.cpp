/*
 * Turns mouse events on the canvas into selection, editing and panning. A left press runs through
 * an ordered list of rules, and the one that takes it records a gesture in the shared editor
 * state; motion reads those fields to decide what to move, and release clears them. Pointer
 * positions arrive in canvas pixels and are converted to world units before they are written to
 * the model. A gesture that edits a record takes its undo step when it begins, so the motion
 * handlers change the document without further steps, finding the record by id on each event.
 */
#include "editing/mouse.h"

#include <algorithm>
#include <cmath>

#include "common/texts.h"
#include "geometry/end_ports.h"
#include "geometry/hit_tests.h"
#include "geometry/waypoints.h"

namespace kolvera {

namespace {

double dist(double ax, double ay, double bx, double by) {
  return std::hypot(ax - bx, ay - by);
}

bool shift_held(const CanvasMouse& m) {
  return (m.modifiers & Qt::ShiftModifier) != 0;
}

}  // namespace

// ---------------------------------------------------------------- press

void MouseMachine::press(const CanvasMouse& m) {
  if (m.button == Qt::LeftButton) {
    left_press(m);
  } else if (m.button == Qt::MiddleButton) {
    pan_start(m.x, m.y);
  } else if (m.button == Qt::RightButton) {
    // Over a picture the right button opens its menu; elsewhere it pans like the middle button.
    if (const CanvasImage* img = cimg_at(doc_, st_.view, m.x, m.y))
      host_.picture_menu(img->id, m.x, m.y);
    else
      pan_start(m.x, m.y);
  }
}

void MouseMachine::pan_start(double x, double y) {
  // Stores the pointer less the current pan, so motion only has to subtract. A press at x 300 with
  // pan_x 100 stores 200, and the pointer at 350 then gives pan_x 150.
  st_.pan_start = CanvasPoint{x - st_.view.pan_x, y - st_.view.pan_y};
}

std::optional<Route> MouseMachine::canvas_route(const Connection& conn) const {
  const Route* r = geo_.route(conn.id);
  if (!r) return std::nullopt;
  // The points have the type WorldPoint but hold canvas pixels here, so that callers can compare
  // them with the pointer and with pixel radii. They need wx and wy before they go into the model.
  Route out;
  out.reserve(r->size());
  for (const auto& p : *r) out.push_back({cx(p.x), cy(p.y)});
  return out;
}

bool MouseMachine::press_cable_handles(double x, double y) {
  // Only the selected cable has handles. They are tried as ends, then bend points, then segment
  // middles, so where handles overlap the earlier kind wins.
  if (!st_.selected_conn) return false;
  Connection* conn = doc_.connections.find(*st_.selected_conn);
  if (!conn) return false;
  const std::optional<Route> route = canvas_route(*conn);
  if (!route || route->empty()) return false;  // a device is missing: no handles
  const double z = st_.view.zoom;
  const Route& r = *route;

  // The reach grows with the zoom but does not fall below 12 pixels: 14 at zoom 1, 28 at zoom 2,
  // and 12 instead of 7 at zoom 0.5.
  const double end_r = std::max(12, static_cast<int>(14 * z));
  for (CableEnd end : {CableEnd::Src, CableEnd::Dst}) {
    const WorldPoint& p = end == CableEnd::Src ? r.front() : r.back();
    if (dist(x, y, p.x, p.y) <= end_r) {
      // The device id is kept with the end, because the motion handler needs that device's card to
      // place the port on.
      st_.port_drag = PortDrag{conn->id, end, end == CableEnd::Src ? conn->src_id : conn->dst_id};
      host_.push_undo();
      return true;
    }
  }
  // At least 7 pixels, so bend points can still be caught when zoomed out; 14 at zoom 2.
  const double wp_r = std::max(7.0, 7 * z);
  for (std::size_t i = 0; i < conn->waypoints.size(); ++i) {
    const Point& w = conn->waypoints[i];
    if (dist(x, y, cx(w.x.value()), cy(w.y.value())) <= wp_r) {
      st_.wp_drag = WaypointDrag{conn->id, i};
      host_.push_undo();
      return true;
    }
  }
  const double mid_r = std::max(6.0, 5 * z);
  // A route of n points has n - 1 middles. With two bend points and both ends that makes three,
  // and a press on the second one, i = 1, puts the new point between the existing two.
  for (std::size_t i = 0; i + 1 < r.size(); ++i) {
    const double mx = (r[i].x + r[i + 1].x) / 2, my = (r[i].y + r[i + 1].y) / 2;
    if (dist(x, y, mx, my) > mid_r) continue;
    host_.push_undo();
    // Segment i lies between bend points i − 1 and i; an automatic route gets its only bend point.
    const std::size_t at = std::min(i, conn->waypoints.size());
    conn->waypoints.insert(conn->waypoints.begin() + static_cast<std::ptrdiff_t>(at),
                           Point{Num(wx(mx)), Num(wy(my))});
    doc_.touch_conn(conn->id);
    // The new bend point is dragged at once, so creating and moving it make up one undo step.
    st_.wp_drag = WaypointDrag{conn->id, at};
    host_.redraw();
    return true;
  }
  return false;
}

void MouseMachine::left_press(const CanvasMouse& m) {
  // The rules in their order: the first that takes the press chooses the gesture.
  const double x = m.x, y = m.y;
  // The placing of a picture and the modes come before the rules that pick up records, so a press
  // meant to place something is not taken by a device beneath it.
  if (place_picture(x, y)) return;
  if (start_zone(x, y)) return;
  if (press_picture_corner(x, y)) return;
  if (place_note(x, y)) return;
  if (press_connect(x, y)) return;
  // Before the devices, because the cable's end handles lie at the cards and would otherwise be
  // covered by them.
  if (press_cable_handles(x, y)) return;
  if (press_device(m)) return;
  if (press_note(x, y)) return;
  // After devices and notes, which can lie inside a zone and have to stay reachable there. Where a
  // zone and a cable line are both hit, the zone gets the press.
  if (press_zone(x, y)) return;
  if (press_cable_line(x, y)) return;
  press_empty(m);
}

// Placing the pending picture.
bool MouseMachine::place_picture(double x, double y) {
  if (!(st_.image_mode && st_.pending_cimg_data)) return false;
  const double px = wx(x), py = wy(y);
  // Copied because the pending data is reset further down.
  const PendingImage pending = *st_.pending_cimg_data;
  host_.push_undo();
  // The pointer gives the picture's upper left corner, unsnapped, unlike a new note.
  CanvasImage& img = doc_.add_canvas_image(Num(px), Num(py), pending.data_b64);
  img.filename = pending.filename;
  img.width = pending.width;
  img.height = pending.height;
  st_.selected_cimg = img.id;
  st_.image_mode = false;
  st_.pending_cimg_data.reset();
  host_.set_cursor(CanvasCursor::Cross);
  host_.picture_placed();
  host_.redraw();
  host_.status(T("status_img_inserted"));
  return true;
}

// Zone mode: the corner of the rectangle to be drawn.
bool MouseMachine::start_zone(double x, double y) {
  if (!st_.zone_mode) return false;
  // No undo step yet, as the document changes only when the rectangle is finished; create_zone
  // takes the step.
  st_.zone_drag_start = CanvasPoint{x, y};
  return true;
}

// The resize corner of the selected picture.
bool MouseMachine::press_picture_corner(double x, double y) {
  if (!st_.selected_cimg) return false;
  const CanvasImage* img = doc_.canvas_images.find(*st_.selected_cimg);
  if (!img) return false;
  const double z = st_.view.zoom;
  // The corner is found in canvas pixels with the scaled size cut to a whole number: a width of
  // 101 at zoom 1.5 reaches 151 pixels, not 151.5. The reach of 10 pixels around it does not
  // depend on the zoom.
  const double ex = cx(img->x.value()) + static_cast<int>(img->width.value() * z);
  const double ey = cy(img->y.value()) + static_cast<int>(img->height.value() * z);
  if (std::abs(x - ex) <= 10 && std::abs(y - ey) <= 10) {
    // Keeps the pointer and the size at the press, from which each motion event works out the new
    // size afresh.
    st_.cimg_resize_start = ImageResizeStart{x, y, img->width, img->height};
    host_.push_undo();
    return true;
  }
  return false;
}

// Note mode: a note at the snapped point, then its editor.
bool MouseMachine::place_note(double x, double y) {
  if (!st_.textbox_mode) return false;
  host_.push_undo();
  const std::int64_t id = doc_.add_textbox(snap(wx(x)), snap(wy(y))).id;
  // Note mode ends before the editor opens, so one switching on gives one note.
  host_.toggle_textbox_mode();
  st_.selected_tb = id;
  host_.redraw();
  host_.edit_textbox(id);
  return true;
}

// Connect mode: first device, bend points on the way, second device.
bool MouseMachine::press_connect(double x, double y) {
  if (!st_.connect_mode) return false;
  if (st_.connect_src && !doc_.nodes.find(*st_.connect_src)) {
    st_.connect_src.reset();  // the first pick was removed meanwhile
    st_.connect_waypoints.clear();
  }
  const Node* d = node_at(geo_, st_.view, x, y);
  if (d && !st_.connect_src) {
    st_.connect_src = d->id;
    st_.connect_waypoints.clear();
    host_.status("Ziel für '" + d->name + "' wählen … (Leerfläche: Wegpunkt setzen)");
  } else if (d && d->id != *st_.connect_src) {
    const std::int64_t src = *st_.connect_src, dst = d->id;
    host_.open_conn_dialog(src, dst);
    // The pick and its bend points stay in the state until the dialog call has returned; the call
    // itself is given only the two ids.
    st_.connect_src.reset();
    st_.connect_waypoints.clear();
  } else if (!d && st_.connect_src) {
    // Kept in world units, so panning or zooming between two presses does not shift the points
    // already set. A press on empty canvas before the first device is picked does nothing.
    st_.connect_waypoints.push_back(Point{Num(wx(x)), Num(wy(y))});
    host_.redraw();
  }
  return true;
}

// A device: select, and move it (with the group) unless it is locked.
bool MouseMachine::press_device(const CanvasMouse& m) {
  const double px = wx(m.x), py = wy(m.y);
  const Node* d = node_at(geo_, st_.view, m.x, m.y);
  if (!d) return false;
  const std::int64_t id = d->id;
  if (shift_held(m)) {
    // Shift toggles membership: erase returns 0 when the device was not in the set, and it is then
    // added. The device selected before joins as well, so a plain click on one device and a Shift
    // click on another give a group of two. No move begins with Shift.
    if (st_.multi_selected.erase(id) == 0) {
      st_.multi_selected.insert(id);
      if (st_.selected_node) st_.multi_selected.insert(*st_.selected_node);
    }
    st_.selected_node = id;
    host_.redraw();
    return true;
  }
  // A press on a member keeps the group so that it can be dragged as a whole; a press on another
  // device dissolves it.
  if (!st_.multi_selected.contains(id)) st_.multi_selected.clear();
  host_.select_node(id);
  // A locked device can be selected but starts no drag and makes no undo step.
  if (st_.locked_nodes.contains(id)) return true;
  // Looked up again because the host call in between runs code outside this class.
  const Node* n = doc_.nodes.find(id);
  if (!n) return true;
  st_.drag_node = id;
  // The distance from the device's corner to the pointer, which keeps the card from jumping under
  // it. Grabbed at 130 with the device at 100 this is 30, so the pointer at 175 asks for 145
  // before snapping.
  st_.drag_ox = px - n->x.value();
  st_.drag_oy = py - n->y.value();
  // Release does not empty this map, so offsets from the last drag would otherwise move devices
  // that are no longer in the group.
  st_.multi_drag_starts.clear();
  for (std::int64_t mid : st_.multi_selected) {
    const Node* member = doc_.nodes.find(mid);
    if (!member || st_.locked_nodes.contains(mid)) continue;
    // Each member gets its own offset to the same pointer position, so the group keeps its
    // arrangement while it moves.
    st_.multi_drag_starts[mid] = WorldOffset{px - member->x.value(), py - member->y.value()};
  }
  host_.push_undo();
  return true;
}

// A note: select and move it.
bool MouseMachine::press_note(double x, double y) {
  const TextBox* t = tb_at(doc_, st_.view, x, y);
  if (!t) return false;
  st_.multi_selected.clear();
  st_.selected_tb = t->id;
  st_.selected_node.reset();
  st_.selected_conn.reset();
  st_.drag_tb = t->id;
  st_.drag_ox = wx(x) - t->x.value();
  st_.drag_oy = wy(y) - t->y.value();
  host_.push_undo();  // moving a note is undoable like any other move
  host_.redraw();
  return true;
}

// A zone: move it, or resize it at its lower-right corner.
bool MouseMachine::press_zone(double x, double y) {
  const Zone* zn = zone_at(doc_, st_.view, x, y);
  if (!zn) return false;
  st_.multi_selected.clear();
  st_.selected_zone = zn->id;
  st_.selected_node.reset();
  st_.selected_conn.reset();
  st_.selected_tb.reset();
  // The corner is caught within one and a half times this value: 12 pixels at zoom 1, and 9 at
  // zoom 0.5, where the lower limit of 6 applies.
  const double g = std::max(6, static_cast<int>(8 * st_.view.zoom));
  const double kx = cx(zn->x.value() + zn->w.value()), ky = cy(zn->y.value() + zn->h.value());
  if (std::abs(x - kx) <= 1.5 * g && std::abs(y - ky) <= 1.5 * g) {
    // A resize stores no offset, since the corner is put at the snapped pointer itself.
    st_.drag_zone = ZoneDrag{ZoneDragKind::Resize, zn->id};
  } else {
    st_.drag_zone = ZoneDrag{ZoneDragKind::Move, zn->id};
    st_.drag_ox = wx(x) - zn->x.value();
    st_.drag_oy = wy(y) - zn->y.value();
  }
  host_.push_undo();
  host_.redraw();
  return true;
}

// A cable's line: selected, and a pull may follow.
bool MouseMachine::press_cable_line(double x, double y) {
  const Connection* c = conn_at(geo_, st_.view, x, y);
  if (!c) return false;
  const std::int64_t id = c->id;
  st_.multi_selected.clear();
  host_.select_conn(id);
  // Nothing is changed yet and no undo step is taken, so a plain click only selects. pull_cable
  // makes the bend point once the pointer has gone far enough.
  st_.conn_drag_pending = ConnDragPending{id, x, y};
  return true;
}

// Empty canvas: a rubber band with Shift, else a pan.
void MouseMachine::press_empty(const CanvasMouse& m) {
  const double x = m.x, y = m.y;
  if (shift_held(m)) {
    st_.multi_selected.clear();
    st_.sel_rect_start = CanvasPoint{x, y};
    return;
  }
  host_.deselect();
  st_.lmb_pan = true;
  // The same scheme as in pan_start, but in fields of its own, which only the left button uses.
  st_.lmb_pan_start = CanvasPoint{x - st_.view.pan_x, y - st_.view.pan_y};
  host_.set_cursor(CanvasCursor::Pan);
}

// ---------------------------------------------------------------- motion

void MouseMachine::motion(const CanvasMouse& m) {
  // The left button goes first, so its gesture carries on even while another button is held too.
  if (m.buttons & Qt::LeftButton) {
    left_motion(m);
    return;
  }
  if ((m.buttons & (Qt::MiddleButton | Qt::RightButton)) && st_.pan_start) {
    st_.view.pan_x = m.x - st_.pan_start->x;
    st_.view.pan_y = m.y - st_.pan_start->y;
    host_.redraw();
  }
}

void MouseMachine::drag_waypoint(Connection& conn, std::size_t i, double px, double py) {
  const Node* src = doc_.nodes.find(conn.src_id);
  const Node* dst = doc_.nodes.find(conn.dst_id);
  double x = px, y = py;
  // The bend point lines up with its neighbours only when both end devices exist; otherwise it
  // just follows the pointer.
  if (src && dst) {
    const Geometry::Anchors an = geo_.end_anchors(*src, *dst, &conn);
    // The neighbour of the first bend point is the cable's start anchor and that of the last its
    // end anchor; a single bend point lies between the two anchors.
    const Point& p = i == 0 ? an.start : conn.waypoints[i - 1];
    const Point& n = i + 1 == conn.waypoints.size() ? an.end : conn.waypoints[i + 1];
    const double pxv = p.x.value(), pyv = p.y.value(), nxv = n.x.value(), nyv = n.y.value();
    if (std::isfinite(pxv) && std::isfinite(pyv) && std::isfinite(nxv) && std::isfinite(nyv)) {
      // The vertical coordinate first, the previous neighbour first; the next one has the last word.
      if (std::abs(y - pyv) < SNAP_DIST)
        y = pyv;
      else if (std::abs(x - pxv) < SNAP_DIST)
        x = pxv;
      // Works on coordinates the first comparison may have changed. With neighbours at (100, 100)
      // and (200, 300), the pointer at (203, 102) and a SNAP_DIST above 3, the first pass sets y
      // to 100 and this one x to 200, which gives a right angle at (200, 100).
      if (std::abs(y - nyv) < SNAP_DIST)
        y = nyv;
      else if (std::abs(x - nxv) < SNAP_DIST)
        x = nxv;
    }
  }
  conn.waypoints[i] = Point{Num(x), Num(y)};
  doc_.touch_conn(conn.id);
}

void MouseMachine::pull_cable(double x, double y) {
  const ConnDragPending pending = *st_.conn_drag_pending;
  // Measured in canvas pixels from the press, so a slight tremble during a click adds no bend
  // point.
  if (dist(pending.press_x, pending.press_y, x, y) <= DRAG_THRESHOLD) return;
  // Dropped before the search, so a pull is tried once per press even when no segment is found.
  st_.conn_drag_pending.reset();
  Connection* conn = doc_.connections.find(pending.conn_id);
  if (!conn) return;
  const std::optional<Route> route = canvas_route(*conn);
  if (!route) return;  // a device is missing
  const double sx = pending.press_x, sy = pending.press_y;
  double best = 999;
  std::optional<std::size_t> seg;
  const Route& r = *route;
  for (std::size_t i = 0; i + 1 < r.size(); ++i) {
    const WorldPoint& a = r[i];
    const WorldPoint& b = r[i + 1];
    const double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    // A segment without length has no direction, and len2 is the divisor below.
    if (len2 == 0) continue;
    // The position along the segment nearest to the press, 0 at a and 1 at b. For a at (0, 0) and
    // b at (100, 0), a press at (30, 4) gives t = 0.3 and a distance of 4; one at (120, 0) gives
    // 1.2, limited to 1, and a distance of 20.
    const double t = std::clamp(((sx - a.x) * (b.x - a.x) + (sy - a.y) * (b.y - a.y)) / len2, 0.0, 1.0);
    const double d = dist(sx, sy, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    if (d < best) best = d, seg = i;
  }
  // Leaves before the undo step when there was no segment to bend.
  if (!seg) return;
  host_.push_undo();
  conn = doc_.connections.find(pending.conn_id);  // the step shares the record it was found in
  // Segment i comes before bend point i, so its number is also the place to insert. An automatic
  // route can have several segments but no bend points, and the limit then gives 0.
  const std::size_t at = std::min(*seg, conn->waypoints.size());
  conn->waypoints.insert(conn->waypoints.begin() + static_cast<std::ptrdiff_t>(at),
                         Point{Num(wx(sx)), Num(wy(sy))});
  doc_.touch_conn(conn->id);
  // From the next motion event on, the new point is handled by move_waypoint like an existing one.
  // It starts where the press was, not where the pointer is now.
  st_.wp_drag = WaypointDrag{conn->id, at};
  host_.redraw();
}

void MouseMachine::left_motion(const CanvasMouse& m) {
  // The gesture the press chose; the picture gestures come before the pointer's position is kept.
  const double x = m.x, y = m.y;
  if (st_.cimg_resize_start) return resize_picture(x, y);
  if (st_.drag_cimg) return move_picture(x, y);
  // Kept for the previews drawn by the repaint below.
  st_.mouse_pos = CanvasPoint{x, y};
  if (st_.zone_mode || st_.connect_mode || st_.sel_rect_start) {
    host_.redraw();  // the previews follow the pointer
    return;
  }
  if (st_.port_drag) return move_cable_end(x, y);
  if (st_.conn_drag_pending) return pull_cable(x, y);
  if (st_.wp_drag) return move_waypoint(x, y);
  if (st_.drag_node) return move_devices(x, y);
  if (st_.drag_tb) return move_note(x, y);
  if (st_.drag_zone) return move_zone(x, y);
  if (st_.lmb_pan && st_.lmb_pan_start) {
    st_.view.pan_x = x - st_.lmb_pan_start->x;
    st_.view.pan_y = y - st_.lmb_pan_start->y;
    host_.redraw();
  }
}

void MouseMachine::resize_picture(double x, double y) {
  const ImageResizeStart rs = *st_.cimg_resize_start;
  CanvasImage* img = st_.selected_cimg ? doc_.canvas_images.find(*st_.selected_cimg) : nullptr;
  if (!img) return;
  const double z = st_.view.zoom;
  // Pixels moved are divided by the zoom and added to the size at the press: 200 wide and pulled
  // 50 pixels at zoom 2 gives 225. Width and height are limited separately, so the proportions are
  // free to change.
  img->width = Num(std::max(PICTURE_MIN_W, rs.width.value() + (x - rs.press_x) / z));
  img->height = Num(std::max(PICTURE_MIN_H, rs.height.value() + (y - rs.press_y) / z));
  doc_.touch_annotation();
  host_.redraw();
}

void MouseMachine::move_picture(double x, double y) {
  CanvasImage* img = doc_.canvas_images.find(*st_.drag_cimg);
  if (!img) {
    // When the record no longer exists the gesture ends itself; the handlers for cable ends, bend
    // points, devices, notes and zones do the same.
    st_.drag_cimg.reset();
    return;
  }
  img->x = snap(wx(x) - st_.drag_ox);
  img->y = snap(wy(y) - st_.drag_oy);
  doc_.touch_annotation();
  host_.redraw();
}

void MouseMachine::move_cable_end(double x, double y) {
  const PortDrag pd = *st_.port_drag;
  Connection* conn = doc_.connections.find(pd.conn_id);
  const Node* node = doc_.nodes.find(pd.node_id);
  if (!conn || !node) {
    st_.port_drag.reset();
    return;
  }
  const CardBox box = geo_.card(*node);
  // The pointer only chooses a place on the edge of the card this end belongs to. The cable's
  // device ids are not written, so an end cannot be dragged over to another device.
  const EndPort port = abs_to_edge(wx(x), wy(y), *node, box.w, box.h);
  (pd.end == CableEnd::Src ? conn->src_port : conn->dst_port) = port;
  doc_.touch_conn(conn->id);
  host_.redraw();
}

void MouseMachine::move_waypoint(double x, double y) {
  const WaypointDrag wd = *st_.wp_drag;
  Connection* conn = doc_.connections.find(wd.conn_id);
  // The index is checked as well as the cable, since it is valid only while the list still has
  // that many points.
  if (!conn || wd.index >= conn->waypoints.size()) {
    st_.wp_drag.reset();
    host_.redraw();
    return;
  }
  drag_waypoint(*conn, wd.index, wx(x), wy(y));
  host_.redraw();
}

void MouseMachine::move_devices(double x, double y) {
  const double px = wx(x), py = wy(y);
  Node* n = doc_.nodes.find(*st_.drag_node);
  if (!n) {
    st_.drag_node.reset();
    return;
  }
  bool moved = false;
  auto place = [&](Node& node, double ox, double oy) {
    // Checked again during the drag, so a device locked after the press stops moving. This covers
    // the grabbed device too.
    if (st_.locked_nodes.contains(node.id)) return;
    const Num nx = snap(px - ox), ny = snap(py - oy);
    // Most pointer steps stay within one grid cell; leaving here spares the geometry update, and
    // the repaint if no other device moves.
    if (nx.same(node.x) && ny.same(node.y)) return;
    node.x = nx;
    node.y = ny;
    doc_.touch_node(node.id);
    moved = true;
  };
  // The grabbed device may also be in multi_drag_starts; its id is kept so that the loop does not
  // place it a second time.
  const std::int64_t lead = n->id;
  place(*n, st_.drag_ox, st_.drag_oy);
  for (const auto& [id, off] : st_.multi_drag_starts)
    if (id != lead)
      if (Node* member = doc_.nodes.find(id)) place(*member, off.dx, off.dy);
  // A step that lands on the same grid point changes nothing on screen.
  if (moved) host_.redraw();
}

void MouseMachine::move_note(double x, double y) {
  TextBox* t = doc_.textboxes.find(*st_.drag_tb);
  if (!t) {
    st_.drag_tb.reset();
    return;
  }
  t->x = snap(wx(x) - st_.drag_ox);
  t->y = snap(wy(y) - st_.drag_oy);
  doc_.touch_annotation();
  host_.redraw();
}

void MouseMachine::move_zone(double x, double y) {
  const double px = wx(x), py = wy(y);
  Zone* zn = doc_.zones.find(st_.drag_zone->zone_id);
  if (!zn) {
    st_.drag_zone.reset();
    return;
  }
  if (st_.drag_zone->kind == ZoneDragKind::Move) {
    zn->x = snap(px - st_.drag_ox);
    zn->y = snap(py - st_.drag_oy);
  } else {
    // The corner follows the snapped pointer; whole when the zone's corner is whole.
    auto extent = [](const Num& corner, const Num& pointer, double least) {
      // The upper left corner stays fixed and the size is the distance to the pointer: corner 100
      // and snapped pointer 260 give 160. Anything below the least size, including a pointer left
      // of or above the corner, gives that least size.
      const double v = pointer.value() - corner.value();
      if (v < least) return Num(static_cast<std::int64_t>(least));
      // Reads pointer.i directly, which relies on snap returning a whole number.
      return corner.is_int ? Num(pointer.i - corner.i) : Num(v);
    };
    zn->w = extent(zn->x, snap(px), ZONE_MIN_W);
    zn->h = extent(zn->y, snap(py), ZONE_MIN_H);
  }
  doc_.touch_annotation();
  host_.redraw();
}

// ---------------------------------------------------------------- release

void MouseMachine::release(const CanvasMouse& m) {
  if (m.button == Qt::LeftButton) left_release(m);
}

void MouseMachine::create_zone(double x, double y) {
  const CanvasPoint s = *st_.zone_drag_start;
  if (!(std::abs(x - s.x) > 20 && std::abs(y - s.y) > 20)) return;  // too small: zone mode stays on
  // The rectangle may be drawn in any direction; the smaller coordinates give its upper left
  // corner.
  const Num zx = snap(wx(std::min(s.x, x))), zy = snap(wy(std::min(s.y, y)));
  // The size is measured from the snapped corner, not from the raw one, and is then snapped
  // itself, so the far edge keeps to the grid as well.
  Num w = snap(wx(std::max(s.x, x)) - zx.value()), h = snap(wy(std::max(s.y, y)) - zy.value());
  if (w.value() < ZONE_MIN_W) w = Num(static_cast<std::int64_t>(ZONE_MIN_W));
  if (h.value() < ZONE_MIN_H) h = Num(static_cast<std::int64_t>(ZONE_MIN_H));
  // Taken after the size check, so a rectangle that is too small leaves no undo step.
  host_.push_undo();
  Zone& zn = doc_.add_zone(zx, zy);
  zn.w = w;
  zn.h = h;
  const std::int64_t id = zn.id;
  st_.selected_zone = id;
  host_.toggle_zone_mode();
  host_.redraw();
  // The zone already exists while the dialog is open: cancelling keeps it with its default look,
  // and an answer belongs to the same undo step. It is looked up again because the dialog runs in
  // between.
  if (const auto answer = host_.zone_dialog(id))
    if (Zone* z2 = doc_.zones.find(id)) {
      z2->label = answer->label;
      z2->color = answer->color;
      z2->bg_color = answer->bg_color;
      doc_.touch_annotation();
    }
  host_.redraw();
}

void MouseMachine::left_release(const CanvasMouse& m) {
  const double x = m.x, y = m.y;
  if (st_.cimg_resize_start) {
    // Motion has already written the size, so release only ends the gesture.
    st_.cimg_resize_start.reset();
    return;
  }
  if (st_.drag_cimg) {
    st_.drag_cimg.reset();
    return;
  }
  // A press on a cable that was not pulled far enough ends here as a plain selection.
  st_.conn_drag_pending.reset();
  if (st_.port_drag) {
    st_.port_drag.reset();
    host_.redraw();
    return;
  }
  if (st_.wp_drag) {
    // Copied because the field is cleared before the final alignment, which still needs the cable
    // and the index.
    const WaypointDrag wd = *st_.wp_drag;
    st_.wp_drag.reset();
    if (Connection* conn = doc_.connections.find(wd.conn_id))
      if (wd.index < conn->waypoints.size() &&
          ortho_snap_waypoint(*conn, static_cast<std::ptrdiff_t>(wd.index), geo_))
        doc_.touch_conn(conn->id);
    host_.redraw();
    return;
  }
  if (st_.sel_rect_start) {
    const CanvasPoint s = *st_.sel_rect_start;
    st_.sel_rect_start.reset();
    const double x0 = std::min(s.x, x), y0 = std::min(s.y, y), x1 = std::max(s.x, x), y1 = std::max(s.y, y);
    // A band of 5 pixels or less in either direction selects nothing.
    if (x1 - x0 > 5 && y1 - y0 > 5) {
      const double wx0 = wx(x0), wy0 = wy(y0), wx1 = wx(x1), wy1 = wy(y1);
      // Cards are held in world units, hence the converted band. Overlap is enough: a card from
      // 100 to 260 is caught by a band from 250 to 400, while one that merely touches the edge is
      // not.
      for (const CardBox& b : geo_.cards().boxes)
        if (b.x + b.w > wx0 && b.x < wx1 && b.y + b.h > wy0 && b.y < wy1) st_.multi_selected.insert(b.id);
      if (!st_.multi_selected.empty()) {
        // The set is ordered, so this is the device with the highest id.
        st_.selected_node = *st_.multi_selected.rbegin();
        host_.status(std::to_string(st_.multi_selected.size()) + " Geräte ausgewählt");
      }
    }
    host_.redraw();
    return;
  }
  if (st_.zone_mode && st_.zone_drag_start) {
    create_zone(x, y);
    // Also clears the corner when the rectangle was too small; zone mode then waits for a new one.
    st_.zone_drag_start.reset();
    return;
  }
  st_.drag_node.reset();
  st_.drag_tb.reset();
  st_.drag_zone.reset();
  if (st_.lmb_pan) {
    st_.lmb_pan = false;
    st_.lmb_pan_start.reset();
    host_.set_cursor(CanvasCursor::Cross);
  }
}

// ---------------------------------------------------------------- double click

void MouseMachine::double_click(const CanvasMouse& m) {
  if (m.button != Qt::LeftButton) {
    // Qt sends a double click event in place of the second press, so without this call a quick
    // second press of the middle or right button would start no pan or menu.
    press(m);  // a quick second press of another button is just a press
    return;
  }
  const double x = m.x, y = m.y, z = st_.view.zoom;
  // The first click of the pair has already run through the press rules, so a cable selected
  // earlier or by that click is tried first, before whatever lies under the pointer.
  if (st_.selected_conn)
    if (Connection* conn = doc_.connections.find(*st_.selected_conn)) {
      // 1. A bend point goes.
      const double wp_r = std::max(7.0, 7 * z);
      for (std::size_t i = 0; i < conn->waypoints.size(); ++i) {
        const Point& w = conn->waypoints[i];
        if (dist(x, y, cx(w.x.value()), cy(w.y.value())) <= wp_r) {
          host_.push_undo();
          conn = doc_.connections.find(*st_.selected_conn);  // the step shares the record found before
          conn->waypoints.erase(conn->waypoints.begin() + static_cast<std::ptrdiff_t>(i));
          doc_.touch_conn(conn->id);
          host_.redraw();
          // The loop must not go on after the erase, which shifts the later bend points down by
          // one.
          return;
        }
      }
      // 2. An end becomes automatic again.
      if (const auto route = canvas_route(*conn); route && !route->empty()) {
        // The same reach as for dragging an end in press_cable_handles; the two have to be changed
        // together.
        const double end_r = std::max(12, static_cast<int>(14 * z));
        for (CableEnd end : {CableEnd::Src, CableEnd::Dst}) {
          const WorldPoint& p = end == CableEnd::Src ? route->front() : route->back();
          if (dist(x, y, p.x, p.y) > end_r) continue;
          host_.push_undo();
          (end == CableEnd::Src ? conn->src_port : conn->dst_port).reset();
          doc_.touch_conn(conn->id);
          host_.redraw();
          return;
        }
      }
    }
  // 3. A device opens its editor.
  if (const Node* d = node_at(geo_, st_.view, x, y)) {
    // Kept as a value because the two host calls may run code that changes the document.
    const std::int64_t id = d->id;
    host_.select_node(id);
    host_.edit_node(id);
    return;
  }
  // 4. A note opens its editor.
  if (const TextBox* t = tb_at(doc_, st_.view, x, y)) {
    st_.selected_tb = t->id;
    host_.edit_textbox(t->id);
    return;
  }
  // 5. A placed picture starts moving; the button is still down.
  if (const CanvasImage* img = cimg_at(doc_, st_.view, x, y)) {
    host_.push_undo();
    st_.selected_cimg = img->id;
    // Motion carries the picture from here on through move_picture, and the release of this second
    // click puts it down.
    st_.drag_cimg = img->id;
    st_.drag_ox = wx(x) - img->x.value();
    st_.drag_oy = wy(y) - img->y.value();
    host_.redraw();
    return;
  }
  // 6. Elsewhere a selected picture is let go.
  if (st_.selected_cimg) {
    // No return here: a zone or cable at the same place still gets the double click.
    st_.selected_cimg.reset();
    host_.redraw();
  }
  // 7. A zone opens its editor.
  if (const Zone* zn = zone_at(doc_, st_.view, x, y)) {
    const std::int64_t id = zn->id;
    if (const auto answer = host_.zone_dialog(id))
      if (doc_.zones.contains(id)) {
        // Taken only after the dialog was confirmed and the zone is known to exist, so cancelling
        // leaves no undo step.
        host_.push_undo();
        Zone* z2 = doc_.zones.find(id);  // after the step, which shares the records
        z2->label = answer->label;
        z2->color = answer->color;
        z2->bg_color = answer->bg_color;
        doc_.touch_annotation();
        host_.redraw();
      }
    return;
  }
  // 8. A cable opens its editor.
  if (const Connection* c = conn_at(geo_, st_.view, x, y)) {
    // Reached only when nothing above was hit, which matches the press rules, where the cable line
    // also comes after the zones.
    const std::int64_t id = c->id;
    host_.select_conn(id);
    host_.edit_conn(id);
  }
}

// ---------------------------------------------------------------- wheel

int WheelSteps::feed(int delta) {
  // A change of direction drops what was gathered the other way.
  if ((delta > 0 && rest_ < 0) || (delta < 0 && rest_ > 0)) rest_ = 0;
  // Gathers small deltas, as touchpads and fine wheels send them, until they make a full notch of
  // 120. Three deltas of 50 return 0, 0 and 1.
  rest_ += delta;
  const int steps = rest_ / 120;
  // Keeps the remainder for the next call: 150 gives one step and leaves 30. Division cuts towards
  // zero, so -150 gives -1 and leaves -30, and the remainder keeps the sign that the check for a
  // change of direction relies on.
  rest_ -= steps * 120;
  return steps;
}

}  // namespace kolvera
