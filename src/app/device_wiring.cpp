/*
 * Runs the device commands: add, edit, place from a template and manage the templates. Adding and
 * editing ask the editor port, which is this object's own dialog unless another one is plugged in,
 * and get an optional answer; an empty one leaves the document alone. New devices and template
 * copies both end in place_new. The undo snapshot is taken after the answer is in and before the
 * document changes, so a cancelled dialog adds no undo step.
 */
#include "app/device_wiring.h"

#include "app/app.h"
#include "common/paths.h"
#include "common/texts.h"
#include "geometry/constants.h"
#include "geometry/coords.h"
#include "library/image_library.h"
#include "library/ui/template_manager.h"

namespace kolvera {

DeviceCommands::DeviceCommands(App& app)
    : app_(app), templates_(settings_dir()), qt_colors_(&app), qt_picker_(&app) {}

void DeviceCommands::register_commands(CommandTable& commands) {
  commands.add("add_node", [this] { add_node(); });
  commands.add("edit_selected", [this] { edit_selected(); });
  commands.add("add_from_template", [this] { add_from_template(); });
  commands.add("manage_vorlagen", [this] { manage_vorlagen(); });
}

NodeDialogPorts DeviceCommands::dialog_ports() {
  NodeDialogPorts p;
  p.files = &app_.files();
  p.boxes = &app_.boxes();
  p.colors = colors_;
  p.library = library_;
  p.kategorien = &Node::KATEGORIEN;
  p.library_dir = [] { return library_dir(); };
  // The configuration keeps every category that is not built in; a failed write is not reported.
  p.category_added = [this] { (void)app_.settings().save(); };
  return p;
}

std::optional<DeviceAnswer> DeviceCommands::edit(DeviceForm form) {
  return edit_device(&app_, std::move(form), dialog_ports());
}

Point new_device_position(const ViewState& v, double w, double h) {
  if (w == 0) w = 700;
  if (h == 0) h = 400;
  // The pixel centre is turned into world units, then moved up and left by half a card. With no
  // size reported the centre is pixel 350, 200. Snapping comes last, so the corner is on the grid
  // and the card may sit slightly off centre.
  return Point{snap(wx(v, w / 2) - NODE_W / 2.0), snap(wy(v, h / 2) - NODE_H / 2.0)};
}

void DeviceCommands::place_new(const DeviceAnswer& a) {
  Editor& ed = app_.editor();
  ed.push_undo();
  const Point at = new_device_position(app_.state().view, ed.ui().canvas_width(), ed.ui().canvas_height());
  Node& n = ed.doc().add_node(at.x, at.y, a.name);
  apply_answer(n, a);
  ed.doc().touch();
  // Copied out first, so that the history, selection and status calls do not depend on the
  // reference into the document staying valid.
  const std::int64_t id = n.id;
  const std::string name = n.name;
  ed.log_change(T("log_added", name));
  ed.select_node(id);
  app_.status(T("status_added", name));
}

void DeviceCommands::add_node() {
  if (auto a = editor_->edit(DeviceForm())) place_new(*a);
}

void DeviceCommands::edit_node(std::int64_t id) {
  Editor& ed = app_.editor();
  const Node* found = ed.doc().nodes.find(id);
  if (!found) return;
  auto a = editor_->edit(DeviceForm(*found));
  if (!a) return;
  // The dialog ran an event loop: find the device again.
  Node* n = ed.doc().nodes.find(id);
  if (!n) return;
  ed.push_undo();
  n = ed.doc().nodes.find(id);  // the snapshot may share records; look the device up afresh
  // Read before the answer is applied, so the history entry names the device as it was called
  // until now.
  const std::string old_name = n->name;
  apply_answer(*n, *a);
  ed.doc().touch();
  ed.log_change(T("log_edited", old_name));
  app_.update_info();
  app_.redraw();
}

void DeviceCommands::edit_selected() {
  const EditorState& s = app_.state();
  // A selected device takes precedence; the cable is looked at only when no device is selected.
  if (s.selected_node) {
    edit_node(*s.selected_node);
  } else if (s.selected_conn) {
    if (edit_connection_) edit_connection_(*s.selected_conn);
  }
}

void DeviceCommands::add_from_template() {
  if (templates_.size() == 0) {
    app_.boxes().info("Hinweis", T("msg_no_vorlagen"));
    return;
  }
  const auto idx = picker_->pick(templates_.list());
  // A cancelled picker gives no index, and an index past the end is treated the same way.
  if (!idx || *idx >= templates_.size()) return;
  // A copy: nothing done in the editor reaches the template.
  const Json chosen = templates_.at(*idx);
  if (auto a = editor_->edit(DeviceForm(template_device(chosen)))) place_new(*a);
}

void DeviceCommands::manage_vorlagen() {
  TemplateManagerPorts ports;
  ports.editor = editor_;
  ports.boxes = &app_.boxes();
  ports.selected_node = [this]() -> const Node* {
    const auto& sel = app_.state().selected_node;
    // Looked up on every call, so the manager sees the selection of that moment; null when nothing
    // is selected or the device no longer exists.
    return sel ? app_.doc().nodes.find(*sel) : nullptr;
  };
  TemplateManager dlg(&app_, templates_, std::move(ports));
  dlg.exec();
}

}  // namespace kolvera
