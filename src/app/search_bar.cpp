/*
 * Lays out a row of search and view controls and turns their signals into calls of functions the
 * owner supplies. The jump, curve and statistics buttons and Return send operation names through
 * run_, while text changes and focus go to callbacks set after construction. An empty callback is
 * skipped, so the row works before the owner has set them. The search text, the hit text and the
 * curve look live in the widgets themselves, with no second copy to keep in step.
 */
#include "app/search_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/texts.h"
#include "common/theme.h"
#include "widgets/chrome_style.h"

namespace kolvera {

namespace {

constexpr std::string_view ROW_BG = "#0f1a2b";
constexpr std::string_view CURVES_ON = "#52b788";
constexpr std::string_view CURVES_OFF = "#6b7280";

QPushButton* flat_button(const QString& text, QWidget* parent, double pt, bool bold,
                         const FlatButtonLook& look) {
  auto* b = new QPushButton(text, parent);
  b->setFont(chrome_font(pt, bold));
  b->setCursor(Qt::PointingHandCursor);
  b->setFocusPolicy(Qt::TabFocus);
  b->setStyleSheet(flat_button_style(look));
  return b;
}

QFrame* separator(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFixedWidth(2);
  f->setAttribute(Qt::WA_StyledBackground, true);
  f->setStyleSheet("background: #1e3352;");
  f->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  return f;
}

// Adds w with the given outer margins, left and right, in pixels.
void add(QHBoxLayout* row, QWidget* w, int left, int right) {
  // The alignment depends on the vertical size policy: the separators expand and get none, so they
  // fill the row's height, while a button or label keeps its own height and is centred.
  row->addSpacing(left);
  row->addWidget(
      w, 0, w->sizePolicy().verticalPolicy() == QSizePolicy::Expanding ? Qt::Alignment() : Qt::AlignVCenter);
  row->addSpacing(right);
}

}  // namespace

SearchBar::SearchBar(CommandFn run, QWidget* parent) : QFrame(parent), run_(std::move(run)) {
  setObjectName("search_row");
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QString("QFrame#search_row { background: %1; }").arg(qstr(ROW_BG)));
  // Works together with SetNoConstraint below and the zero width in minimumSizeHint: without all
  // three the widths of the controls would add up to a minimum width for the window.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 3, 0, 3);
  row->setSpacing(0);
  row->setSizeConstraint(QLayout::SetNoConstraint);

  auto* caption = new QLabel(qstr(T("tb_search")), this);
  caption->setTextFormat(Qt::PlainText);
  caption->setFont(chrome_font(9));
  caption->setStyleSheet(QString("color: %1;").arg(qstr(MUTED)));
  add(row, caption, 10, 4);

  entry_ = new QLineEdit(this);
  entry_->setObjectName("search_entry");
  entry_->setFont(chrome_font(9));
  entry_->setFrame(false);
  entry_->setStyleSheet(
      "QLineEdit#search_entry { background: #1e3a5f; color: white; border: none; padding: 1px; }");
  entry_->setFixedWidth(char_width(entry_->font(), 26) + 4);
  add(row, entry_, 0, 4);

  const FlatButtonLook plain{.bg = ROW_BG, .fg = "#6b7280"};
  clear_btn_ = flat_button("✕", this, 8, false, plain);
  add(row, clear_btn_, 0, 2);
  jump_btn_ = flat_button("→", this, 9, true, {.bg = ROW_BG, .fg = CHROME.ACCENT});
  add(row, jump_btn_, 0, 10);
  add(row, separator(this), 6, 6);
  curve_btn_ = flat_button(QString(), this, 9, false, {.bg = ROW_BG, .fg = CURVES_OFF});
  curve_btn_->setObjectName("curve_btn");
  // Gives the button its caption and final look, so it has to come after curve_btn_ is created.
  set_curved(false);
  add(row, curve_btn_, 4, 4);
  add(row, separator(this), 6, 6);
  stats_btn_ = flat_button(qstr(T("tb_stats")), this, 9, false,
                           {.bg = ROW_BG, .fg = CHROME.ACCENT, .pad_x = 8, .pad_y = 2});
  add(row, stats_btn_, 4, 4);
  info_ = new QLabel(this);
  info_->setObjectName("search_info");
  info_->setTextFormat(Qt::PlainText);
  info_->setFont(chrome_font(8));
  info_->setStyleSheet("color: #52b788;");
  add(row, info_, 10, 10);
  row->addStretch(1);

  entry_->installEventFilter(this);
  // textChanged also reports changes made by setText, which is how the clear button and
  // set_search_text reach the callback; setting the same text again reports nothing.
  connect(entry_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (on_changed_) on_changed_(t.toStdString());
  });
  auto jump = [this] {
    if (run_) run_("search_jump");
  };
  connect(entry_, &QLineEdit::returnPressed, this, jump);
  connect(jump_btn_, &QPushButton::clicked, this, jump);
  connect(clear_btn_, &QPushButton::clicked, this, [this] { entry_->setText(QString()); });
  connect(curve_btn_, &QPushButton::clicked, this, [this] {
    if (run_) run_("toggle_curved");
  });
  connect(stats_btn_, &QPushButton::clicked, this, [this] {
    if (run_) run_("show_stats");
  });
}

// Only listens: the event goes on to the base class, so the entry still handles its focus
// afterwards. FocusIn also arrives when the window becomes active again with the entry focused.
bool SearchBar::eventFilter(QObject* watched, QEvent* e) {
  if (watched == entry_ && e->type() == QEvent::FocusIn && on_focus_) on_focus_();
  return QFrame::eventFilter(watched, e);
}

QSize SearchBar::minimumSizeHint() const {
  return {0, QFrame::minimumSizeHint().height()};
}

std::string SearchBar::search_text() const {
  return entry_->text().toStdString();
}
void SearchBar::set_search_text(const std::string& text) {
  entry_->setText(qstr(text));
}
void SearchBar::set_search_info(const std::string& text) {
  info_->setText(qstr(text));
}
std::string SearchBar::search_info() const {
  return info_->text().toStdString();
}

// Changes the look only and runs no command. A click sends "toggle_curved" and leaves the button
// as it is until the owner calls this with the new state.
void SearchBar::set_curved(bool on) {
  curve_btn_->setText(qstr(T(on ? "tb_curves_on" : "tb_curves_off")));
  curve_btn_->setStyleSheet(
      flat_button_style({.bg = ROW_BG, .fg = on ? CURVES_ON : CURVES_OFF, .pad_x = 8, .pad_y = 2}));
}

}  // namespace kolvera
