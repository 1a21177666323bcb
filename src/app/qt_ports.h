#pragma once
// The window's implementations of the small interfaces the commands talk through.
#include <QWidget>

class QFileDialog;

#include "model/ui_ports.h"

namespace kolvera {

// Readable file dialogs: 900 × 560 (less where the screen is smaller), centred; the name column takes the
// width the size, type and date columns leave, and sizes and dates follow the default locale (the
// interface language) instead of the system's. A native dialog keeps its own columns.
inline constexpr int FILE_DIALOG_W = 900, FILE_DIALOG_H = 560;
void prepare_file_dialog(QFileDialog& dlg);

class QtFileChooser : public FileChooser {
 public:
  explicit QtFileChooser(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> open_file(const OpenFileRequest& request) override;
  std::optional<std::string> save_file(const SaveFileRequest& request) override;
  std::vector<std::string> open_files(const OpenFileRequest& request) override;

 private:
  std::vector<std::string> open(const OpenFileRequest& request, bool many);
  QWidget* parent_;
};

class QtMessageBoxes : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* parent) : parent_(parent) {}
  void error(const std::string& title, const std::string& text) override;
  void warning(const std::string& title, const std::string& text) override;
  void info(const std::string& title, const std::string& text) override;
  bool ask_yes_no(const std::string& title, const std::string& text) override;
  Answer ask_yes_no_cancel(const std::string& title, const std::string& text) override;

 private:
  QWidget* parent_;
};

}  // namespace kolvera
