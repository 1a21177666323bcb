/*
 * Connects the editor and the window in both directions. What the editor asks for, such as a
 * repaint, a button state, a cursor or the canvas size, is passed on to the window's parts, and a
 * toolbar, search bar or canvas that does not exist is skipped. In the other direction, the
 * editor's operations are entered in the command table, where they can be run by name.
 */
#include "app/editing_wiring.h"

#include "app/app.h"
#include "app/search_bar.h"
#include "app/toolbar.h"
#include "editing/view_commands.h"
#include "reports/ui/changelog_window.h"
#include "view/canvas_widget.h"

namespace kolvera {

void AppEditorUi::redraw() {
  app_.redraw();
}
void AppEditorUi::update_info() {
  app_.update_info();
}
void AppEditorUi::status(const std::string& text) {
  app_.status(text);
}

void AppEditorUi::set_mode_button(ToolMode mode, bool on) {
  ToolbarRow* t = app_.toolbar();
  if (!t) return;
  switch (mode) {
    case ToolMode::Connect:
      t->set_connect_active(on);
      break;
    case ToolMode::Note:
      t->set_note_active(on);
      break;
    case ToolMode::Zone:
      t->set_zone_active(on);
      break;
  }
}

// CanvasMouseHost also comes through here, with false, once a picture has been placed.
void AppEditorUi::set_image_button(bool pending) {
  if (app_.toolbar()) app_.toolbar()->set_image_pending(pending);
}

void AppEditorUi::set_curve_button(bool on) {
  if (app_.search_bar()) app_.search_bar()->set_curved(on);
}

void AppEditorUi::set_crosshair_cursor() {
  if (app_.canvas()) app_.canvas()->setCursor(Qt::CrossCursor);
}

// Without a canvas the size is 0, which new_device_position replaces with its default size.
int AppEditorUi::canvas_width() const {
  return app_.canvas() ? app_.canvas()->canvas_size().w : 0;
}
int AppEditorUi::canvas_height() const {
  return app_.canvas() ? app_.canvas()->canvas_size().h : 0;
}

void AppEditorUi::picture_removed(std::int64_t id) {
  app_.forget_picture(id);
}

void AppEditorUi::zoom_changed(double zoom) {
  if (app_.toolbar()) app_.toolbar()->set_zoom_percent(zoom_percent_text(zoom));
}

void register_editing_commands(CommandTable& commands, Editor& editor, QWidget* window) {
  // The stored functions keep this pointer, so the editor must live as long as the commands can be
  // run. The same holds for the window captured by show_changelog.
  Editor* e = &editor;
  commands.add("undo", [e] { e->undo(); });
  commands.add("redo", [e] { e->redo(); });
  commands.add("toggle_connect", [e] { e->toggle_connect(); });
  commands.add("toggle_textbox_mode", [e] { e->toggle_textbox_mode(); });
  commands.add("toggle_zone_mode", [e] { e->toggle_zone_mode(); });
  commands.add("toggle_curved", [e] { e->toggle_curved(); });
  commands.add("cancel_connect", [e] { e->cancel_connect(); });
  commands.add("select_all", [e] { e->select_all(); });
  commands.add("copy_selected", [e] { e->copy_selected(); });
  commands.add("paste", [e] { e->paste(); });
  commands.add("duplicate_selected", [e] { e->duplicate_selected(); });
  commands.add("delete_selected", [e] { e->delete_selected(); });
  commands.add("lock_selected", [e] { e->lock_selected(); });
  commands.add("unlock_selected", [e] { e->unlock_selected(); });
  commands.add("unlock_all", [e] { e->unlock_all(); });
  commands.add("auto_layout", [e] { e->auto_layout(); });
  commands.add("show_changelog", [e, window] {
    // The history is handed over as a function, so each call reads the editor's document as it is
    // then, not a copy from when the window was opened.
    show_changelog(
        window, [e]() -> const Json& { return e->doc().changelog; },
        [e](const std::string& msg) { e->log_change(msg); });
  });
}

}  // namespace kolvera
