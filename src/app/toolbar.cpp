/*
 * Builds the toolbar row from a fixed table of items and keeps its buttons reachable when the
 * window is too narrow for them. The constructor turns each table entry into a widget inside a
 * cell. Resize and show events and caption changes arm one single-shot timer, whose timeout
 * measures the items, asks overflow_visible_items which fit and hides the cells of the rest. The
 * overflow button then lists the hidden buttons in a popup. Clicks in the row and in the popup
 * reach the same command function with the item's operation name, which is also the key for
 * finding buttons and tooltips.
 */
#include "app/toolbar.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/menu_table.h"
#include "common/texts.h"
#include "common/theme.h"
#include "widgets/chrome_style.h"

namespace kolvera {

namespace {

// GREY and GREEN also serve as the off and on backgrounds of the mode buttons, and GREY colours
// the separators, so changing either affects more than the table's entries.
constexpr std::string_view GREY = CHROME.FIELD;
constexpr std::string_view BLUE = CHROME.ACTION;
constexpr std::string_view GREEN = CHROME.CONFIRM;
constexpr std::string_view RED = CHROME.DANGER;
constexpr std::string_view ROW_BG = CHROME.PANEL;
// The item layout takes 4 pixels at the top and 4 at the bottom, which leaves 38 for the cells.
constexpr int ROW_HEIGHT = 46;
constexpr int CHECK_DELAY_MS = 300;

using K = ToolbarKind;
// The order is both the layout from left to right and, reversed, the order in which items leave a
// short row: the theme button goes first. The operation names must match those passed to button()
// by the setters and accessors, and the names "zoom_caption" and "zoom_pct" are tested when
// margins and labels are set up.
constexpr ToolbarItemSpec ITEMS[] = {
    {K::btn, "tb_new", "", "new", GREY, ""},
    {K::btn, "tb_open", "", "open", GREY, ""},
    {K::btn, "tb_save", "", "save", BLUE, ""},
    {K::btn, "", "PDF", "export_pdf", GREEN, ""},
    {K::btn, "", "PNG", "export_png", GREEN, ""},
    {K::btn, "", "Excel", "export_xlsx", GREEN, ""},
    {K::sep, "", "", "", "", ""},
    {K::btn, "tb_project", "", "edit_project", GREY, ""},
    {K::sep, "", "", "", "", ""},
    {K::btn, "tb_add", "", "add_node", BLUE, ""},
    {K::btn, "tb_vorlage", "", "add_from_template", "#1e3a5f", ""},
    {K::sep, "", "", "", "", ""},
    {K::btn, "tb_connect", "", "toggle_connect", GREY, "connect_btn"},
    {K::btn, "tb_note", "", "toggle_textbox_mode", GREY, "tb_btn"},
    {K::btn, "tb_zone", "", "toggle_zone_mode", GREY, "zone_btn"},
    {K::btn, "tb_image", "", "insert_canvas_image", GREY, "img_btn"},
    {K::btn, "tb_duplicate", "", "duplicate_selected", GREY, ""},
    {K::btn, "tb_delete", "", "delete_selected", RED, ""},
    {K::sep, "", "", "", "", ""},
    {K::btn, "", "⟲", "undo", GREY, ""},
    {K::btn, "", "⟳", "redo", GREY, ""},
    {K::sep, "", "", "", "", ""},
    {K::lbl, "tb_zoom", "", "", "", "zoom_caption"},
    {K::btn, "", "+", "zoom_in", GREY, ""},
    {K::btn, "", "-", "zoom_out", GREY, ""},
    {K::btn, "", "Reset", "zoom_reset", GREY, ""},
    {K::lbl, "", "100%", "", "", "zoom_pct"},
    {K::btn, "tb_center", "", "center_view", GREY, ""},
    {K::btn, "tb_layout", "", "auto_layout", GREY, ""},
    {K::sep, "", "", "", "", ""},
    {K::btn, "tb_theme_dark", "", "toggle_theme", GREY, "theme_btn"},
};

// Names of the toolbar's commands that no menu entry runs.
constexpr std::pair<std::string_view, std::string_view> TIP_KEYS[] = {
    {"add_node", "tip_add_node"},
    {"add_from_template", "tip_add_from_template"},
    {"toggle_connect", "tip_toggle_connect"},
    {"toggle_textbox_mode", "tip_toggle_textbox_mode"},
    {"toggle_zone_mode", "tip_toggle_zone_mode"},
    {"insert_canvas_image", "tip_insert_canvas_image"},
    {"zoom_in", "tip_zoom_in"},
    {"zoom_out", "tip_zoom_out"},
    {"zoom_reset", "tip_zoom_reset"},
    {"center_view", "tip_center_view"},
    {"auto_layout", "tip_auto_layout"},
    {"toggle_theme", "tip_toggle_theme"},
};

// A text key wins over the fixed caption; the caption is used only when the key is empty.
QString caption_of(const ToolbarItemSpec& s) {
  return qstr(s.text_key.empty() ? std::string(s.caption) : T(s.text_key));
}

// Outer margins of an item, left and right, in pixels.
std::pair<int, int> margins_of(const ToolbarItemSpec& s) {
  switch (s.kind) {
    case K::btn:
      return {3, 3};
    case K::sep:
      return {6, 6};
    case K::lbl:
      break;
  }
  // Both labels take 6 pixels in all, but mirrored: "zoom_caption" has its wider margin on the
  // left and "zoom_pct" on the right, so each sits closer to the zoom buttons between them.
  return s.name == "zoom_caption" ? std::pair{4, 2} : std::pair{2, 4};
}

}  // namespace

std::span<const ToolbarItemSpec> toolbar_items() {
  return ITEMS;
}

// The first menu entry with this operation and a non-empty key gives the name; TIP_KEYS is
// consulted only if that yields nothing. An operation found in neither table leaves the name
// empty, and a shortcut would then stand alone.
std::string toolbar_tooltip(std::string_view op) {
  std::string name;
  for (const MenuEntry& e : menu_entries())
    if (e.op == op && !e.key.empty()) {
      name = T(e.key);
      break;
    }
  if (name.empty()) {
    for (const auto& [tip_op, key] : TIP_KEYS)
      if (tip_op == op) name = T(key);
  } else if (constexpr std::string_view dots = " …"; name.ends_with(dots)) {
    // Both sizes count UTF-8 bytes, so exactly the matched ending is cut. Only names from the menu
    // are shortened; texts from TIP_KEYS stay as they are.
    name.resize(name.size() - dots.size());
  }
  // Where an operation has several shortcuts, only the first binding is shown.
  for (const KeyBinding& k : key_bindings())
    if (k.op == op) {
      // Qt names the keys in the language of its installed translation ("Strg", "Entf").
      name += " (" + QKeySequence(qstr(k.sequence)).toString(QKeySequence::NativeText).toStdString() + ")";
      break;
    }
  return name;
}

// Must stay in step with margins_of, or the overflow check misjudges what fits. Buttons (3 + 3)
// and separators (6 + 6) match their margins exactly; labels count 8 although their margins sum to
// 6.
int toolbar_allowance(ToolbarKind kind) {
  switch (kind) {
    case K::btn:
      return 6;
    case K::sep:
      return 12;
    case K::lbl:
      break;
  }
  return 8;
}

// Works on numbers alone, without touching widgets. For three buttons of width 60 the need is 3 *
// (60 + 6) = 198. A row of 200 shows them all, since 198 <= 198. A row of 190 with an overflow
// button of 30 has 190 - 36 = 154 left, so the last button goes, and the remaining 132 fit.
OverflowDecision overflow_visible_items(std::span<const OverflowItem> items, int row_width, int more_width) {
  OverflowDecision d;
  // The list of visible items stays empty here, so callers must test `decided` before they index
  // it.
  if (row_width < 50) return d;
  d.decided = true;
  d.visible.assign(items.size(), true);
  int needed = 0;
  for (const OverflowItem& it : items) needed += it.width + toolbar_allowance(it.kind);
  if (needed <= row_width - 2) return d;
  // Room for the overflow button is set aside only once the items are known not to fit; otherwise
  // a row that just holds them all would lose one needlessly.
  const int avail = row_width - (more_width + 6);
  int running = needed;
  // Counts down with an unsigned index: the test comes before the decrement, so the body runs for
  // index 0 and the loop ends there. If even the first item does not fit, all are hidden.
  for (std::size_t i = items.size(); i-- > 0;) {
    if (running <= avail) break;
    d.visible[i] = false;
    running -= items[i].width + toolbar_allowance(items[i].kind);
  }
  d.show_more = true;
  return d;
}

ToolbarRow::ToolbarRow(CommandFn run, bool dark_mode, QWidget* parent)
    : QFrame(parent), run_(std::move(run)) {
  setObjectName("toolbar_row");
  setStyleSheet(QString("QFrame#toolbar_row { background: %1; }").arg(qstr(ROW_BG)));
  setAttribute(Qt::WA_StyledBackground, true);
  setFixedHeight(ROW_HEIGHT);
  // The row never asks the window for the width of its items; the overflow check deals with a short row.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

  // The items sit in a frame of their own instead of a layout on the row itself. The frame can
  // therefore be wider than the row and is clipped by it, rather than squeezing the buttons.
  item_frame_ = new QWidget(this);
  item_frame_->setObjectName("toolbar_items");
  auto* row = new QHBoxLayout(item_frame_);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(0);

  for (const ToolbarItemSpec& s : ITEMS) {
    // With the margins inside the cell and no spacing in the row, hiding a cell removes the item's
    // whole footprint and leaves no gap.
    auto* cell = new QWidget(item_frame_);
    auto* cl = new QHBoxLayout(cell);
    const auto [ml, mr] = margins_of(s);
    cl->setContentsMargins(ml, 0, mr, 0);
    cl->setSpacing(0);
    QWidget* w = nullptr;
    if (s.kind == K::btn) {
      auto* b = new QPushButton(caption_of(s), cell);
      b->setFont(chrome_font(9));
      b->setCursor(Qt::PointingHandCursor);
      b->setFocusPolicy(Qt::TabFocus);
      b->setToolTip(qstr(toolbar_tooltip(s.op)));
      set_button_look(b, s.color);
      // The handler keeps its own copy of the name, as a string of the type the command function
      // takes.
      const std::string op(s.op);
      connect(b, &QPushButton::clicked, this, [this, op] {
        if (run_) run_(op);
      });
      cl->addWidget(b, 0, Qt::AlignVCenter);
      w = b;
    } else if (s.kind == K::sep) {
      auto* f = new QFrame(cell);
      f->setFixedWidth(2);
      f->setAttribute(Qt::WA_StyledBackground, true);
      f->setStyleSheet(QString("background: %1;").arg(qstr(GREY)));
      f->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
      cl->addWidget(f);
      w = f;
    } else {
      auto* l = new QLabel(caption_of(s), cell);
      l->setTextFormat(Qt::PlainText);
      if (s.name == "zoom_pct") {
        l->setFont(chrome_font(9, true));
        l->setStyleSheet(QString("color: %1;").arg(CHROME.ACCENT));
        l->setAlignment(Qt::AlignCenter);
        // Measured after the font is set. The fixed width keeps the neighbouring items in place
        // while the percentage changes.
        l->setFixedWidth(char_width(l->font(), 5) + 2);
        zoom_pct_ = l;
      } else {
        l->setFont(chrome_font(9));
        l->setStyleSheet(QString("color: %1;").arg(qstr(MUTED)));
      }
      cl->addWidget(l, 0, Qt::AlignVCenter);
      w = l;
    }
    if (!s.name.empty()) w->setObjectName(qstr(s.name));
    row->addWidget(cell);
    // One entry per table item, in table order; check_overflow relies on this when it applies the
    // decision by index.
    items_.push_back({s.kind, w, cell, std::string(s.op), std::string(s.color)});
  }

  // A child of the row and not of the item frame, so it can stay at the right edge while the frame
  // runs past it.
  more_btn_ = new QPushButton("»", this);
  more_btn_->setObjectName("tb_more_btn");
  more_btn_->setFont(chrome_font(12, true));
  more_btn_->setCursor(Qt::PointingHandCursor);
  more_btn_->setFocusPolicy(Qt::TabFocus);
  more_btn_->setStyleSheet(flat_button_style(
      {.bg = ROW_BG, .fg = CHROME.ACCENT, .pad_x = 8, .pad_y = 0, .active_bg = GREY, .active_fg = "white"}));
  more_btn_->hide();
  connect(more_btn_, &QPushButton::clicked, this, &ToolbarRow::open_overflow_menu);

  check_timer_ = new QTimer(this);
  check_timer_->setSingleShot(true);
  check_timer_->setInterval(CHECK_DELAY_MS);
  connect(check_timer_, &QTimer::timeout, this, &ToolbarRow::check_overflow);

  // After the timer exists: a caption change re-arms the overflow check.
  set_theme_dark(dark_mode);
  layout_children();
}

ToolbarRow::~ToolbarRow() = default;

void ToolbarRow::set_button_look(QPushButton* b, std::string_view bg) {
  // Nine pixels beside a caption leave the row room, on a screen 1920 pixels wide, for the longer
  // caption of a mode that is on ("Verbinden (aktiv)") in the font that stands in for "Segoe UI".
  b->setStyleSheet(flat_button_style(
      {.bg = bg, .fg = "white", .pad_x = 9, .pad_y = 3, .active_bg = CHROME.DIM, .active_fg = "white"}));
}

// Returns null for an unknown operation. The cast holds because entries of kind btn are created
// with a QPushButton.
QPushButton* ToolbarRow::button(std::string_view op) const {
  for (const Entry& e : items_)
    if (e.kind == K::btn && e.op == op) return static_cast<QPushButton*>(e.widget);
  return nullptr;
}

void ToolbarRow::set_caption(QPushButton* b, const QString& text) {
  // An unchanged caption leaves the timer alone, so setting the same mode again does not postpone
  // a pending check.
  if (b->text() == text) return;
  b->setText(text);
  schedule_overflow_check();  // a wider caption may no longer fit
}

// The operation must belong to a button in the table, as the lookup result is used without a null
// test. The look is set before the caption, and a changed caption arms the overflow check.
void ToolbarRow::set_mode(std::string_view op, bool on, std::string_view key_on, std::string_view key_off) {
  QPushButton* b = button(op);
  set_button_look(b, on ? GREEN : GREY);
  set_caption(b, qstr(T(on ? key_on : key_off)));
}

void ToolbarRow::set_connect_active(bool on) {
  set_mode("toggle_connect", on, "tb_connect_active", "tb_connect");
}
void ToolbarRow::set_note_active(bool on) {
  set_mode("toggle_textbox_mode", on, "tb_note_active", "tb_note");
}
void ToolbarRow::set_zone_active(bool on) {
  set_mode("toggle_zone_mode", on, "tb_zone_active", "tb_zone");
}
// Only the colour changes, so no overflow check is needed.
void ToolbarRow::set_image_pending(bool on) {
  set_button_look(img_btn(), on ? GREEN : GREY);
}
// Needs no overflow check either, because the label's width is fixed.
void ToolbarRow::set_zoom_percent(const std::string& text) {
  zoom_pct_->setText(qstr(text));
}
void ToolbarRow::set_theme_dark(bool dark) {
  set_caption(theme_btn(), qstr(T(dark ? "tb_theme_dark" : "tb_theme_light")));
}

QSize ToolbarRow::sizeHint() const {
  return {item_frame_->sizeHint().width(), ROW_HEIGHT};
}
// A minimum width of 0, together with the ignored horizontal size policy, lets the window become
// narrower than its toolbar.
QSize ToolbarRow::minimumSizeHint() const {
  return {0, ROW_HEIGHT};
}

int ToolbarRow::requested_width(const Entry& e) const {
  // The width the item's layout gives it: a separator has no size hint of its own, only its fixed width.
  const QWidget* w = e.widget;
  // For a separator both limits are 2, so the result is 2 whatever its hint says; with its
  // allowance it counts as 14 pixels.
  return std::clamp(w->sizeHint().width(), w->minimumWidth(), w->maximumWidth());
}

void ToolbarRow::layout_children() {
  // The items keep their requested widths; whatever does not fit is cut off at the right until the next
  // check hides it.
  item_frame_->setGeometry(0, 0, item_frame_->sizeHint().width(), height());
  if (!more_btn_->isHidden()) {
    const int w = more_btn_->sizeHint().width();
    // Leaves 2 pixels free at the right: in a row 800 wide, a button of 34 starts at 764. It is
    // raised because the item frame may reach beneath it.
    more_btn_->setGeometry(width() - 2 - w, 0, w, height());
    more_btn_->raise();
  }
}

void ToolbarRow::schedule_overflow_check() {
  // Starting a running timer restarts it, so events at 0, 100 and 200 ms lead to a single check at
  // 500 ms.
  check_timer_->start();
}
bool ToolbarRow::overflow_check_pending() const {
  return check_timer_->isActive();
}

void ToolbarRow::show_all() {
  for (const Entry& e : items_) e.cell->show();
  more_btn_->hide();
  layout_children();
}

void ToolbarRow::check_overflow() {
  // A direct call makes a pending check superfluous, so that one is cancelled.
  check_timer_->stop();
  // A maximised window gets the same rule as any other: a button that does not fit must stay reachable
  // through the overflow popup.
  if (!isVisible()) return;
  // Widths come from size hints and limits, not from current geometry, so items hidden by an
  // earlier check are measured as well.
  std::vector<OverflowItem> widths;
  widths.reserve(items_.size());
  for (const Entry& e : items_) widths.push_back({e.kind, requested_width(e)});
  const OverflowDecision d = overflow_visible_items(widths, width(), more_btn_->sizeHint().width());
  if (!d.decided) return;
  // Starts from the full row, so items that fit again after widening come back before the new
  // decision hides others.
  show_all();
  if (!d.show_more) return;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!d.visible[i]) items_[i].cell->hide();
  more_btn_->show();
  layout_children();
}

