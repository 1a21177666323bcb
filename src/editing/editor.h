#pragma once
// The editing of the diagram over the project session, the editor state and the geometry: the selection
// setters, the tool modes, undo and redo, the change history and the edit commands. The window owns one
// Editor (App::editor()) and forwards its commands to it; everything the Editor needs of the window goes
// through EditorUi, so every command runs in a test without a window.
//
// Rules for callers (mouse gestures, object editors, templates):
// - Call push_undo() exactly once per undoable change, right before the first change of the model; an
//   edit through a dialog calls it after the dialog was confirmed, a gesture when it begins. It marks the
//   project modified and empties the redo stack. Change the model through session().doc() and call
//   doc().touch() (or the Document's own add_*/remove_node) so the geometry sees the change.
// - Device operations log with log_change(T("log_…", …)) after the change; the entry goes with the
//   modified flag of the push before it.
// - Refer to records by id; undo, redo, a file load and a delete end gestures and the connect pick
//   (end_gestures), so a gesture field never outlives its record.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editing/undo_history.h"
#include "geometry/geometry.h"
#include "model/project_session.h"
#include "view/editor_state.h"

namespace kolvera {

enum class ToolMode { Connect, Note, Zone };

// What the Editor asks of the window. Every member has a default that does nothing, so tests override
// only what they look at.
class EditorUi {
 public:
  virtual ~EditorUi() = default;
  // The full repaint of the canvas and the overview map.
  virtual void redraw() {}
  // The properties panel from the selected device or cable.
  virtual void update_info() {}
  virtual void status(const std::string& /*text*/) {}
  // A tool button's look: "#065f46" and its "(aktiv)" caption while on, "#374151" and the plain caption
  // while off.
  virtual void set_mode_button(ToolMode /*mode*/, bool /*on*/) {}
  // The picture button while a picture waits to be placed, and back.
  virtual void set_image_button(bool /*pending*/) {}
  virtual void set_curve_button(bool /*on*/) {}
  virtual void set_crosshair_cursor() {}
  // The drawing canvas's current size in pixels (0 when not known).
  virtual int canvas_width() const { return 0; }
  virtual int canvas_height() const { return 0; }
  // A placed picture was removed: its decoded images can go.
  virtual void picture_removed(std::int64_t /*id*/) {}
  // The zoom-percent text of the toolbar after the zoom changed.
  virtual void zoom_changed(double /*zoom*/) {}
};

class Editor {
 public:
  // All four must outlive the Editor. The geometry is the one of session.doc().
  Editor(ProjectSession& session, EditorState& state, const Geometry& geo, EditorUi& ui);

  ProjectSession& session() { return session_; }
  Document& doc() { return session_.doc(); }
  EditorState& state() { return state_; }
  const Geometry& geometry() const { return geo_; }
  EditorUi& ui() { return ui_; }

  // Selection setters: each ends with the properties panel and a repaint.
  void select_node(std::int64_t id);  // clears the selected cable only
  void select_conn(std::int64_t id);  // clears the selected device only
  // Clears device, cable, dragged device, note, zone and the multi-selection; the picture stays.
  void deselect();

  // Tool modes: connect, note and zone are mutually exclusive.
  void toggle_connect();
  void toggle_textbox_mode();
  void toggle_zone_mode();
  void toggle_curved();
  // Escape: ends the picture placement and drops the connect pick; nothing else.
  void cancel_connect();
  // Ends every gesture of the mouse and drops the connect pick; the tool modes stay.
  void end_gestures();

  // Undo and redo.
  void push_undo();
  void undo();
  void redo();
  // Empties both stacks.
  void clear_undo();
  // The editing side of a load, before the window deselects and repaints: gestures end, the picture
  // selection goes; a file load (Open, Open recent) also empties both stacks and clears the device locks.
  // Undo and redo keep the locks.
  void document_loaded(LoadOrigin origin);
  // The same after New, which also empties the stacks and clears the locks.
  void document_started();
  const UndoHistory& history() const { return history_; }

  // Appends a change-history entry with the current local time; marks nothing modified.
  void log_change(const std::string& msg);

  // Devices only: select all, the program's own clipboard, paste in a cascade about the view centre,
  // duplicate beside the original. Paste and duplicate are one undo step each.
  void select_all();
  void copy_selected();
  void paste();
  void duplicate_selected();
  // Copies of devices as they were when copied; `single` when one device was copied on its own.
  struct Clipboard {
    std::vector<Node> items;
    bool single = false;
  };
  const std::optional<Clipboard>& clipboard() const { return clipboard_; }
  // The cascade offset of the latest paste (world units); none before the first.
  std::optional<int> paste_offset() const { return paste_offset_; }

  // Deletes the multi-selection, else the selected device, cable, note, picture or zone (the first that
  // applies), devices with their cables; one undo step.
  void delete_selected();
  // Device locks: kept while the program runs, never saved, not part of an undo step.
  void lock_selected();
  void unlock_selected();
  void unlock_all();

  // Arranges every device in layers below the best-connected one; one undo step.
  void auto_layout();

 private:
  void restored();

  ProjectSession& session_;
  EditorState& state_;
  const Geometry& geo_;
  EditorUi& ui_;
  UndoHistory history_;
  std::optional<Clipboard> clipboard_;
  std::optional<int> paste_offset_;
};

}  // namespace kolvera
