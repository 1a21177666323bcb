/*
 * Builds the device editor's window around a DeviceForm and keeps the two in step. Edits are
 * written to form_ as they happen, and widgets for patch rows are found through the same stable
 * keys that the form uses. After a change to rows or bridges, the form is changed first, then the
 * colours and the list height are brought up to date from it. File, colour, message and library
 * windows are reached through ports_. Saving builds the answer from form_, hands on a new category
 * and closes the window; cancelling leaves result_ unset by this path.
 */
#include "dialogs/node_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/texts.h"
#include "common/theme.h"
#include "dialogs/color_chooser.h"
#include "dialogs/icon_choice.h"
#include "model/ui_ports.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {

namespace {

// colour_row() also forms each swatch's object name from its colour, without the "#", so changing
// a colour here renames its swatch.
constexpr const char* kPresetColors[] = {"#4fa3f7", "#52b788", "#f4a261", "#e63946",
                                         "#a78bfa", "#facc15", "#94a3b8", "#f472b6"};
constexpr const char* kBgPresets[] = {"#1e293b", "#0f172a", "#ffffff", "#fef9c3",
                                      "#dcfce7", "#dbeafe", "#fce7f3", "#f3f4f6"};
// Besides the window background, this is what the two colour previews show when no colour is set.
constexpr const char* kDialogBg = CHROME.PANEL;
constexpr const char* kDefaultBgStart = "#1e293b";
// Bounds in pixels for the scrolling row list; patch_area_height() keeps its result between them.
constexpr int kPatchMinH = 102, kPatchMaxH = 272;

struct RowColours {
  const char *frame, *strip, *button;
};
// Plain rows share one colour for frame and strip, so the strip is visible just on pending and
// bridged rows. With no default branch, a compiler can warn when a new state is not handled.
RowColours colours_of(RowState s) {
  switch (s) {
    case RowState::pending:
      return {"#2a1a00", "#ff8c00", "#ff8c00"};
    case RowState::bridged:
      return {"#231808", "#f4a261", "#f4a261"};
    case RowState::plain:
      break;
  }
  return {"#212d3d", "#212d3d", "#2a1f0a"};
}

// Created without a parent; the layout it is added to gives it one, and with that an owner.
QPushButton* flat_button(const QString& text, std::string_view bg, std::string_view fg, double pt,
                         bool bold = false, int pad_x = 6) {
  auto* b = new QPushButton(text);
  b->setFont(chrome_font(pt, bold));
  b->setStyleSheet(flat_button_style({bg, fg, pad_x, 2}));
  b->setCursor(Qt::PointingHandCursor);
  // Keeps Enter in a text field from clicking one of these buttons.
  b->setAutoDefault(false);
  return b;
}

QLabel* caption(const std::string& text, int chars = 0) {
  auto* l = new QLabel(qstr(text));
  l->setFont(chrome_font(9));
  l->setStyleSheet(QString("color: %1;").arg(CHROME.HINT));
  // With 0 characters no minimum is set and the caption takes its natural width.
  if (chars > 0) l->setMinimumWidth(char_width(l->font(), chars));
  return l;
}

QLineEdit* entry(const std::string& value, int chars, double pt) {
  auto* e = new QLineEdit(qstr(value));
  e->setFont(chrome_font(pt));
  e->setStyleSheet(
      QString("QLineEdit { background: %1; color: white; border: none; padding: 2px; }").arg(CHROME.FIELD));
  // Row fields pass 0 here, because add_row_widgets() sets their width or lets them stretch.
  if (chars > 0) e->setMinimumWidth(char_width(e->font(), chars));
  return e;
}

std::string utf8(const QString& s) {
  return s.toStdString();
}

// Width of a patch row's field and of its column header, so the two line up and neither text is cut: the
// field's width in characters, or more when the header or a choice needs it.
int column_width(int chars, const std::string& header, const std::vector<std::string>& choices = {},
                 int extra = 6) {
  const QFontMetrics fm(chrome_font(8)), bold(chrome_font(8, true));
  int w = char_width(chrome_font(8), chars) + extra;
  // The header is measured in bold because its label is drawn in bold, while the choices use the
  // normal weight of the combo box.
  w = std::max(w, bold.horizontalAdvance(qstr(header)) + 4);
  for (const std::string& c : choices) w = std::max(w, fm.horizontalAdvance(qstr(c)) + extra);
  return w;
}

}  // namespace

