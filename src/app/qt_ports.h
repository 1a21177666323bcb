#pragma once
// The window's implementations of the small interfaces the commands talk through.
#include <QWidget>

#include "model/ui_ports.h"

namespace kolvera {

class QtFileChooser : public FileChooser {
 public:
  explicit QtFileChooser(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> open_file(const OpenFileRequest& request) override;
  std::optional<std::string> save_file(const SaveFileRequest& request) override;
  std::vector<std::string> open_files(const OpenFileRequest& request) override;

 private:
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
