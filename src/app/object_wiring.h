#pragma once
// The main window's side of the object editors: the window services the editing operations ask for, the
// Qt dialogs they open, and the commands of the customer data, the picture tool, the cable plan and the
// statistics.
#include "dialogs/object_actions.h"
#include "dialogs/qt_color_chooser.h"

namespace kolvera {

class App;

class ObjectWiring : public ObjectHost {
 public:
  ObjectWiring(App& app, FileChooser& files, MessageBoxes& boxes);
  ObjectActions& actions() { return actions_; }

  Document& doc() override;
  EditorState& state() override;
  void push_undo() override;
  void redraw() override;
  void update_info() override;
  void status(const std::string& text) override;
  void rebuild_project_box() override;
  void forget_picture(std::int64_t cimg_id) override;
  void set_picture_tool_active(bool active) override;

 private:
  App& app_;
  QtColorChooser colors_;
  QtPictureMenu menu_;
  QtObjectEditors editors_;
  ObjectActions actions_;
};

}  // namespace kolvera