NodeDialog::NodeDialog(QWidget* parent, DeviceForm form, NodeDialogPorts ports)
    : Dialog(parent), form_(std::move(form)), ports_(std::move(ports)) {
  setObjectName("node_dialog");
  // Reads form_ and not the parameter, which has already been moved from.
  setWindowTitle(qstr(T(form_.is_new() ? "dlg_node_new" : "dlg_node_edit")));
  setModal(true);
  setStyleSheet(QString("QDialog#node_dialog { background: %1; } QLabel { background: transparent; }"
                        "QRadioButton { background: %1; }"
                        "QComboBox { background: %2; color: white; }"
                        "QComboBox QAbstractItemView { background: %2; color: white; }")
                    .arg(kDialogBg)
                    .arg(CHROME.FIELD));
  // Sized before the form exists, so the editor opens at its minimum size however many rows it shows.
  auto_size_dialog(this, 560, 580);
  set_icon(this, parent);
  build();
}

// Runs once, from the constructor. The scalar fields come first and the patch rows last, since
// those need the list, the column widths and the bridge button created on the way.
void NodeDialog::build() {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 4, 0, 0);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  grid->setColumnStretch(1, 1);
  // Puts a caption and its field on one grid row. The holder gives the field the same outer
  // margins as the caption, and adding both to the grid makes the dialog their owner.
  auto place = [&](int row, QWidget* label, QWidget* field, Qt::Alignment label_align = Qt::AlignLeft) {
    label->setContentsMargins(12, 4, 12, 4);
    grid->addWidget(label, row, 0, label_align | Qt::AlignVCenter);
    auto* holder = new QWidget;
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(12, 4, 12, 4);
    h->addWidget(field);
    grid->addWidget(holder, row, 1);
  };

  auto bind = [](QLineEdit* e, std::string& target) {
    // textEdited reports typing by the user, not setText(), so a text set by code would not reach
    // the form. The target is a member of form_, which lives as long as the dialog.
    QObject::connect(e, &QLineEdit::textEdited, e, [&target](const QString& s) { target = utf8(s); });
  };
  auto* name = entry(form_.name, 34, 10);
  name->setObjectName("nd_name");
  bind(name, form_.name);
  place(0, caption(T("nd_name")), name);
  auto* haus = entry(form_.haus, 34, 9);
  haus->setObjectName("nd_haus");
  bind(haus, form_.haus);
  place(1, caption(T("nd_haus")), haus);
  auto* raum = entry(form_.raum, 34, 9);
  raum->setObjectName("nd_raum");
  bind(raum, form_.raum);
  place(2, caption(T("nd_raum")), raum);

  auto* kat = new QComboBox;
  kat->setObjectName("nd_kat");
  kat->setEditable(true);
  kat->setInsertPolicy(QComboBox::NoInsert);
  // What is typed is stored as typed: the box completes nothing and, without a completer, matches a typed
  // text to a listed category only when the letter case agrees ("switch" stays beside "Switch").
  kat->setCompleter(nullptr);
  kat->setFont(chrome_font(9));
  // Without a shared category list the box simply offers nothing to pick, and typing still works.
  if (ports_.kategorien)
    for (const std::string& k : *ports_.kategorien) kat->addItem(qstr(k));
  // Filling has to be finished before the signal is connected: adding the first item to an empty
  // box selects it, and that would overwrite the stored category in form_.
  kat->setCurrentText(qstr(form_.kategorie));
  connect(kat, &QComboBox::currentTextChanged, this, [this](const QString& s) { form_.kategorie = utf8(s); });
  place(3, caption(T("nd_kat")), kat);

  auto* status_box = new QWidget;
  auto* sh = new QHBoxLayout(status_box);
  sh->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(status_box);
  for (const StatusColor& sc : Node::STATUS_COLORS) {
    auto* rb = new QRadioButton(qstr(sc.status));
    rb->setObjectName(QString("status_") + qstr(sc.status));
    rb->setFont(chrome_font(9));
    rb->setStyleSheet(QString("QRadioButton { color: %1; }").arg(qstr(sc.color)));
    rb->setCursor(Qt::PointingHandCursor);
    // Set before the handler is connected. A stored status that is not in the list leaves all
    // buttons off, and form_ keeps it until the user picks one.
    rb->setChecked(form_.status == sc.status);
    group->addButton(rb);
    const std::string value(sc.status);
    connect(rb, &QRadioButton::toggled, this, [this, value](bool on) {
      // Switching from one button to another fires toggled for both; just the one going on may
      // write its value.
      if (on) form_.status = value;
    });
    sh->addWidget(rb);
    sh->addSpacing(8);
  }
  sh->addStretch(1);
  place(4, caption(T("nd_status")), status_box);

  auto* ip = entry(form_.ip, 34, 9);
  ip->setObjectName("nd_ip");
  bind(ip, form_.ip);
  place(5, caption(T("nd_ip")), ip);

  auto* notes = new QPlainTextEdit(qstr(form_.info));
  notes->setObjectName("nd_notes");
  notes->setFont(chrome_font(9));
  notes->setStyleSheet(
      QString("QPlainTextEdit { background: %1; color: white; border: none; }").arg(CHROME.FIELD));
  // High enough for about two lines of text; longer notes scroll inside the box.
  notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 2 + 12);
  // Tab moves on to the next field instead of putting a tab character into the notes.
  notes->setTabChangesFocus(true);
  connect(notes, &QPlainTextEdit::textChanged, this,
          [this, notes] { form_.info = utf8(notes->toPlainText()); });
  place(6, caption(T("nd_notes")), notes, Qt::AlignTop);

  // Icon row and preview.
  auto* icon_row = new QWidget;
  auto* ih = new QHBoxLayout(icon_row);
  ih->setContentsMargins(12, 6, 12, 2);
  ih->addWidget(caption(T("nd_icon"), 16));
  icon_label_ = new QLabel;
  icon_label_->setObjectName("icon_label");
  icon_label_->setFont(chrome_font(9));
  icon_label_->setTextFormat(Qt::PlainText);
  icon_label_->setContentsMargins(6, 0, 6, 0);
  if (form_.icon_b64.empty())
    set_icon_label(T("nd_icon_none"), CHROME.HINT);
  else
    set_icon_label(T("nd_icon_loaded"), "#52b788");
  ih->addWidget(icon_label_);
  auto* pick = flat_button(qstr(T("nd_icon_pick")), CHROME.FIELD, "white", 8);
  pick->setObjectName("icon_pick");
  connect(pick, &QPushButton::clicked, this, [this] { pick_icon(); });
  ih->addWidget(pick);
  auto* lib = flat_button("📚 " + qstr(T("nd_icon_library")), CHROME.CONFIRM, "white", 8);
  lib->setObjectName("icon_library");
  connect(lib, &QPushButton::clicked, this, [this] { open_icon_library(); });
  ih->addWidget(lib);
  auto* rm = flat_button(qstr(T("nd_icon_remove")), CHROME.DANGER, "white", 8);
  rm->setObjectName("icon_remove");
  connect(rm, &QPushButton::clicked, this, [this] { clear_icon(); });
  ih->addWidget(rm);
  ih->addStretch(1);
  grid->addWidget(icon_row, 7, 0, 1, 2);

  preview_label_ = new QLabel;
  preview_label_->setObjectName("preview_label");
  preview_label_->setAlignment(Qt::AlignCenter);
  // The fixed height keeps the rows below from jumping when an icon is set or removed.
  preview_label_->setFixedHeight(ICON_PREVIEW_SIDE + 4);
  grid->addWidget(preview_label_, 8, 0, 1, 2);
  // Has to follow the creation of preview_label_, which it fills from form_.
  refresh_preview();

  grid->addWidget(colour_row("nd_border", true), 9, 0, 1, 2);
  grid->addWidget(colour_row("nd_background", false), 10, 0, 1, 2);

  // Patch rows.
  auto* patch = new QGroupBox(qstr(T("nd_patch_title")));
  patch->setObjectName("patch_area");
  patch->setFont(chrome_font(9, true));
  patch->setStyleSheet(
      QString("QGroupBox#patch_area { color: #52b788; border: 1px groove %1; margin-top: 8px; }"
              "QGroupBox#patch_area::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; }")
          .arg(CHROME.DIM));
  auto* pv = new QVBoxLayout(patch);
  pv->setContentsMargins(4, 8, 4, 2);
  pv->setSpacing(2);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(8, 0, 0, 0);
  header->setSpacing(2);
  // These widths are shared by the headers here and the fields in add_row_widgets(), so they must
  // be known before the first row is built.
  pf_w_ = column_width(7, T("nd_patch_pf"));
  port_w_ = column_width(10, T("nd_patch_port"));
  // The direction column must also hold both choices, with 28 pixels on top because its field is a
  // combo box and needs room for its arrow.
  dir_w_ = column_width(9, T("nd_patch_dir"), {T("nd_patch_an"), T("nd_patch_ab")}, 28);
  const std::pair<const char*, int> heads[] = {
      {"nd_patch_pf", pf_w_}, {"nd_patch_port", port_w_}, {"nd_patch_dir", dir_w_}, {"nd_patch_target", 0}};
  for (const auto& [key, width] : heads) {
    auto* l = new QLabel(qstr(T(key)));
    l->setFont(chrome_font(8, true));
    l->setStyleSheet("color: #52b788;");
    // The target header has width 0 and stays unfixed, since its field takes whatever width is
    // left.
    if (width > 0) l->setFixedWidth(width);
    header->addWidget(l);
  }
  header->addStretch(1);
  pv->addLayout(header);

  patch_scroll_ = new QScrollArea;
  patch_scroll_->setObjectName("patch_scroll");
  patch_scroll_->setFrameShape(QFrame::NoFrame);
  // Lets the rows follow the width of the area; with the horizontal bar switched off, wider
  // content could not be reached.
  patch_scroll_->setWidgetResizable(true);
  patch_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A bar that is always there keeps the width of the rows the same whether or not the list has to
  // scroll.
  patch_scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  patch_scroll_->setStyleSheet(QString("QScrollArea { background: %1; }").arg(kDialogBg));
  rows_widget_ = new QWidget;
  rows_widget_->setObjectName("rows_frame");
  rows_widget_->setStyleSheet(QString("QWidget#rows_frame { background: %1; }").arg(kDialogBg));
  rows_layout_ = new QVBoxLayout(rows_widget_);
  // The rows keep their height and the list scrolls, instead of the rows being squeezed into the area.
  rows_layout_->setSizeConstraint(QLayout::SetMinimumSize);
  rows_layout_->setContentsMargins(0, 0, 0, 0);
  rows_layout_->setSpacing(2);
  // This trailing stretch holds the rows at the top. add_row_widgets() relies on it being the last
  // item.
  rows_layout_->addStretch(1);
  patch_scroll_->setWidget(rows_widget_);
  // Catches the wheel over the empty space below the rows, so the list scrolls by the same steps
  // there as over a row.
  patch_scroll_->viewport()->installEventFilter(this);
  // The list takes the height its rows ask for, up to its limit, where the window has room for it, and
  // gives it up first where the window has not: so many rows never make the window taller than it
  // opened, and Save stays on the screen. Room the window gives the area beyond it stays below the rows.
  pv->addWidget(patch_scroll_, 1);
  pv->addStretch(0);
  auto* patch_holder = new QWidget;
  auto* phl = new QVBoxLayout(patch_holder);
  phl->setContentsMargins(12, 6, 12, 2);
  phl->addWidget(patch);
  grid->addWidget(patch_holder, 11, 0, 1, 2);
  // Spare height goes to the patch area when the window is enlarged; the other grid rows keep
  // theirs.
  grid->setRowStretch(11, 1);

  auto* add_bar = new QWidget;
  auto* ab = new QHBoxLayout(add_bar);
  ab->setContentsMargins(12, 2, 12, 4);
  auto* add = flat_button(qstr(T("nd_patch_add")), "#1a3a2a", "#52b788", 8);
  add->setObjectName("patch_add");
  connect(add, &QPushButton::clicked, this, [this] { add_row(); });
  ab->addWidget(add, 1);
  // Shown while a bridge click is pending; refresh_bridge_highlights() switches it on and off.
  bridge_cancel_btn_ = flat_button("⋈ Abbrechen", "#3a1f0a", "#f4a261", 8);
  bridge_cancel_btn_->setObjectName("bridge_cancel");
  connect(bridge_cancel_btn_, &QPushButton::clicked, this, [this] { cancel_bridge_link(); });
  ab->addWidget(bridge_cancel_btn_);
  grid->addWidget(add_bar, 12, 0, 1, 2);

  auto* buttons = new QWidget;
  auto* bh = new QHBoxLayout(buttons);
  bh->setContentsMargins(0, 4, 0, 10);
  bh->addStretch(1);
  auto* save_btn = flat_button(qstr(T("btn_save")), CHROME.ACTION, "white", 9, true);
  save_btn->setObjectName("save");
  // Save and Cancel are not default buttons, so Enter in a field does not close the editor.
  connect(save_btn, &QPushButton::clicked, this, [this] { save(); });
  bh->addWidget(save_btn);
  bh->addSpacing(12);
  auto* cancel = flat_button(qstr(T("btn_cancel")), CHROME.FIELD, "white", 9);
  cancel->setObjectName("cancel");
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  bh->addWidget(cancel);
  bh->addStretch(1);
  grid->addWidget(buttons, 13, 0, 1, 2);

  // Only shown rows get widgets; hidden slots stay in the form alone.
  for (DeviceForm::RowKey key : form_.rows()) add_row_widgets(key);
  // Comes before the measuring below, because the style sheets set here include the bridge
  // button's padding, which can change a row's height.
  refresh_bridge_highlights();
  update_patch_area();
}

