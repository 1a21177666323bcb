/*
 * Builds the dialog that edits one cable and turns its fields into an answer. The constructor
 * fills the widgets from the given cable, or with defaults when there is none, and ties the type
 * box to toggle_connectors, which shows the connector row for fibre types alone. Save runs ok,
 * which gathers the fields into answer_ and accepts; Cancel rejects and leaves answer_ empty. The
 * dialog only reads the cable, and apply_cable_answer is the separate step that writes an answer
 * into one.
 */
#include "dialogs/cable_editor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/text.h"
#include "common/texts.h"
#include "common/theme.h"
#include "dialogs/editor_look.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {

// The comparison is exact, case included. Any other text, also a type that only a file knows,
// counts as having no connectors.
bool is_lwl_type(std::string_view t) {
  return t == "LWL Singlemode" || t == "LWL Multimode";
}

void apply_cable_answer(Connection& c, const CableAnswer& a) {
  c.cable_type = a.cable_type;
  c.stecker_a = a.stecker_a;
  c.stecker_b = a.stecker_b;
  c.kabel_bezeichnung = a.kabel_bezeichnung;
  // This test has to stay above the assignment of the length: after it both sides would be equal
  // and the old kind would never be forgotten.
  if (a.meter != c.meter) c.kinds.forget("meter");  // typed by the user: text from now on
  c.meter = a.meter;
  c.info = a.info;
  c.comment = a.comment;
}

namespace {

QComboBox* connector_box(QWidget* parent, const std::string& value, const char* name) {
  auto* b = new QComboBox(parent);
  b->setObjectName(name);
  for (std::string_view s : LWL_STECKER) b->addItem(qstr(s));
  int i = b->findText(qstr(value));
  // findText compares the whole text and its case, so a stored "lc" is not taken for "LC" and gets
  // an entry of its own.
  if (i < 0) {
    // A connector that the list does not offer stays as stored.
    b->addItem(qstr(value));
    i = b->count() - 1;
  }
  b->setCurrentIndex(i);
  // With this size policy the width follows the 12 characters set here and not the longest entry,
  // so an unusual stored connector does not widen the row.
  b->setMinimumContentsLength(12);
  b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return b;
}

QLineEdit* entry(QWidget* parent, const std::string& value, const char* name) {
  auto* e = new QLineEdit(qstr(value), parent);
  e->setObjectName(name);
  e->setFont(chrome_font(9));
  // Measured after setFont, so the 30 digits are counted in the field's own font.
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 30);
  return e;
}

}  // namespace

