#pragma once
// The operations that open the object editors and apply their answers: cables (connect and edit), zones,
// notes, the customer data, the picture tool and a placed picture's menu. The canvas's mouse handling
// (which itself places notes, pictures and drawn zones) and the menus call these;
// every record is passed by id and looked up again, so a record removed meanwhile is simply not found.
//
// Each change of the model takes one undo snapshot first (which also marks the project modified), and
// only after its dialog was confirmed; a cancelled dialog changes nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/cable_editor.h"
#include "dialogs/connection_chooser.h"
#include "dialogs/note_editor.h"
#include "dialogs/picture_tool.h"
#include "dialogs/zone_editor.h"
#include "model/document.h"
#include "model/ui_ports.h"
#include "view/editor_state.h"

class QWidget;

namespace kolvera {

class ColorChooser;

// What the operations need of the main window.
class ObjectHost {
 public:
  virtual ~ObjectHost() = default;
  virtual Document& doc() = 0;
  virtual EditorState& state() = 0;
  // Records the state before a change; marks the project modified and empties the redo steps.
  virtual void push_undo() = 0;
  virtual void redraw() = 0;
  virtual void update_info() = 0;  // the properties panel
  virtual void status(const std::string& text) = 0;
  virtual void rebuild_project_box() = 0;                 // the side panel's customer data
  virtual void forget_picture(std::int64_t cimg_id) = 0;  // drops the picture's decoded images
  // The picture tool's look while a picture waits for its placement: crosshair cursor and the active tool
  // button on, the idle button off.
  virtual void set_picture_tool_active(bool active) = 0;
};

// The editors themselves, modal; tests answer them from a script.
class ObjectEditors {
 public:
  virtual ~ObjectEditors() = default;
  virtual ChooserAnswer choose_connection(const std::string& src_name, const std::string& dst_name,
                                          const std::vector<const Connection*>& cables) = 0;
  // `conn` null: a new cable.
  virtual std::optional<CableAnswer> edit_cable(const std::string& src_name, const std::string& dst_name,
                                                const Connection* conn) = 0;
  virtual std::optional<ZoneDialog::Answer> edit_zone(const Zone& zone) = 0;
  virtual std::optional<NoteAnswer> edit_note(const TextBox& note) = 0;
  virtual std::optional<Project> edit_project(const Project& project) = 0;
  // A colour for a placed picture's border ("#rrggbb"), or nothing when cancelled.
  virtual std::optional<std::string> choose_border_color(const std::string& initial) = 0;
  virtual std::optional<PictureMenuChoice> picture_menu(const std::optional<std::string>& border,
                                                        int global_x, int global_y) = 0;
};

// The Qt dialogs over `parent`.
class QtObjectEditors : public ObjectEditors {
 public:
  QtObjectEditors(QWidget* parent, ColorChooser& colors, PictureMenu& menu)
      : parent_(parent), colors_(colors), menu_(menu) {}
  ChooserAnswer choose_connection(const std::string& src_name, const std::string& dst_name,
                                  const std::vector<const Connection*>& cables) override;
  std::optional<CableAnswer> edit_cable(const std::string& src_name, const std::string& dst_name,
                                        const Connection* conn) override;
  std::optional<ZoneDialog::Answer> edit_zone(const Zone& zone) override;
  std::optional<NoteAnswer> edit_note(const TextBox& note) override;
  std::optional<Project> edit_project(const Project& project) override;
  std::optional<std::string> choose_border_color(const std::string& initial) override;
  std::optional<PictureMenuChoice> picture_menu(const std::optional<std::string>& border, int global_x,
                                                int global_y) override;

 private:
  QWidget* parent_;
  ColorChooser& colors_;
  PictureMenu& menu_;
};

// What a connection attempt ended with.
enum class ConnectOutcome { Created, Edited, Cancelled, Refused };

class ObjectActions {
 public:
  ObjectActions(ObjectHost& host, ObjectEditors& editors, FileChooser& files, MessageBoxes& boxes)
      : host_(host), editors_(editors), files_(files), boxes_(boxes) {}

  // Connect mode's second device was pressed: with `src_id` the device picked first. For a pair that is
  // already joined (either direction) the chooser offers a new cable or one of the existing ones; then the
  // cable editor. A new cable takes the pending bend points of the editor state; an edited one keeps its
  // own. Either way the pick (the source and the pending bend points) is dropped before the canvas is
  // redrawn, and a cancel puts connect mode's first prompt back on the status line. A source that no
  // longer exists (deleted, undone, reloaded) or a cable from a device to itself makes no cable and says so
  // on the status line. A saved cable refreshes the properties panel.
  ConnectOutcome finish_connection(std::int64_t src_id, std::int64_t dst_id);

  // The cable editor on one cable (double-click, properties panel, cable plan). A device that is gone
  // shows as "?". False when nothing changed (no such cable, or cancelled).
  bool edit_connection(std::int64_t conn_id);

  // The zone editor on a zone (double-click, or a zone just drawn): its answer, which the caller applies
  // with its own undo step; nothing when cancelled or when there is no such zone.
  std::optional<ZoneDialog::Answer> zone_dialog(std::int64_t zone_id);

  // The note editor on a note (double-click, or a note just placed with the note tool). A confirmed edit
  // is an undo step of its own.
  bool edit_textbox(std::int64_t tb_id);

  // The customer data editor ("Projektdaten …", toolbar, side panel "✏").
  bool edit_project();

  // The picture tool: asks for a file, loads and scales it, and holds it in the editor state for the next
  // press (image_mode, pending_cimg_data). A cancelled file dialog keeps what was pending; a file that is
  // no picture shows an error box and changes nothing.
  bool insert_picture();

  // The right-click menu of a placed picture at a screen point: border presets, a chosen border colour,
  // delete. The picture becomes the selected picture first.
  void picture_context_menu(std::int64_t cimg_id, int global_x, int global_y);

 private:
  std::string node_name(std::int64_t id) const;
  void set_picture_border(std::int64_t cimg_id, std::optional<std::string> color);

  ObjectHost& host_;
  ObjectEditors& editors_;
  FileChooser& files_;
  MessageBoxes& boxes_;
};

}  // namespace kolvera