// Builds the border row or the background row. The flag chooses presets, object names, preview
// label and setter together, so both rows behave alike.
QWidget* NodeDialog::colour_row(const char* label_key, bool border) {
  auto* w = new QWidget;
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(12, border ? 4 : 2, 12, border ? 2 : 4);
  h->setSpacing(0);
  h->addWidget(caption(T(label_key), 16));
  h->addSpacing(4);
  for (const char* c : border ? kPresetColors : kBgPresets) {
    auto* sw = new QPushButton;
    sw->setObjectName(QString(border ? "border_swatch_" : "bg_swatch_") + QString(c).mid(1));
    sw->setAutoDefault(false);
    sw->setCursor(Qt::PointingHandCursor);
    sw->setFixedSize(char_width(chrome_font(9), 2) + 4, QFontMetrics(chrome_font(9)).height() + 2);
    sw->setStyleSheet(QString("QPushButton { background: %1; border: none; }").arg(c));
    const std::string colour(c);
    connect(sw, &QPushButton::clicked, this,
            [this, colour, border] { border ? set_border_color(colour) : set_bg_color(colour); });
    h->addWidget(sw);
    h->addSpacing(2);
  }
  h->addSpacing(4);
  auto* none = flat_button("✕", CHROME.FIELD, CHROME.HINT, 8, false, 4);
  none->setObjectName(border ? "border_none" : "bg_none");
  // The form stores no colour as an empty text, which the setters show as the dialog background.
  connect(none, &QPushButton::clicked, this,
          [this, border] { border ? set_border_color("") : set_bg_color(""); });
  h->addWidget(none);
  h->addSpacing(4);
  auto* custom = flat_button("🎨", CHROME.FIELD, "white", 9, false, 4);
  custom->setObjectName(border ? "border_custom" : "bg_custom");
  connect(custom, &QPushButton::clicked, this,
          [this, border] { border ? pick_custom_color() : pick_custom_bg_color(); });
  h->addWidget(custom);
  h->addSpacing(6);
  auto* patch = new QLabel("  ");
  patch->setObjectName(border ? "color_preview" : "bg_color_preview");
  patch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  patch->setLineWidth(2);
  patch->setFixedWidth(char_width(chrome_font(9), 4));
  (border ? color_preview_ : bg_color_preview_) = patch;
  h->addWidget(patch);
  h->addStretch(1);
  // The setter writes the same colour back to form_ and paints the preview. It uses the preview
  // pointer, so it can run only after that was assigned above.
  border ? set_border_color(form_.border_color) : set_bg_color(form_.bg_color);
  return w;
}

