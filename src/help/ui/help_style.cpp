/*
 * Builds the labels, flat buttons, rules and backgrounds that the manual and update windows are
 * made of. Each widget created here gets the given parent, so Qt's parent ownership deletes it
 * with the window.
 */
#include "help/ui/help_style.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace kolvera::help_ui {

QLabel* label(QWidget* parent, const QString& text, const char* fg, int points, bool bold, const char* bg) {
  auto* l = new QLabel(text, parent);
  // Without this, QLabel guesses the format and would render text that looks like HTML as markup.
  l->setTextFormat(Qt::PlainText);
  l->setFont(chrome_font(points, bold));
  l->setStyleSheet(QString("QLabel { color: %1; background: %2; }").arg(fg, bg));
  return l;
}

QPushButton* flat_button(QWidget* parent, const QString& text, const char* fg, const char* bg, int points,
                         bool bold, int pad_x, int pad_y) {
  auto* b = new QPushButton(text, parent);
  b->setFont(chrome_font(points, bold));
  b->setCursor(Qt::PointingHandCursor);
  // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter would then
  // press one.
  b->setAutoDefault(false);
  b->setDefault(false);
  b->setFlat(true);
  b->setStyleSheet(flat_button_style({.bg = bg, .fg = fg, .pad_x = pad_x, .pad_y = pad_y}));
  return b;
}

QWidget* rule(QWidget* parent, const char* colour) {
  auto* w = new QWidget(parent);
  w->setFixedHeight(1);
  // The palette colour set below is painted only with this on; a plain child widget otherwise
  // shows its parent's background.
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
