/*
 * Turns the figures into a list of lines with statistics_lines() and lays out one row for each,
 * caption left and value right, or a thin rule where the line asks for one. The constructor does
 * all the work, and nothing refills the rows later, so a window left open keeps its first figures.
 * show_statistics() computes the figures from the document and runs the window until it closes.
 */
#include "reports/ui/statistics_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/texts.h"
#include "common/theme.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {

namespace {

// Only the height is fixed; the width comes from the layout, so callers wrap the rule in a layout
// of its own to give it margins.
QFrame* rule(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFixedHeight(1);
  f->setStyleSheet("background: #2d4a6a;");
  return f;
}

}  // namespace

StatisticsWindow::StatisticsWindow(QWidget* parent, const Statistics& stats)
    : Dialog(parent), lines_(statistics_lines(stats)) {
  setObjectName("statistics");
  setWindowTitle(qstr(T("dlg_stats_title")));
  setStyleSheet(QString("QDialog#statistics { background: %1; } QLabel { background: transparent; }")
                    .arg(CHROME.PANEL));
  auto_size_dialog(this, 480, 550);
  set_icon(this, parent);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 20, 0, 14);
  v->setSpacing(0);
  auto* head = new QLabel(qstr("📊  " + T("stats_title")), this);
  head->setFont(chrome_font(13, true));
  head->setStyleSheet(QString("color: %1;").arg(CHROME.ACCENT));
  head->setAlignment(Qt::AlignHCenter);
  head->setContentsMargins(0, 0, 0, 4);
  v->addWidget(head);
  auto* top_rule = new QHBoxLayout;
  top_rule->setContentsMargins(20, 6, 20, 6);
  top_rule->addWidget(rule(this));
  v->addLayout(top_rule);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the list take the width of the view, which matters as there is no horizontal bar to reach
  // anything beyond it.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(
      QString("QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }").arg(CHROME.PANEL));
  // Created without a parent: setWidget() below hands it to the scroll area, which then owns it.
  // Its layout is set before that call, as Qt requires for the content to show.
  list_ = new QWidget;
  list_->setObjectName("stats_list");
  auto* lv = new QVBoxLayout(list_);
  lv->setContentsMargins(8, 0, 8, 0);
  lv->setSpacing(0);
  const QFont cap_font = chrome_font(9);
  // One width for all captions, so that the values line up in a column; a caption wider than this
  // is cut off, as the labels do not wrap.
  const int cap_w = char_width(cap_font, 26);
  for (const StatsLine& l : lines_) {
    // For a rule only the flag counts: caption, value and color of such a line are not read.
    if (l.rule) {
      auto* r = new QHBoxLayout;
      r->setContentsMargins(0, 5, 0, 5);
      r->addWidget(rule(list_));
      lv->addLayout(r);
      continue;
    }
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 2);
    auto* cap = new QLabel(qstr(l.caption), list_);
    cap->setTextFormat(Qt::PlainText);
    cap->setFont(cap_font);
    cap->setStyleSheet(QString("color: %1;").arg(CHROME.HINT));
    cap->setFixedWidth(cap_w);
    auto* val = new QLabel(qstr(l.value), list_);
    // Without this a QLabel guesses the format, and a value that looks like markup would be
    // rendered as such.
    val->setTextFormat(Qt::PlainText);
    val->setFont(chrome_font(9, true));
    val->setStyleSheet(QString("color: %1;").arg(qstr(l.color)));
    row->addWidget(cap);
    row->addWidget(val);
    row->addStretch(1);
    lv->addLayout(row);
  }
  // Takes up the spare height, so a short list stays at the top instead of spreading its rows
  // apart.
  lv->addStretch(1);
  scroll->setWidget(list_);
  auto* sw = new QHBoxLayout;
  sw->setContentsMargins(16, 4, 16, 4);
  sw->addWidget(scroll);
  v->addLayout(sw, 1);

  close_ = new QPushButton(qstr(T("btn_close")), this);
  close_->setFont(chrome_font(9, true));
  close_->setCursor(Qt::PointingHandCursor);
  close_->setStyleSheet(flat_button_style({CHROME.ACTION, "white", 10, 4}));
  auto* crow = new QHBoxLayout;
  crow->setContentsMargins(0, 14, 0, 0);
  crow->addStretch(1);
  crow->addWidget(close_);
  crow->addStretch(1);
  v->addLayout(crow);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  disable_default_buttons();
}

void show_statistics(QWidget* parent, const Document& doc) {
  // The computed figures are a temporary that is gone after this line; the window can outlast it
  // because it keeps lines_ and no reference to them.
  StatisticsWindow w(parent, compute_statistics(doc));
  w.exec();
}

}  // namespace kolvera