void NodeDialog::add_row_widgets(DeviceForm::RowKey key) {
  // This reference is good just while the widgets are filled. The handlers below capture the key
  // instead, since slots move when rows are added or removed.
  const DeviceForm::Row& r = form_.row(key);
  auto* frame = new QFrame;
  frame->setObjectName("patch_row");
  frame->setAutoFillBackground(true);
  auto* h = new QHBoxLayout(frame);
  h->setContentsMargins(0, 3, 1, 3);
  h->setSpacing(2);
  auto* strip = new QFrame;
  strip->setFixedWidth(4);
  h->addWidget(strip);
  h->addSpacing(2);

  // Makes a field for one of the row's texts; the member pointer says which one. Each edit looks
  // the row up again by key, so it reaches the right row after others have been removed.
  auto text_field = [&](const std::string& value, int width, std::string DeviceForm::Row::*member) {
    auto* e = entry(value, 0, 8);
    if (width > 0) e->setFixedWidth(width);
    connect(e, &QLineEdit::textEdited, this,
            [this, key, member](const QString& s) { form_.row(key).*member = utf8(s); });
    return e;
  };
  auto* pf = text_field(r.patchfeld, pf_w_, &DeviceForm::Row::patchfeld);
  pf->setObjectName("row_pf");
  auto* port = text_field(r.port, port_w_, &DeviceForm::Row::port);
  port->setObjectName("row_port");
  auto* dir = new QComboBox;
  dir->setObjectName("row_dir");
  dir->setFont(chrome_font(8));
  // The visible text follows the language, while the item data holds the value that is stored, so
  // a saved direction does not depend on the language.
  dir->addItem(qstr(T("nd_patch_an")), "ankommend");
  dir->addItem(qstr(T("nd_patch_ab")), "abgehend");
  if (r.richtung == "ankommend")
    dir->setCurrentIndex(0);
  else if (r.richtung == "abgehend")
    dir->setCurrentIndex(1);
  else {
    // Any other stored value is shown and kept as it is until the user picks a direction.
    dir->addItem(qstr(r.richtung), qstr(r.richtung));
    dir->setCurrentIndex(2);
  }
  dir->setFixedWidth(dir_w_);
  // activated fires for a choice by the user and not for setCurrentIndex(), so building the row
  // leaves the direction in the form untouched.
  connect(dir, &QComboBox::activated, this,
          [this, key, dir](int i) { form_.row(key).richtung = utf8(dir->itemData(i).toString()); });
  auto* target = text_field(r.ziel, 0, &DeviceForm::Row::ziel);
  target->setObjectName("row_target");
  h->addWidget(pf);
  h->addWidget(port);
  h->addWidget(dir);
  h->addWidget(target, 1);
  auto* rm = flat_button("✕", CHROME.DANGER, "white", 7, false, 5);
  rm->setObjectName("row_remove");
  // The handler leads to the removal of the frame that holds this very button, which is why
  // remove_row() does not delete it at once.
  connect(rm, &QPushButton::clicked, this, [this, key] { remove_row(key); });
  h->addWidget(rm);
  auto* bridge = new QPushButton("⋈");
  bridge->setObjectName("row_bridge");
  bridge->setFont(chrome_font(9, true));
  bridge->setAutoDefault(false);
  bridge->setCursor(Qt::PointingHandCursor);
  connect(bridge, &QPushButton::clicked, this, [this, key] {
    // The form decides whether this click parts, marks, clears or joins; the window just repaints
    // from the result.
    form_.bridge_click(key);
    refresh_bridge_highlights();
  });
  h->addWidget(bridge);

  // The wheel over any part of a row scrolls the list; a direction box must not change with it.
  frame->installEventFilter(this);
  // Runs after all parts of the row are in place, because children added later would not get the
  // filter.
  for (QWidget* child : frame->findChildren<QWidget*>()) child->installEventFilter(this);

  // count() - 1 is the position of the trailing stretch, so the new row lands below the other rows
  // and above the stretch.
  rows_layout_->insertWidget(rows_layout_->count() - 1, frame);
  row_widgets_[key] = RowWidgets{frame, strip, bridge};
}

