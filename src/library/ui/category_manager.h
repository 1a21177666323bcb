#pragma once
// The category manager: extra categories added and deleted in the shared list, each change saved at once;
// the built-in categories are listed with a padlock and cannot be deleted.
#include <functional>
#include <string>
#include <vector>

#include "model/ui_ports.h"
#include "widgets/dialog_base.h"

class QListWidget;
class QLineEdit;

namespace kolvera {

struct CategoryManagerPorts {
  MessageBoxes* boxes = nullptr;
  std::function<void(const std::string&)> status;
  std::function<void()> save_config;
};

class CategoryManager : public Dialog {
  Q_OBJECT
 public:
  CategoryManager(QWidget* parent, std::vector<std::string>& list, CategoryManagerPorts ports);

  void add();
  void delete_selected();
  QListWidget* list_box() const { return lb_; }
  QLineEdit* entry() const { return entry_; }

 private:
  void refresh();

  std::vector<std::string>& list_;
  CategoryManagerPorts ports_;
  QListWidget* lb_ = nullptr;
  QLineEdit* entry_ = nullptr;
};

}  // namespace kolvera
