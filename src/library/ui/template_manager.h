#pragma once
// The template manager window: the templates by name with the details of the selected one, reordering,
// editing in the device editor, a blank template, a template from the selected device, deleting. Every
// change is written to the templates file at once; a failed write says so and keeps the change in memory.
// Rows are made as they are shown, so any number of templates opens at once.
#include <cstddef>
#include <functional>
#include <optional>

#include "common/result.h"
#include "widgets/dialog_base.h"

class QLabel;
class QListView;

namespace kolvera {

class DeviceEditorPort;
class MessageBoxes;
class TemplateRows;
class TemplateStore;
struct Node;

struct TemplateManagerPorts {
  DeviceEditorPort* editor = nullptr;
  MessageBoxes* boxes = nullptr;
  // The device selected on the canvas, or none.
  std::function<const Node*()> selected_node;
};

class TemplateManager : public Dialog {
  Q_OBJECT
 public:
  TemplateManager(QWidget* parent, TemplateStore& store, TemplateManagerPorts ports);

  std::optional<std::size_t> selected() const;
  // Rebuilds the list; selects the row (clamped) and shows its details, or selects nothing.
  void refresh_list(std::optional<std::size_t> select_idx);

  // The window's buttons.
  void edit();
  void edit_row(std::size_t idx);  // also the double-click
  void new_blank();
  void new_from_node();
  void move(int delta);
  void remove();

  QLabel* detail_name() const { return det_name_; }
  QLabel* detail_kat() const { return det_kat_; }
  QLabel* detail_info() const { return det_info_; }
  QLabel* detail_patch() const { return det_patch_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void show_details();
  void report(const Status& saved);

  TemplateStore& store_;
  TemplateManagerPorts ports_;
  TemplateRows* rows_ = nullptr;
  QListView* list_ = nullptr;
  QLabel *det_name_ = nullptr, *det_kat_ = nullptr, *det_info_ = nullptr, *det_patch_ = nullptr;
};

}  // namespace kolvera