void NodeDialog::add_row() {
  // The form has to add the row first, since its key is needed to build and register the widgets.
  add_row_widgets(form_.add_row());
  refresh_bridge_highlights();
  update_patch_area();
}

void NodeDialog::remove_row(DeviceForm::RowKey key) {
  // The form drops the row and its bridges first, so the refresh below already sees the new state.
  form_.remove_row(key);
  if (auto it = row_widgets_.find(key); it != row_widgets_.end()) {
    // Hiding takes the row off the screen at once. The deletion waits for the event loop, because
    // this call comes from a click on a button inside the frame.
    it->second.frame->hide();
    it->second.frame->deleteLater();
    // Taking the entry out keeps the refresh and the height measurement from touching widgets that
    // are about to be deleted.
    row_widgets_.erase(it);
  }
  refresh_bridge_highlights();
  update_patch_area();
}

void NodeDialog::refresh_bridge_highlights() {
  // All rows are repainted, since one click can change several: parting a row also frees the rows
  // at the other ends of its bridges.
  for (auto& [key, w] : row_widgets_) {
    const RowColours c = colours_of(form_.row_state(key));
    w.frame->setStyleSheet(QString("QFrame#patch_row { background: %1; }").arg(c.frame));
    w.strip->setStyleSheet(QString("background: %1;").arg(c.strip));
    w.bridge->setStyleSheet(
        QString("QPushButton { background: %1; color: #f4a261; border: none; padding: 1px 4px; }")
            .arg(c.button));
  }
  if (bridge_cancel_btn_) bridge_cancel_btn_->setVisible(form_.pending().has_value());
}