CableDialog::CableDialog(QWidget* parent, const std::string& src_name, const std::string& dst_name,
                         const Connection* conn)
    : Dialog(parent) {
  setObjectName("cable_dialog");
  setWindowTitle(qstr(T(conn ? "dlg_conn_edit" : "dlg_conn_new")));
  setStyleSheet(editor_style("cable_dialog"));
  auto_size_dialog(this, 580, 420);
  set_icon(this, parent);

  auto* g = new QGridLayout(this);
  g->setContentsMargins(12, 14, 12, 12);
  g->setHorizontalSpacing(12);
  g->setVerticalSpacing(5);
  // The middle column takes the spare width, and the caption column stays as narrow as its texts.
  g->setColumnStretch(1, 1);

  // A long device name is cut to the window's width, never the window widened to the name.
  auto header = [&](const std::string& text) {
    return editor_names_caption({qstr(text)}, {}, this, "#52b788", 10);
  };
  g->addWidget(header(T("cd_from") + "   " + src_name), 0, 0, 1, 3);
  QLabel* to = header(T("cd_to") + "  " + dst_name);
  to->setContentsMargins(0, 0, 0, 10);
  g->addWidget(to, 1, 0, 1, 3);

  g->addWidget(editor_caption(qstr(T("cd_cable")), this), 2, 0);
  type_ = new QComboBox(this);
  type_->setObjectName("cable_type");
  for (const CableType& t : CABLE_TYPES) type_->addItem(qstr(t.name));
  // A new cable starts as "Kupfer", the same default that CableAnswer has.
  const std::string stored_type = conn ? conn->cable_type : std::string("Kupfer");
  int ti = type_->findText(qstr(stored_type));
  if (ti < 0) {
    // A type from a file that the table does not know stays until the user picks another.
    type_->addItem(qstr(stored_type));
    ti = type_->count() - 1;
  }
  type_->setCurrentIndex(ti);
  type_->setMinimumContentsLength(30);
  type_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  g->addWidget(type_, 2, 1, 1, 2, Qt::AlignLeft);

  stecker_lbl_ = editor_caption(qstr(T("cd_plug")), this);
  g->addWidget(stecker_lbl_, 3, 0);
  // Both connector boxes and their captions sit in one widget, so toggle_connectors can hide them
  // together and connector_row_visible has a single state to ask.
  stecker_frame_ = new QWidget(this);
  auto* sf = new QHBoxLayout(stecker_frame_);
  sf->setContentsMargins(0, 0, 0, 0);
  sf->setSpacing(4);
  // The name is cut to 16 code points before the colon is added, so the caption has at most 17. A
  // name of 20 characters shows its first 16.
  sf->addWidget(editor_caption(qstr(cp_left(src_name, 16) + ":"), stecker_frame_, "#6b7280", 8));
  stecker_a_ = connector_box(stecker_frame_, conn ? conn->stecker_a : std::string(), "stecker_a");
  sf->addWidget(stecker_a_);
  sf->addSpacing(14);
  sf->addWidget(editor_caption(qstr(cp_left(dst_name, 16) + ":"), stecker_frame_, "#6b7280", 8));
  stecker_b_ = connector_box(stecker_frame_, conn ? conn->stecker_b : std::string(), "stecker_b");
  sf->addWidget(stecker_b_);
  sf->addStretch(1);
  g->addWidget(stecker_frame_, 3, 1, 1, 2);
  stecker_hint_ = editor_caption(qstr(T("cd_plug_hint")), this, CHROME.DIM, 7);
  g->addWidget(stecker_hint_, 4, 1, 1, 2);

  // These captions read the same in both languages.
  g->addWidget(editor_caption("Kabel-Bezeichnung:", this), 5, 0);
  bez_ = entry(this, conn ? conn->kabel_bezeichnung : std::string(), "kabel_bezeichnung");
  g->addWidget(bez_, 5, 1, 1, 2);
  g->addWidget(editor_caption("z.B.  CAT7   OS2 9/125   OM3 50/125", this, CHROME.DIM, 7), 6, 1, 1, 2);
  g->addWidget(editor_caption("Länge (Meter):", this), 7, 0);
  meter_ = entry(this, conn ? conn->meter : std::string(), "meter");
  g->addWidget(meter_, 7, 1, 1, 2);

  g->addWidget(editor_caption(qstr(T("nd_notes")), this), 8, 0, Qt::AlignTop);
  info_ = new QPlainTextEdit(this);
  info_->setObjectName("info");
  info_->setFont(chrome_font(9));
  // Tab moves on to the next field instead of typing a tab into the note.
  info_->setTabChangesFocus(true);
  if (conn && !conn->info.empty()) info_->setPlainText(qstr(conn->info));
  // Three text lines plus 12 pixels, measured after the font is set: a line spacing of 15 gives 15
  // * 3 + 12 = 57.
  info_->setFixedHeight(info_->fontMetrics().lineSpacing() * 3 + 12);
  g->addWidget(info_, 8, 1, 1, 2);

  g->addWidget(editor_caption(qstr(T("kp_comment")), this, "#f4a261"), 9, 0);
  comment_ = entry(this, conn ? conn->comment : std::string(), "comment");
  comment_->setStyleSheet("QLineEdit { color: #f4a261; }");
  g->addWidget(comment_, 9, 1, 1, 2);
  g->addWidget(editor_caption(qstr(T("kp_comment_hint")), this, CHROME.DIM, 7), 10, 1, 1, 2);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 12, 0, 0);
  buttons->addStretch(1);
  save_ = save_button(qstr(T("btn_save")), this);
  save_->setObjectName("save");
  cancel_ = cancel_button(qstr(T("btn_cancel")), this);
  cancel_->setObjectName("cancel");
  buttons->addWidget(save_);
  buttons->addSpacing(6);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  g->addLayout(buttons, 11, 0, 1, 3);
  g->setRowStretch(12, 1);

  connect(type_, &QComboBox::currentTextChanged, this, [this] { toggle_connectors(); });
  connect(save_, &QPushButton::clicked, this, [this] { ok(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // The signal was connected after the type had been chosen, so the first state must be applied by
  // hand. For a cable that is not fibre this also empties both connector boxes, whatever the cable
  // had stored, and Save then answers with empty connectors.
  toggle_connectors();
  disable_default_buttons();
  fix_dialog_size(this, true);
}

bool CableDialog::connector_row_visible() const {
  // isHidden reports only whether the row itself was hidden. isVisible would also be false as long
  // as the dialog is not on screen.
  return !stecker_frame_->isHidden();
}

void CableDialog::toggle_connectors() {
  const bool lwl = is_lwl_type(type_->currentText().toStdString());
  stecker_lbl_->setVisible(lwl);
  stecker_frame_->setVisible(lwl);
  stecker_hint_->setVisible(lwl);
  // Index 0 is the empty entry of LWL_STECKER. Hidden boxes thus never carry a connector into the
  // answer, and switching from fibre to copper and back starts again with none.
  if (!lwl) {
    stecker_a_->setCurrentIndex(0);
    stecker_b_->setCurrentIndex(0);
  }
}

void CableDialog::ok() {
  // The connector boxes are read even while hidden, which works because toggle_connectors has
  // emptied them. The box texts are taken as they are, so an unknown stored type comes back
  // unchanged; only the typed fields are trimmed.
  CableAnswer a;
  a.cable_type = type_->currentText().toStdString();
  a.stecker_a = stecker_a_->currentText().toStdString();
  a.stecker_b = stecker_b_->currentText().toStdString();
  a.kabel_bezeichnung = trim(bez_->text().toStdString());
  a.meter = trim(meter_->text().toStdString());
  a.info = trim(info_->toPlainText().toStdString());
  a.comment = trim(comment_->text().toStdString());
  // Set before accept, so that code running on the dialog's end already finds the answer.
  answer_ = std::move(a);
  accept();
}

}  // namespace kolvera
