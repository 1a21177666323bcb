/*
 * Gives the object editing operations their window services and Qt dialogs. Requests for the
 * document, the selection state, undo and repaint go on to App, while the operations themselves
 * run in ObjectActions. The commands registered here reach them through App::objects.
 */
#include "app/object_wiring.h"

#include "app/app.h"
#include "app/side_panel.h"
#include "app/toolbar.h"
#include "reports/ui/cable_plan_window.h"
#include "reports/ui/statistics_window.h"
#include "view/canvas_widget.h"

namespace kolvera {

// The declaration order of the members matters: editors_ takes colors_ and menu_, and actions_
// takes editors_, so each has to be declared before the one that uses it.
ObjectWiring::ObjectWiring(App& app, FileChooser& files, MessageBoxes& boxes)
    : app_(app),
      colors_(&app),
      menu_(&app),
      editors_(&app, colors_, menu_),
      actions_(*this, editors_, files, boxes) {}

Document& ObjectWiring::doc() {
  return app_.doc();
}
EditorState& ObjectWiring::state() {
  return app_.state();
}
void ObjectWiring::push_undo() {
  app_.editor().push_undo();
}
void ObjectWiring::redraw() {
  app_.redraw();
}
void ObjectWiring::update_info() {
  app_.update_info();
}
void ObjectWiring::status(const std::string& text) {
  app_.status(text);
}

void ObjectWiring::rebuild_project_box() {
  if (app_.side_panel()) app_.side_panel()->build_kunden_box(app_.doc().project);
}

void ObjectWiring::forget_picture(std::int64_t cimg_id) {
  app_.forget_picture(cimg_id);
}

void ObjectWiring::set_picture_tool_active(bool active) {
  if (app_.toolbar()) app_.toolbar()->set_image_pending(active);
  if (app_.canvas()) app_.canvas()->setCursor(Qt::CrossCursor);
}

ObjectActions& App::objects() {
  // Valid only after register_object_commands has created objects_.
  return objects_->actions();
}

void App::register_object_commands() {
  objects_ = std::make_unique<ObjectWiring>(*this, *files_, *boxes_);
  commands_.add("edit_project", [this] { objects().edit_project(); });
  commands_.add("insert_canvas_image", [this] { objects().insert_picture(); });
  commands_.add("show_stats", [this] { show_statistics(this, doc()); });
  commands_.add("show_kabelplan", [this] {
    // The plan gets the document through a function, so each call reads the current one.
    show_cable_plan(
        this, [this]() -> const Document& { return doc(); },
        [this](std::int64_t id) { return objects().edit_connection(id); });
  });
}

}  // namespace kolvera
