#pragma once
// The change history window: the entries newest first, a field and button for a manual entry, Close.
// It reads the history afresh each time it fills its list, so it always shows the current one.
#include <functional>
#include <string>

#include "common/json.h"
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;
class QTextEdit;

namespace kolvera {

class ChangelogWindow : public Dialog {
  Q_OBJECT
 public:
  using EntriesFn = std::function<const Json&()>;
  using AddFn = std::function<void(const std::string& msg)>;
  // `add` appends an entry to the history (the editor's log_change).
  ChangelogWindow(QWidget* parent, EntriesFn entries, AddFn add);

  QTextEdit* list() const { return list_; }
  QLineEdit* entry() const { return entry_; }
  QPushButton* add_button() const { return add_btn_; }
  QPushButton* close_button() const { return close_btn_; }

  // The add button: a blank field adds nothing and keeps its text.
  void add_entry();
  void refill();

 private:
  EntriesFn entries_;
  AddFn add_;
  QTextEdit* list_ = nullptr;
  QLineEdit* entry_ = nullptr;
  QPushButton* add_btn_ = nullptr;
  QPushButton* close_btn_ = nullptr;
};

// Opens the window modally over `parent` and returns when it is closed.
void show_changelog(QWidget* parent, ChangelogWindow::EntriesFn entries, ChangelogWindow::AddFn add);

}  // namespace kolvera