void ToolbarRow::open_overflow_menu() {
  struct Hidden {
    QString text, tip;
    std::string op;
    std::string color;
  };
  std::vector<Hidden> hidden;
  for (const Entry& e : items_) {
    // Separators and labels are left out, as they run nothing. isHidden tells whether the cell
    // itself was hidden, regardless of whether its parents are on screen.
    if (e.kind != K::btn || e.op.empty() || !e.cell->isHidden()) continue;
    // The popup shows the caption of the moment on the colour the button was created with.
    hidden.push_back({static_cast<QPushButton*>(e.widget)->text(), e.widget->toolTip(), e.op, e.color});
  }
  if (hidden.empty()) return;
  if (popup_) popup_->close();

  auto* popup = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
  popup->setObjectName("tb_overflow_popup");
  // Closing also deletes the popup; popup_ is a QPointer and becomes null by itself once that has
  // happened.
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setAttribute(Qt::WA_StyledBackground, true);
  popup->setStyleSheet(QString("QFrame#tb_overflow_popup { background: %1; }").arg(qstr(ROW_BG)));
  auto* col = new QVBoxLayout(popup);
  col->setContentsMargins(2, 1, 2, 1);
  col->setSpacing(2);
  for (const Hidden& h : hidden) {
    auto* b = new QPushButton(h.text, popup);
    b->setToolTip(h.tip);
    b->setFont(chrome_font(9));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(flat_button_style({.bg = h.color,
                                        .fg = "white",
                                        .pad_x = 14,
                                        .pad_y = 5,
                                        .active_bg = CHROME.DIM,
                                        .active_fg = "white",
                                        .align_left = true}));
    const std::string op = h.op;
    // The popup goes first, so a command that opens a modal dialog opens it after the popup is gone.
    connect(b, &QPushButton::clicked, this, [this, popup, op] {
      // Deletion on close is deferred to the event loop, so the clicked button still exists while
      // its handler goes on to run the command.
      popup->close();
      if (run_) run_(op);
    });
    col->addWidget(b);
  }
  // The size must be settled before the move, which uses the popup's width to line up the right
  // edges: an overflow button at x = 1000, 40 wide, puts a popup of 180 at 860.
  popup->adjustSize();
  const QPoint at = more_btn_->mapToGlobal(QPoint(0, 0));
  popup->move(at.x() + more_btn_->width() - popup->width(), at.y() + more_btn_->height());
  popup_ = popup;
  popup->show();
  popup->setFocus();
}