void NodeDialog::cancel_bridge_link() {
  // Existing bridges stay; only the waiting first click is given up. With nothing pending this
  // changes nothing.
  form_.cancel_bridge();
  refresh_bridge_highlights();
}

// Gives the height the list would like, kept within the limits. Three rows of 30 pixels need 90 +
// 4 + 4 = 98 and get 102; ten need 300 + 18 + 4 = 322 and get 272, and the rest scrolls.
int NodeDialog::patch_area_height() const {
  int rows_h = 0;
  int n = 0;
  for (const auto& [key, w] : row_widgets_) {
    rows_h += w.frame->sizeHint().height();
    ++n;
  }
  if (n > 1) rows_h += rows_layout_->spacing() * (n - 1);
  return std::max(kPatchMinH, std::min(rows_h + 4, kPatchMaxH));
}

void NodeDialog::update_patch_area() {
  // The minimum stays fixed and just the maximum follows the rows. patch_area_height() does not go
  // below kPatchMinH, so the two cannot cross.
  patch_scroll_->setMinimumHeight(kPatchMinH);
  patch_scroll_->setMaximumHeight(patch_area_height());
}

void NodeDialog::scroll_patch(int delta) {
  // One wheel notch (120) is one step; smaller turns scroll nothing.
  const int units = -delta / 120;
  QScrollBar* bar = patch_scroll_->verticalScrollBar();
  // The scroll bar limits the value to its own range, so turning past either end does no harm.
  bar->setValue(bar->value() + units * bar->singleStep());
}

