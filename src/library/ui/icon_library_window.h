#pragma once
// The icon library window: built-in icons and the user's image library in a four-column grid; import,
// rename and delete of library pictures; the chosen icon handed back as Base64 PNG text.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/icon_choice.h"
#include "model/ui_ports.h"
#include "widgets/dialog_base.h"
#include "widgets/show_folder.h"

class QListView;
class QPushButton;
class QLabel;
class QStackedWidget;

namespace kolvera {

// Asks for a display name; nothing when the dialog was closed. Tests answer with scripted names.
class NamePrompt {
 public:
  virtual ~NamePrompt() = default;
  // The import's naming dialog: title "Name vergeben", no cancel button, closing counts as nothing.
  virtual std::optional<std::string> name_for_import(QWidget* parent, const std::string& fname,
                                                     const std::string& preset) = 0;
  // The rename dialog; Return acts like OK.
  virtual std::optional<std::string> rename(QWidget* parent, const std::string& preset) = 0;
};

// The Qt dialogs behind NamePrompt.
class QtNamePrompt : public NamePrompt {
 public:
  std::optional<std::string> name_for_import(QWidget* parent, const std::string& fname,
                                             const std::string& preset) override;
  std::optional<std::string> rename(QWidget* parent, const std::string& preset) override;
};

struct IconLibraryPorts {
  FileChooser* files = nullptr;
  MessageBoxes* boxes = nullptr;
  NamePrompt* names = nullptr;  // none: the Qt dialogs
  // Shows a folder in the file manager, false when that failed; none: the desktop's open action.
  FolderOpenFn open_folder;
};

class IconLibraryModel;

class IconLibraryWindow : public Dialog {
  Q_OBJECT
 public:
  enum class Tab { icons, bilder };

  // `dir` is the library folder (created by the caller).
  IconLibraryWindow(QWidget* parent, std::string dir, IconLibraryPorts ports);
  ~IconLibraryWindow() override;

  // The icon chosen with Apply; nothing when the window was left otherwise.
  const std::optional<std::string>& chosen() const { return chosen_; }

  // The operations behind the buttons, public for tests.
  void show_tab(Tab which);
  void select(int index);
  void import_images();
  void apply();
  void rename_selected();
  void delete_selected();
  void open_folder();

  std::optional<Tab> active_tab() const { return active_tab_; }
  const std::optional<std::string>& selected_b64() const { return selected_b64_; }
  const std::optional<std::string>& selected_file() const { return selected_file_; }
  // Captions shown in the grid, in order (empty while a notice is shown).
  std::vector<std::string> captions() const;
  QString notice() const;
  QPushButton* rename_button() const { return rename_btn_; }
  QPushButton* delete_button() const { return del_btn_; }
  QPushButton* tab_button(Tab t) const { return t == Tab::icons ? b_icons_ : b_bilder_; }
  QListView* grid() const { return grid_; }

 private:
  void switch_tab(Tab which);
  void update_buttons();
  NamePrompt& names();

  std::string dir_;
  IconLibraryPorts ports_;
  QtNamePrompt qt_names_;
  std::optional<std::string> chosen_;
  std::optional<std::string> selected_b64_, selected_file_;
  std::optional<Tab> active_tab_;
  IconLibraryModel* model_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QListView* grid_ = nullptr;
  QLabel* notice_ = nullptr;
  QPushButton* b_icons_ = nullptr;
  QPushButton* b_bilder_ = nullptr;
  QPushButton* rename_btn_ = nullptr;
  QPushButton* del_btn_ = nullptr;
};

// Opens the window modally over `parent` on the library folder of the user's data folder; the chosen icon,
// or nothing. A library folder that cannot be made opens nothing.
std::optional<std::string> run_icon_library(QWidget* parent, IconLibraryPorts ports);

// The device editor's way into the window.
class IconLibraryWindowPort : public IconLibraryPort {
 public:
  explicit IconLibraryWindowPort(IconLibraryPorts ports) : ports_(std::move(ports)) {}
  std::optional<std::string> choose_icon(QWidget* over) override { return run_icon_library(over, ports_); }

 private:
  IconLibraryPorts ports_;
};

}  // namespace kolvera