void ToolbarRow::watch_window() {
  QWidget* w = window();
  // A row that is its own window needs no filter, since its own resize and show events already arm
  // the check. If the row has moved to another window, the filter moves with it, so only one
  // window is watched.
  if (w == this || w == watched_window_) return;
  if (watched_window_) watched_window_->removeEventFilter(this);
  watched_window_ = w;
  w->installEventFilter(this);
}

bool ToolbarRow::event(QEvent* e) {
  // A caption change of an item asks the row to lay out again; the row has no layout of its own.
  if (e->type() == QEvent::LayoutRequest) layout_children();
  return QFrame::event(e);
}

bool ToolbarRow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == watched_window_) {
    switch (e->type()) {
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::WindowStateChange:
        schedule_overflow_check();
        break;
      default:
        break;
    }
  }
  // The events are only observed; the base class lets them pass on to the window.
  return QFrame::eventFilter(watched, e);
}

void ToolbarRow::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  // The overflow button follows the edge at once, while deciding which items to hide waits for the
  // timer.
  layout_children();
  schedule_overflow_check();
}

void ToolbarRow::showEvent(QShowEvent* e) {
  QFrame::showEvent(e);
  // The window is looked up on each show, because the row may not yet have been placed in one when
  // it was constructed.
  watch_window();
  schedule_overflow_check();
}

}  // namespace kolvera
