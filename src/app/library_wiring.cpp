// The icon library and category commands of the main window.
#include "app/app.h"
#include "library/ui/category_manager.h"
#include "library/ui/icon_library_window.h"
#include "model/records.h"

namespace kolvera {

void App::register_library_commands() {
  icon_library_ = std::make_unique<IconLibraryWindowPort>(IconLibraryPorts{files_, boxes_, nullptr, {}});
  commands_.add("manage_kategorien", [this] {
    CategoryManagerPorts ports;
    ports.boxes = boxes_;
    ports.status = [this](const std::string& s) { status(s); };
    // A failed write is silent: the change stays for this run and the next change tries again.
    ports.save_config = [this] { (void)settings_.save(); };
    CategoryManager dlg(this, Node::KATEGORIEN, std::move(ports));
    dlg.exec();
  });
}

}  // namespace kolvera
