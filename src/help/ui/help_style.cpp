#include "help/ui/help_style.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace kolvera::help_ui {

QFont ui_font(int points, bool bold) {
  QFont f("Segoe UI", points);
  f.setBold(bold);
  return f;
}

QLabel* label(QWidget* parent, const QString& text, const char* fg, int points, bool bold, const char* bg) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setFont(ui_font(points, bold));
  l->setStyleSheet(QString("QLabel { color: %1; background: %2; }").arg(fg, bg));
  return l;
}

QPushButton* flat_button(QWidget* parent, const QString& text, const char* fg, const char* bg, int points,
                         bool bold, int pad_x, int pad_y) {
  auto* b = new QPushButton(text, parent);
  b->setFont(ui_font(points, bold));
  b->setCursor(Qt::PointingHandCursor);
  b->setAutoDefault(false);
  b->setDefault(false);
  b->setFlat(true);
  b->setStyleSheet(QString("QPushButton { color: %1; background: %2; border: none; padding: %3px %4px; }")
                       .arg(fg, bg)
                       .arg(pad_y)
                       .arg(pad_x));
  return b;
}

QWidget* rule(QWidget* parent, const char* colour) {
  auto* w = new QWidget(parent);
  w->setFixedHeight(1);
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, QColor(colour));
  w->setPalette(p);
  return w;
}

void paint_background(QWidget* w, const char* colour) {
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, QColor(colour));
  w->setPalette(p);
}

}  // namespace kolvera::help_ui
