#pragma once
// The small interfaces through which the project commands reach the person at the screen: file choosers,
// message boxes, the status line and the window title. The main window implements them with Qt dialogs;
// tests implement them with scripted answers. All texts are UTF-8.
#include <optional>
#include <string>
#include <vector>

namespace kolvera {

// One entry of a file dialog's type list: the label shown and one glob pattern.
struct FileFilter {
  std::string label;    // e.g. "Kolvera"
  std::string pattern;  // e.g. "*.kvx"
  bool operator==(const FileFilter&) const = default;
};

// The Qt form of a filter list: "Kolvera (*.kvx);;JSON (*.json)".
inline std::string qt_filter_string(const std::vector<FileFilter>& filters) {
  std::string s;
  for (const FileFilter& f : filters) {
    if (!s.empty()) s += ";;";
    s += f.label + " (" + f.pattern + ")";
  }
  return s;
}

struct OpenFileRequest {
  std::string title;
  std::vector<FileFilter> filters;  // in the order shown; the first is selected
  std::string start_dir;            // empty: the dialog's own default folder
};

struct SaveFileRequest {
  std::string title;
  std::vector<FileFilter> filters;
  std::string start_dir;
  std::string proposed_name;      // a file name without folder
  std::string default_extension;  // with its dot, added to a name given without extension
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen path, or nothing when the dialog was cancelled.
  virtual std::optional<std::string> open_file(const OpenFileRequest& request) = 0;
  virtual std::optional<std::string> save_file(const SaveFileRequest& request) = 0;
  // Several files at once, in the chooser's order; empty when cancelled. Choosers that can pick only one
  // file offer that one.
  virtual std::vector<std::string> open_files(const OpenFileRequest& request) {
    std::vector<std::string> out;
    if (std::optional<std::string> one = open_file(request)) out.push_back(std::move(*one));
    return out;
  }
};

enum class Answer { yes, no, cancel };

// Modal message boxes. Texts are shown as plain text, never as rich text.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void error(const std::string& title, const std::string& text) = 0;
  virtual void warning(const std::string& title, const std::string& text) = 0;
  virtual void info(const std::string& title, const std::string& text) = 0;
  // Buttons Yes and No; closing the box counts as No.
  virtual bool ask_yes_no(const std::string& title, const std::string& text) = 0;
  // Buttons Yes, No and Cancel; closing the box counts as Cancel.
  virtual Answer ask_yes_no_cancel(const std::string& title, const std::string& text) = 0;
};

class StatusLine {
 public:
  virtual ~StatusLine() = default;
  // Replaces the status text; it stays until the next one.
  virtual void show_status(const std::string& text) = 0;
  // A load or an export that may take a while runs between these two (nested pairs count once): the
  // window shows the busy cursor, and it is repainted first, so a dialog just closed leaves no hole
  // while the work keeps it from painting. Only message boxes wait until the end.
  virtual void begin_busy() {}
  virtual void end_busy() {}
};

// begin_busy() for the lifetime of the scope; end_busy() also when the work throws.
class BusyScope {
 public:
  explicit BusyScope(StatusLine& status) : status_(status) { status_.begin_busy(); }
  ~BusyScope() { status_.end_busy(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  StatusLine& status_;
};

class WindowTitle {
 public:
  virtual ~WindowTitle() = default;
  virtual void set_window_title(const std::string& title) = 0;
};

}  // namespace kolvera
