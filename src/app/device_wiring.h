#pragma once
// The main window's device commands: adding a device at the view centre, editing the selected device or
// cable, placing a device from a template, and the template manager. The window owns one DeviceCommands;
// the mouse reaches the device editor through edit_node(id) (double-click on a device).
//
// The editor, the template picker, the icon library and the colour chooser are ports: the program uses
// the real windows, tests script them, and the icon library window plugs in with set_icon_library.
#include <cstdint>
#include <functional>
#include <memory>

#include "dialogs/node_dialog.h"
#include "dialogs/qt_color_chooser.h"
#include "geometry/coords.h"
#include "library/templates.h"
#include "library/ui/template_picker.h"

namespace kolvera {

class App;
class CommandTable;
class IconLibraryPort;

// A new device's top-left corner (world units): a card of the default size centred on the visible canvas
// of w × h pixels (700 × 400 when the canvas reports no size), snapped to the grid.
Point new_device_position(const ViewState& view, double canvas_w, double canvas_h);

class DeviceCommands : private DeviceEditorPort {
 public:
  explicit DeviceCommands(App& app);

  // "add_node", "edit_selected", "add_from_template", "manage_vorlagen".
  void register_commands(CommandTable& commands);

  void add_node();
  // Edits device `id` (nothing when there is none); undo, history entry, panel and repaint on Save.
  void edit_node(std::int64_t id);
  void edit_selected();
  void add_from_template();
  void manage_vorlagen();

  TemplateStore& templates() { return templates_; }

  // Plug points; a null pointer restores the program's own window.
  void set_editor(DeviceEditorPort* p) { editor_ = p ? p : this; }
  void set_template_picker(TemplatePickerPort* p) { picker_ = p ? p : &qt_picker_; }
  void set_color_chooser(ColorChooser* c) { colors_ = c ? c : &qt_colors_; }
  void set_icon_library(IconLibraryPort* p) { library_ = p; }
  // Editing a selected cable belongs to the cable editor.
  void set_edit_connection(std::function<void(std::int64_t)> f) { edit_connection_ = std::move(f); }

  // What the device editor is given by this window.
  NodeDialogPorts dialog_ports();

 private:
  std::optional<DeviceAnswer> edit(DeviceForm form) override;
  void place_new(const DeviceAnswer& a);

  App& app_;
  TemplateStore templates_;
  QtColorChooser qt_colors_;
  QtTemplatePicker qt_picker_;
  DeviceEditorPort* editor_ = this;
  TemplatePickerPort* picker_ = &qt_picker_;
  ColorChooser* colors_ = &qt_colors_;
  IconLibraryPort* library_ = nullptr;
  std::function<void(std::int64_t)> edit_connection_;
};

}  // namespace kolvera
