/*
 * Registers the manual, the about dialog and the two update checks, and builds the update
 * controller with hooks that ask the session before closing and then close the window.
 */
#include "app/help_wiring.h"

#include "app/app.h"
#include "app/commands.h"
#include "help/ui/about_dialog.h"
#include "help/ui/manual_window.h"
#include "help/ui/update_controller.h"

namespace kolvera {

HelpCommands::HelpCommands(App& app, MessageBoxes& boxes) : app_(app), boxes_(boxes) {
  UpdateHooks hooks;
  // The installer start drops the project like a close: ask about unsaved changes first.
  hooks.close_guard = [this] { return app_.session().on_close(); };
  // Closes without a question of its own; the asking is left to close_guard.
  hooks.quit = [this] { app_.close_without_asking(); };
  updates_ = std::make_unique<UpdateController>(&app, boxes, launcher_, UpdateSettings::from_build(), hooks);
}

// Defined here because unique_ptr needs the complete UpdateController to delete it.
HelpCommands::~HelpCommands() = default;

void HelpCommands::register_commands(CommandTable& table) {
  table.add("show_manual", [this] { show_manual(&app_, opener_, &boxes_); });
  table.add("show_about", [this] { show_about(&app_); });
  table.add("check_update_silent", [this] { updates_->check_silent(); });
  table.add("check_update_manual", [this] { updates_->check_manual(); });
}

}  // namespace kolvera
