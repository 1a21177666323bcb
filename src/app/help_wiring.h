#pragma once
// The Help menu's commands: the user manual, the about dialog and the two update checks.
#include <memory>

#include "help/ui/folder_opener.h"
#include "help/ui/installer_launcher.h"

namespace kolvera {

class App;
class CommandTable;
class MessageBoxes;
class UpdateController;

class HelpCommands {
 public:
  HelpCommands(App& app, MessageBoxes& boxes);
  ~HelpCommands();
  void register_commands(CommandTable& table);
  UpdateController& updates() { return *updates_; }

 private:
  App& app_;
  MessageBoxes& boxes_;
  DesktopFolderOpener opener_;
  SystemInstallerLauncher launcher_;
  std::unique_ptr<UpdateController> updates_;
};

}  // namespace kolvera
