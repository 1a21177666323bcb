#pragma once
// The main window's side of the diagram editing: the Editor's window interface and the commands of the
// editing layer in the command table.
#include "editing/editor.h"

class QWidget;

namespace kolvera {

class App;
class CommandTable;

class AppEditorUi : public EditorUi {
 public:
  explicit AppEditorUi(App& app) : app_(app) {}
  void redraw() override;
  void update_info() override;
  void status(const std::string& text) override;
  void set_mode_button(ToolMode mode, bool on) override;
  void set_image_button(bool pending) override;
  void set_curve_button(bool on) override;
  void set_crosshair_cursor() override;
  int canvas_width() const override;
  int canvas_height() const override;
  void picture_removed(std::int64_t id) override;
  void zoom_changed(double zoom) override;

 private:
  App& app_;
};

// Registers undo, redo, the tool modes, Escape, the change history and the edit commands under their
// operation names; `window` is the parent of the windows they open.
void register_editing_commands(CommandTable& commands, Editor& editor, QWidget* window);

}  // namespace kolvera
