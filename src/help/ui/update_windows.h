#pragma once
// The windows of the update road: the offer of a newer version, the download's progress and the wait
// window of the manual check. They return at once when shown and live on in the main event loop. The
// progress and wait windows end their request through Cancel, Escape or closing them.
#include <functional>
#include <string>

#include "common/json.h"
#include "widgets/dialog_base.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace kolvera {

// The text a value of the version document shows: a text as it is, anything else in its JSON form.
std::string document_text(const Json& info, const char* key, const std::string& missing);
// The release notes for the interface language: the language's key, the German notes when that key is
// missing, else "". A present but empty key gives empty notes.
std::string release_notes(const Json& info);

class UpdateDialog : public Dialog {
  Q_OBJECT
 public:
  // `on_install` runs with the installer address after the dialog has closed itself.
  UpdateDialog(QWidget* parent, const Json& info, std::function<void(const std::string& url)> on_install);
  QPlainTextEdit* notes() const { return notes_; }

 private:
  QPlainTextEdit* notes_ = nullptr;
};

class ProgressWindow : public Dialog {
  Q_OBJECT
 public:
  // `on_cancel` runs whenever the window closes; after the download has ended it has nothing to do.
  ProgressWindow(QWidget* parent, std::function<void()> on_cancel);
  // Shows `percent` on the bar and, rounded half to even, on the label.
  void set_percent(double percent);
  QProgressBar* bar() const { return bar_; }
  QLabel* percent_label() const { return percent_; }

 private:
  QProgressBar* bar_ = nullptr;
  QLabel* percent_ = nullptr;
};

class WaitWindow : public Dialog {
  Q_OBJECT
 public:
  // `on_cancel` runs whenever the window closes; after the check has ended it has nothing to do.
  WaitWindow(QWidget* parent, std::function<void()> on_cancel);
};

}  // namespace kolvera