bool NodeDialog::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Wheel) {
    scroll_patch(static_cast<QWheelEvent*>(e)->angleDelta().y());
    // Returning true ends the event here; passed on, it would reach the direction box under the
    // pointer and change its choice.
    return true;
  }
  return Dialog::eventFilter(watched, e);
}

void NodeDialog::keyPressEvent(QKeyEvent* e) {
  // Escape gives up a pending bridge and leaves the window open. The base class does not see the
  // key, since a Qt dialog would close on it and lose the edits.
  if (e->key() == Qt::Key_Escape) {
    cancel_bridge_link();
    e->accept();
    return;
  }
  Dialog::keyPressEvent(e);
}

void NodeDialog::set_icon_label(const std::string& text, const char* colour) {
  icon_label_->setText(qstr(text));
  icon_label_->setStyleSheet(QString("color: %1;").arg(colour));
}

void NodeDialog::refresh_preview() {
  const QImage img = icon_preview(form_.icon_b64);
  // Cleared before the check, so an icon that gives no image does not leave the previous one on
  // show.
  preview_label_->clear();
  if (!img.isNull()) preview_label_->setPixmap(QPixmap::fromImage(img));
}

// Nothing in the form changes until the picture has been read; a cancelled chooser or an
// unreadable file leaves the present icon as it was.
void NodeDialog::pick_icon() {
  std::string start;
  try {
    // The folder is optional and looking it up may throw. In both cases start stays empty, which
    // also switches off the copy into the library below.
    if (ports_.library_dir) start = ports_.library_dir();
  } catch (const std::exception&) {
    start.clear();  // the chooser then starts in its own folder
  }
  OpenFileRequest req{
      "Icon auswählen", {{"Bilder", "*.png *.jpg *.jpeg *.gif *.bmp *.ico"}, {"Alle", "*.*"}}, start};
  const auto path = ports_.files->open_file(req);
  if (!path) return;
  auto icon = icon_from_file(*path);
  if (!icon) {
    ports_.boxes->error("Fehler", "Bild konnte nicht geladen werden:\n" + icon.error());
    return;
  }
  // The copy is an extra: its result is ignored, so a name already in use or a failed copy does
  // not keep the icon from being set.
  if (!start.empty()) (void)copy_into_library(*path, start);
  form_.icon_b64 = std::move(*icon);
  set_icon_label(T("nd_icon_loaded"), "#52b788");
  refresh_preview();
}

