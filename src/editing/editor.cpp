/*
 * Keeps the shared editor state consistent for the commands and mouse gestures: selection, tool
 * modes, running gestures, undo and the change log. A change starts with push_undo, which stores
 * the document as it is and marks the session modified. Undo and redo put a stored state back and
 * then pass through restored, which ends gestures before the session's load hook runs. The mode
 * switches call one another so that connect, note and zone mode exclude each other.
 */
#include "editing/editor.h"

#include <QDateTime>

#include "common/texts.h"
#include "model/changelog.h"

namespace kolvera {

Editor::Editor(ProjectSession& session, EditorState& state, const Geometry& geo, EditorUi& ui)
    : session_(session), state_(state), geo_(geo), ui_(ui) {}

// The multi-selection, note, zone and picture stay selected, so a caller that wants this device
// alone has to clear them itself.
void Editor::select_node(std::int64_t id) {
  state_.selected_node = id;
  state_.selected_conn.reset();
  ui_.update_info();
  ui_.redraw();
}

void Editor::select_conn(std::int64_t id) {
  state_.selected_conn = id;
  state_.selected_node.reset();
  ui_.update_info();
  ui_.redraw();
}

void Editor::deselect() {
  state_.selected_node.reset();
  state_.selected_conn.reset();
  // A device being moved is let go too, so later pointer motion no longer carries it along.
  state_.drag_node.reset();
  state_.selected_tb.reset();
  state_.selected_zone.reset();
  state_.multi_selected.clear();
  ui_.update_info();
  ui_.redraw();
}

// A mode switched on ends the other two through their own switches, so each shows its closing message
// before the new mode's message replaces it.
void Editor::toggle_connect() {
  // The flag flips before the other switches are called. With note mode on, connect becomes true,
  // then toggle_textbox_mode turns its own flag off, skips its block for switching on and returns,
  // so the calls cannot go round in circles.
  state_.connect_mode = !state_.connect_mode;
  state_.connect_src.reset();
  const bool on = state_.connect_mode;
  if (on) {
    if (state_.textbox_mode) toggle_textbox_mode();
    if (state_.zone_mode) toggle_zone_mode();
  }
  ui_.set_mode_button(ToolMode::Connect, on);
  ui_.status(T(on ? "status_connect" : "status_connect_end"));
  ui_.redraw();
}

void Editor::toggle_textbox_mode() {
  state_.textbox_mode = !state_.textbox_mode;
  const bool on = state_.textbox_mode;
  if (on) {
    if (state_.connect_mode) toggle_connect();
    if (state_.zone_mode) toggle_zone_mode();
  }
  ui_.set_mode_button(ToolMode::Note, on);
  ui_.set_crosshair_cursor();
  ui_.status(T(on ? "status_note_mode" : "status_note_end"));
}

void Editor::toggle_zone_mode() {
  state_.zone_mode = !state_.zone_mode;
  const bool on = state_.zone_mode;
  if (on) {
    if (state_.connect_mode) toggle_connect();
    if (state_.textbox_mode) toggle_textbox_mode();
  }
  ui_.set_mode_button(ToolMode::Zone, on);
  ui_.set_crosshair_cursor();
  // A corner set for a rectangle not yet finished goes with the mode; otherwise it would still be
  // there when zone mode is next switched on.
  if (!on) state_.zone_drag_start.reset();
  ui_.status(T(on ? "status_zone_mode" : "status_zone_end"));
}

void Editor::toggle_curved() {
  state_.curved_routing = !state_.curved_routing;
  ui_.set_curve_button(state_.curved_routing);
  ui_.status(T(state_.curved_routing ? "status_curves_on" : "status_curves_off"));
  ui_.redraw();
}

void Editor::cancel_connect() {
  if (state_.image_mode) {
    state_.image_mode = false;
    state_.pending_cimg_data.reset();
    ui_.set_crosshair_cursor();
    ui_.set_image_button(false);
    ui_.status("");
  }
  if (state_.connect_mode) {
    // Connect mode itself stays on, so the next press can pick a new first device.
    state_.connect_src.reset();
    state_.connect_waypoints.clear();
    ui_.redraw();
  }
}

void Editor::end_gestures() {
  state_.drag_node.reset();
  state_.drag_tb.reset();
  state_.drag_cimg.reset();
  state_.drag_zone.reset();
  state_.cimg_resize_start.reset();
  state_.wp_drag.reset();
  state_.port_drag.reset();
  state_.conn_drag_pending.reset();
  state_.sel_rect_start.reset();
  state_.zone_drag_start.reset();
  state_.connect_src.reset();
  state_.connect_waypoints.clear();
}

void Editor::push_undo() {
  history_.push(doc());
  session_.mark_modified();
}

void Editor::restored() {
  // Done before the hook repaints, because the restored state may lack the records that the
  // gesture fields name.
  end_gestures();
  // The window's load hook deselects, repaints and schedules the fit of the view.
  session_.restored();
  // A restored project differs from the saved file as much as any other change.
  session_.mark_modified();
}

void Editor::undo() {
  // False means the stack was empty; nothing was restored, so the session is not marked modified.
  if (!history_.undo(doc())) {
    ui_.status(T("status_undo_empty"));
    return;
  }
  restored();
  ui_.status(T("status_undo"));
}

void Editor::redo() {
  if (!history_.redo(doc())) {
    ui_.status(T("status_redo_empty"));
    return;
  }
  restored();
  ui_.status(T("status_redo"));
}

void Editor::clear_undo() {
  history_.clear();
}

void Editor::document_loaded(LoadOrigin origin) {
  if (origin == LoadOrigin::file) {
    // Undo must never bring back another file's project under this file's name.
    history_.clear();
    // Locks are kept as ids, and the same ids can belong to quite different devices in another
    // file.
    state_.locked_nodes.clear();
  }
  end_gestures();
  // Cleared here because deselect, which follows in the window, keeps the picture selection.
  state_.selected_cimg.reset();
}

void Editor::document_started() {
  document_loaded(LoadOrigin::file);
}

void Editor::log_change(const std::string& msg) {
  append_change(doc().changelog, changelog_timestamp(QDateTime::currentDateTime()), msg);
}

}  // namespace kolvera
