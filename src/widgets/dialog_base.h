#pragma once
// The base of every dialog of the program: Escape does not close it unless the dialog says so, and no
// button becomes a default button that Return would press.
#include <QDialog>

namespace kolvera {

class Dialog : public QDialog {
  Q_OBJECT
 public:
  explicit Dialog(QWidget* parent = nullptr, bool escape_closes = false);
  // Turns off auto-default on every push button of the dialog; call after the buttons exist.
  void disable_default_buttons();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  bool escape_closes_;
};

}  // namespace kolvera
