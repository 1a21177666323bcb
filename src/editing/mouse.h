#pragma once
// The canvas mouse state machine: the left-button press chooses a gesture by an ordered list of rules
// and records it in the editor state, every motion applies it to the model at once, the release ends
// it; the double-click, the middle and right buttons and the wheel come here too. Events carry canvas
// pixels. Records are held by id only: each event resolves them again, and a gesture whose record is
// gone ends quietly.
//
// Everything the machine needs of the window goes through MouseHost, so every gesture runs in a test
// without one. A load, undo, redo or delete ends the gestures (Editor::end_gestures); the machine then
// finds no gesture, and a record gone meanwhile ends its gesture at the next event. Each model change touches
// the records it changed (Document::touch_node, touch_conn), or the whole document when records are added.
#include <cstdint>
#include <optional>
#include <string>

#include "geometry/geometry.h"
#include "model/document.h"
#include "view/canvas_input.h"
#include "view/editor_state.h"

namespace kolvera {

inline constexpr double DRAG_THRESHOLD = 6;  // canvas pixels a cable pull must pass to become a bend point
inline constexpr double SNAP_DIST = 12;      // world units of the bend-point magnet
// A zone drawn with the mouse is never smaller than this (world units), nor resized below it.
inline constexpr double ZONE_MIN_W = 80, ZONE_MIN_H = 60;
inline constexpr double PICTURE_MIN_W = 30, PICTURE_MIN_H = 20;

enum class CanvasCursor { Cross, Pan };

// The zone editor's answer.
struct ZoneAnswer {
  std::string label, color;
  std::optional<std::string> bg_color;
};

class MouseHost {
 public:
  virtual ~MouseHost() = default;
  // Records an undo step of the model as it is now, before the gesture's first change; marks the
  // project modified.
  virtual void push_undo() = 0;
  // The canvas must show the model and the state again (the host may coalesce several into one frame).
  virtual void redraw() = 0;
  virtual void status(const std::string& text) = 0;
  // The selection setters: each refreshes the properties panel and repaints.
  virtual void select_node(std::int64_t id) = 0;  // clears the selected cable
  virtual void select_conn(std::int64_t id) = 0;  // clears the selected device
  // Clears device, cable, note, zone and the multi-selection; a selected picture stays.
  virtual void deselect() = 0;
  virtual void set_cursor(CanvasCursor) = 0;
  // The note and zone tool switches (they show their own look and status text).
  virtual void toggle_textbox_mode() = 0;
  virtual void toggle_zone_mode() = 0;
  // The picture tool's button goes back to its idle look after a placement.
  virtual void picture_placed() = 0;
  // Dialogs. Each records its own undo step when it changes something, except the zone editor,
  // whose answer the machine applies.
  virtual void open_conn_dialog(std::int64_t src_id, std::int64_t dst_id) = 0;
  virtual void edit_node(std::int64_t id) = 0;
  virtual void edit_textbox(std::int64_t id) = 0;
  virtual void edit_conn(std::int64_t id) = 0;
  virtual std::optional<ZoneAnswer> zone_dialog(std::int64_t zone_id) = 0;
  // The placed picture's context menu at a canvas point.
  virtual void picture_menu(std::int64_t cimg_id, double x, double y) = 0;
};

class MouseMachine {
 public:
  MouseMachine(Document& doc, const Geometry& geo, EditorState& st, MouseHost& host)
      : doc_(doc), geo_(geo), st_(st), host_(host) {}

  // Any button; the second press of a double click comes as double_click instead.
  void press(const CanvasMouse& m);
  // Motion with a button held.
  void motion(const CanvasMouse& m);
  void release(const CanvasMouse& m);
  void double_click(const CanvasMouse& m);

 private:
  // The press rules of the left button, in their order; each returns whether it took the press.
  void left_press(const CanvasMouse& m);
  bool place_picture(double x, double y);
  bool start_zone(double x, double y);
  bool press_picture_corner(double x, double y);
  bool place_note(double x, double y);
  bool press_connect(double x, double y);
  bool press_cable_handles(double x, double y);
  bool press_device(const CanvasMouse& m);
  bool press_note(double x, double y);
  bool press_zone(double x, double y);
  bool press_cable_line(double x, double y);
  void press_empty(const CanvasMouse& m);
  // A motion with the left button held, one function per gesture.
  void left_motion(const CanvasMouse& m);
  void resize_picture(double x, double y);
  void move_picture(double x, double y);
  void move_cable_end(double x, double y);
  void move_waypoint(double x, double y);
  void move_devices(double x, double y);
  void move_note(double x, double y);
  void move_zone(double x, double y);
  void left_release(const CanvasMouse& m);
  void pan_start(double x, double y);
  void drag_waypoint(Connection& conn, std::size_t i, double wx, double wy);
  void pull_cable(double x, double y);
  std::optional<Route> canvas_route(const Connection& conn) const;
  void create_zone(double x, double y);

  double wx(double x) const { return kolvera::wx(st_.view, x); }
  double wy(double y) const { return kolvera::wy(st_.view, y); }
  double cx(double x) const { return kolvera::cx(st_.view, x); }
  double cy(double y) const { return kolvera::cy(st_.view, y); }

  Document& doc_;
  const Geometry& geo_;
  EditorState& st_;
  MouseHost& host_;
};

// Turns wheel deltas into whole zoom steps: a touchpad reports small deltas, a wheel notch 120.
class WheelSteps {
 public:
  // Adds a delta; returns the number of whole steps it completes (positive away from the user).
  int feed(int delta);

 private:
  int rest_ = 0;
};

}  // namespace kolvera
