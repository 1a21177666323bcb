/*
 * Carries the mouse machine's requests to the window: selection, undo and tool switches go to the
 * editor, dialogs and menus to the device and object commands. A repaint request only sets a flag
 * and queues a zero-delay timer; flush then builds the frame. Calls that open an editor or a menu
 * flush first, so the screen shows the latest state while they wait for the user.
 */
#include "app/canvas_mouse.h"

#include <QTimer>

#include "app/app.h"
#include "app/object_wiring.h"
#include "view/canvas_widget.h"

namespace kolvera {

// The machine receives this host while it is still being constructed. pending_ is initialised
// after machine_, so the machine's constructor must not ask for a repaint.
CanvasMouseHost::CanvasMouseHost(App& app)
    : app_(app), machine_(app.doc(), app.geometry(), app.state(), *this) {}

void CanvasMouseHost::push_undo() {
  app_.editor().push_undo();
}

void CanvasMouseHost::redraw() {
  if (pending_) return;
  pending_ = true;
  // Mouse moves arrive faster than frames are built: every change lands in the model at once, the
  // frame is built once the queued events are through.
  QTimer::singleShot(0, &app_, [this] { flush(); });
}

void CanvasMouseHost::flush() {
  // A direct flush leaves its timer queued; when that fires it finds the flag clear and builds no
  // second frame.
  if (!pending_) return;
  // Cleared before drawing, so that a repaint asked for during the drawing queues a new frame
  // instead of being dropped.
  pending_ = false;
  if (app_.in_gesture())
    app_.redraw_during_gesture();
  else
    app_.redraw();
}

void CanvasMouseHost::status(const std::string& text) {
  app_.status(text);
}

void CanvasMouseHost::select_node(std::int64_t id) {
  app_.editor().select_node(id);
}

void CanvasMouseHost::select_conn(std::int64_t id) {
  app_.editor().select_conn(id);
}

void CanvasMouseHost::deselect() {
  app_.editor().deselect();
}

void CanvasMouseHost::picture_placed() {
  app_.editor().ui().set_image_button(false);
}

void CanvasMouseHost::edit_node(std::int64_t id) {
  flush();
  app_.devices().edit_node(id);
}

void CanvasMouseHost::set_cursor(CanvasCursor c) {
  if (CanvasWidget* canvas = app_.canvas())
    canvas->setCursor(c == CanvasCursor::Pan ? Qt::SizeAllCursor : Qt::CrossCursor);
}

void CanvasMouseHost::toggle_textbox_mode() {
  app_.editor().toggle_textbox_mode();
}

void CanvasMouseHost::toggle_zone_mode() {
  app_.editor().toggle_zone_mode();
}

void CanvasMouseHost::open_conn_dialog(std::int64_t src_id, std::int64_t dst_id) {
  flush();  // the picks are on screen before the dialog waits
  app_.objects().finish_connection(src_id, dst_id);
}

void CanvasMouseHost::edit_textbox(std::int64_t id) {
  flush();
  app_.objects().edit_textbox(id);
}

void CanvasMouseHost::edit_conn(std::int64_t id) {
  flush();
  app_.objects().edit_connection(id);
}

std::optional<ZoneAnswer> CanvasMouseHost::zone_dialog(std::int64_t zone_id) {
  flush();
  const auto a = app_.objects().zone_dialog(zone_id);
  if (!a) return std::nullopt;
  return ZoneAnswer{a->label, a->color, a->bg_color};
}

void CanvasMouseHost::picture_menu(std::int64_t cimg_id, double x, double y) {
  flush();
  const QPoint at = app_.canvas()->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y)));
  app_.objects().picture_context_menu(cimg_id, at.x(), at.y());
}

}  // namespace kolvera
