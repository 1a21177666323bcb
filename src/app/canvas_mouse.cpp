#include "app/canvas_mouse.h"

#include <QTimer>

#include "app/app.h"
#include "common/texts.h"
#include "view/canvas_widget.h"

namespace kolvera {

CanvasMouseHost::CanvasMouseHost(App& app)
    : app_(app), machine_(app.doc(), app.geometry(), app.state(), *this) {}

void CanvasMouseHost::push_undo() {
  app_.session().mark_modified();
}

void CanvasMouseHost::redraw() {
  if (pending_) return;
  pending_ = true;
  // Mouse moves arrive faster than frames are built: every change lands in the model at once, the
  // frame is built once the queued events are through.
  QTimer::singleShot(0, &app_, [this] { flush(); });
}

void CanvasMouseHost::flush() {
  if (!pending_) return;
  pending_ = false;
  app_.redraw();
}

void CanvasMouseHost::status(const std::string& text) {
  app_.status(text);
}

void CanvasMouseHost::update_info() {
  app_.update_info();
}

void CanvasMouseHost::set_cursor(CanvasCursor c) {
  if (CanvasWidget* canvas = app_.canvas()) canvas->setCursor(c == CanvasCursor::Pan ? Qt::SizeAllCursor : Qt::CrossCursor);
}

void CanvasMouseHost::toggle_textbox_mode() {
  EditorState& st = app_.state();
  st.textbox_mode = !st.textbox_mode;
  app_.status(T(st.textbox_mode ? "status_note_mode" : "status_note_end"));
}

void CanvasMouseHost::toggle_zone_mode() {
  EditorState& st = app_.state();
  st.zone_mode = !st.zone_mode;
  if (!st.zone_mode) st.zone_drag_start.reset();
  app_.status(T(st.zone_mode ? "status_zone_mode" : "status_zone_end"));
}

void CanvasMouseHost::missing(const char* op) {
  const bool en = language() == "en";
  app_.status((en ? "Not available yet: " : "Noch nicht verfügbar: ") + std::string(op));
}

}  // namespace kolvera
