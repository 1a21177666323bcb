#pragma once
// The colour chooser of the program: Qt's colour dialog over a parent window.
#include "dialogs/color_chooser.h"

class QWidget;

namespace kolvera {

class QtColorChooser : public ColorChooser {
 public:
  explicit QtColorChooser(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> choose(const std::string& initial, const std::string& title) override;

 private:
  QWidget* parent_;
};

}  // namespace kolvera
