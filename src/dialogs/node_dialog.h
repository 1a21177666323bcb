#pragma once
// The device editor: a modal window over one device (or a template), with the form of DeviceForm. It
// changes nothing itself; Save leaves the answer for the caller, Cancel and the title bar leave none.
// Return saves nothing, and Escape only drops a pending bridge click.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/device_form.h"
#include "widgets/dialog_base.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kolvera {

class ColorChooser;
class FileChooser;
class IconLibraryPort;
class MessageBoxes;

// What the editor reaches beyond its form. Every pointer but `library` must be set.
struct NodeDialogPorts {
  FileChooser* files = nullptr;
  MessageBoxes* boxes = nullptr;
  ColorChooser* colors = nullptr;
  IconLibraryPort* library = nullptr;  // none: the library button says the library is not there yet
  std::vector<std::string>* kategorien = nullptr;
  // The image library folder, created on demand; throws when it cannot be made.
  std::function<std::string()> library_dir;
  // Called when Save added a category to the list, to keep it for the next start.
  std::function<void()> category_added;
};

class NodeDialog : public Dialog {
  Q_OBJECT
 public:
  NodeDialog(QWidget* parent, DeviceForm form, NodeDialogPorts ports);

  const std::optional<DeviceAnswer>& answer() const { return result_; }
  const DeviceForm& form() const { return form_; }

  // The form's operations, as its buttons call them.
  void save();
  void add_row();
  void pick_icon();
  void open_icon_library();
  void clear_icon();
  void set_border_color(const std::string& c);
  void set_bg_color(const std::string& c);
  void pick_custom_color();
  void pick_custom_bg_color();
  void cancel_bridge_link();

  // Height in pixels the patch list area takes for the rows now shown.
  int patch_area_height() const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct RowWidgets {
    QFrame* frame = nullptr;
    QFrame* strip = nullptr;
    QPushButton* bridge = nullptr;
  };
  void build();
  QWidget* colour_row(const char* label_key, bool border);
  void add_row_widgets(DeviceForm::RowKey key);
  void remove_row(DeviceForm::RowKey key);
  void refresh_bridge_highlights();
  void refresh_preview();
  void set_icon_label(const std::string& text, const char* colour);
  void update_patch_area();
  void scroll_patch(int delta);

  DeviceForm form_;
  NodeDialogPorts ports_;
  std::optional<DeviceAnswer> result_;

  QLabel* icon_label_ = nullptr;
  QLabel* preview_label_ = nullptr;
  QLabel* color_preview_ = nullptr;
  QLabel* bg_color_preview_ = nullptr;
  QScrollArea* patch_scroll_ = nullptr;
  QWidget* rows_widget_ = nullptr;
  QVBoxLayout* rows_layout_ = nullptr;
  QPushButton* bridge_cancel_btn_ = nullptr;
  std::map<DeviceForm::RowKey, RowWidgets> row_widgets_;
  int pf_w_ = 0, port_w_ = 0, dir_w_ = 0;  // pixel widths of the row fields and their headers
};

// Opens the editor modally and gives its answer, or nothing when it was cancelled or closed.
std::optional<DeviceAnswer> edit_device(QWidget* parent, DeviceForm form, NodeDialogPorts ports);

// How commands open the device editor: the real one opens NodeDialog, tests answer from a script.
class DeviceEditorPort {
 public:
  virtual ~DeviceEditorPort() = default;
  virtual std::optional<DeviceAnswer> edit(DeviceForm form) = 0;
};

}  // namespace kolvera
