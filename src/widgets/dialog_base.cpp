#include "widgets/dialog_base.h"

#include <QKeyEvent>
#include <QPushButton>

namespace kolvera {

Dialog::Dialog(QWidget* parent, bool escape_closes) : QDialog(parent), escape_closes_(escape_closes) {}

void Dialog::disable_default_buttons() {
  for (QPushButton* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
}

void Dialog::showEvent(QShowEvent* e) {
  disable_default_buttons();
  QDialog::showEvent(e);
}

void Dialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && !escape_closes_) {
    e->accept();
    return;
  }
  // QDialog presses the default button on Return; without default buttons there is nothing to press, and
  // a dialog that binds Return handles it in its own widgets.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
    e->ignore();
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace kolvera