void NodeDialog::open_icon_library() {
  // The library is an optional port; without it the button explains itself and the icon stays.
  if (!ports_.library) {
    ports_.boxes->info("Hinweis", language() == "en" ? "The icon library is not available yet."
                                                     : "Die Icon-Bibliothek ist noch nicht verfügbar.");
    return;
  }
  auto chosen = ports_.library->choose_icon(this);
  if (!chosen) return;
  // The text comes from the library ready for use, so it is stored without the shrinking that a
  // picked file goes through.
  form_.icon_b64 = std::move(*chosen);
  set_icon_label("Icon geladen ✓", "#52b788");
  refresh_preview();
}

void NodeDialog::clear_icon() {
  form_.icon_b64.clear();
  set_icon_label(T("nd_icon_none"), CHROME.HINT);
  // With no icon there is nothing to decode, so the label is emptied directly instead of through
  // refresh_preview().
  preview_label_->clear();
}

// The one place that changes the border colour, so form and preview stay in step. The form keeps
// the empty text; just the preview puts the background in its place.
void NodeDialog::set_border_color(const std::string& c) {
  form_.border_color = c;
  color_preview_->setStyleSheet(QString("background: %1;").arg(qstr(c.empty() ? kDialogBg : c)));
}

void NodeDialog::set_bg_color(const std::string& c) {
  form_.bg_color = c;
  bg_color_preview_->setStyleSheet(QString("background: %1;").arg(qstr(c.empty() ? kDialogBg : c)));
}

void NodeDialog::pick_custom_color() {
  // With no colour set the chooser opens at the usual border colour, but this start value does not
  // reach the form unless the user confirms it.
  const std::string start = form_.border_color.empty() ? NODE_BORDER : form_.border_color;
  if (auto c = ports_.colors->choose(start, T("color_chooser_border"))) set_border_color(*c);
}

void NodeDialog::pick_custom_bg_color() {
  // Works like the border chooser, with a starting colour of its own because a background has a
  // different default.
  const std::string start = form_.bg_color.empty() ? kDefaultBgStart : form_.bg_color;
  if (auto c = ports_.colors->choose(start, T("color_chooser_bg"))) set_bg_color(*c);
}

void NodeDialog::save() {
  DeviceAnswer a = form_.answer();
  // The order of the conditions matters: the category is added even when no callback is set, and
  // the callback runs just when the list has really grown. answer() has already trimmed the text.
  if (ports_.kategorien && take_category(a.kategorie, *ports_.kategorien) && ports_.category_added) {
    ports_.category_added();
  }
  // Stored before accept(), so the result is in place when exec() returns.
  result_ = std::move(a);
  accept();
}

// Blocks until the window is closed. The form is passed by value, so the caller's device is not
// changed here; applying the answer is left to the caller.
std::optional<DeviceAnswer> edit_device(QWidget* parent, DeviceForm form, NodeDialogPorts ports) {
  NodeDialog dlg(parent, std::move(form), std::move(ports));
  dlg.exec();
  return dlg.answer();
}

}  // namespace kolvera
