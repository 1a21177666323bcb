/*
 * Builds the options form in code and turns the state of its widgets into one PdfExportOptions
 * value. The constructor creates the controls, nests their rows into one vertical layout and
 * connects the buttons. Choosing a paper format enables Export, whose handler stores the answer
 * and then accepts the dialog. ask_pdf_options runs this modally and hands back the stored answer,
 * which stays empty when the dialog ends in another way.
 */
#include "pdf/ui/pdf_options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/texts.h"
#include "common/theme.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera::pdf {

namespace {

// Plain text format shows a translation literally, so a "<" in it is not taken for markup. The
// label is made without a parent; it gets one, and with it an owner, once its layout belongs to
// the dialog.
QLabel* label(const std::string& text, const char* colour, double pt, bool bold = false) {
  auto* l = new QLabel(qstr(text));
  l->setTextFormat(Qt::PlainText);
  l->setFont(chrome_font(pt, bold));
  l->setStyleSheet(QString("color: %1; background: %2;").arg(colour).arg(CHROME.PANEL));
  return l;
}

// The line is the background of a frame one pixel high, so it has no width of its own and fills
// the row it is put in.
QFrame* separator() {
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet(QString("background: %1; border: none;").arg(CHROME.FIELD));
  return line;
}

}  // namespace

PdfOptionsDialog::PdfOptionsDialog(QWidget* parent, bool canvas_dark, bool tiled_available) : Dialog(parent) {
  setObjectName("pdf_options_dialog");
  setWindowTitle(qstr(T("dlg_pdf_title")));
  // The selector with the object name must match setObjectName above, or the panel colour is lost.
  // arg() works on the literal alone, before the +, so a percent sign in spin_box_style() is left
  // as it is.
  setStyleSheet(QString("QDialog#pdf_options_dialog { background: %1; }"
                        "QCheckBox, QRadioButton { color: #c9d8ec; background: %1; }"
                        "QCheckBox:hover, QRadioButton:hover { color: white; }")
                    .arg(CHROME.PANEL) +
                spin_box_style());
  set_icon(this, parent);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  auto* heading = label(T("pdf_fmt_title"), "#e2e8f0", 11, true);
  heading->setAlignment(Qt::AlignHCenter);
  heading->setContentsMargins(0, 18, 0, 4);
  v->addWidget(heading);
  auto* hint = label(T("pdf_fmt_hint"), "#6b7280", 8);
  hint->setWordWrap(true);
  // Wrapped text needs a known width before its height can be worked out; the stretches on both
  // sides keep the 300 pixels centred.
  hint->setFixedWidth(300);
  hint->setAlignment(Qt::AlignHCenter);
  auto* hint_row = new QHBoxLayout;
  hint_row->addStretch(1);
  hint_row->addWidget(hint);
  hint_row->addStretch(1);
  v->addLayout(hint_row);

  // Paper format: two push-style choices, none chosen at first.
  auto* formats = new QButtonGroup(this);
  auto* fmt_row = new QHBoxLayout;
  fmt_row->setContentsMargins(0, 12, 0, 12);
  fmt_row->addStretch(1);
  // Builds one format column, a checkable button above its size caption, and adds it to fmt_row.
  // It captures the constructor's locals by reference, so it must not be kept beyond the
  // constructor.
  auto make_format = [&](const char* name, const char* size_text) {
    auto* b = new QPushButton(name);
    b->setCheckable(true);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // a format.
    b->setAutoDefault(false);
    b->setFont(chrome_font(13, true));
    b->setCursor(Qt::PointingHandCursor);
    // Measured with the font set above, so setFont has to come first.
    b->setMinimumWidth(char_width(b->font(), 5) + 12);
    b->setStyleSheet(QString("QPushButton { background: %1; color: white; border: none; padding: 6px 4px; }"
                             "QPushButton:checked { background: %2; }")
                         .arg(CHROME.PANEL)
                         .arg(CHROME.ACTION));
    // A QButtonGroup is exclusive by default: checking A3 unchecks A4, and a click on the checked
    // button does not uncheck it. A format once chosen can be changed but not taken back.
    formats->addButton(b);
    auto* col = new QVBoxLayout;
    col->setContentsMargins(10, 0, 10, 0);
    col->addWidget(b, 0, Qt::AlignHCenter);
    auto* cap = label(size_text, "#6b7280", 7);
    cap->setAlignment(Qt::AlignHCenter);
    col->addWidget(cap);
    fmt_row->addLayout(col);
    return b;
  };
  a4_ = make_format("A4", "210 x 297 mm");
  a3_ = make_format("A3", "297 x 420 mm");
  fmt_row->addStretch(1);
  v->addLayout(fmt_row);

  auto add_separator = [&] {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 8, 20, 4);
    row->addWidget(separator());
    v->addLayout(row);
  };
  add_separator();

  multipage_ = new QCheckBox(qstr("📄 " + T("pdf_multipage")));
  multipage_->setFont(chrome_font(8));
  multipage_->setCursor(Qt::PointingHandCursor);
  // on_export asks for the enabled state as well, so a disabled box counts as not ticked.
  multipage_->setEnabled(tiled_available);
  auto* mp_row = new QHBoxLayout;
  mp_row->setContentsMargins(20, 0, 20, 0);
  mp_row->addWidget(multipage_);
  v->addLayout(mp_row);

  scale_ = new QDoubleSpinBox;
  // The decimal point stays a point in every language, as in the rest of the program's numbers.
  scale_->setLocale(QLocale::c());
  scale_->setRange(PRINT_SCALE_MIN, PRINT_SCALE_MAX);
  scale_->setSingleStep(PRINT_SCALE_STEP);
  scale_->setDecimals(2);
  // Set after the range, because the spin box forces a value into the limits it has at that
  // moment.
  scale_->setValue(1.5);
  scale_->setFont(chrome_font(8));
  scale_->setMinimumWidth(char_width(scale_->font(), 5) + 28);
  auto* scale_row = new QHBoxLayout;
  scale_row->setContentsMargins(30, 2, 30, 0);
  scale_row->addWidget(label(T("pdf_scale_lbl"), "#6b7280", 8));
  scale_row->addSpacing(6);
  scale_row->addWidget(scale_);
  scale_row->addSpacing(6);
  scale_row->addWidget(label(T("pdf_scale_hint"), CHROME.DIM, 7));
  scale_row->addStretch(1);
  v->addLayout(scale_row);
  add_separator();

  // Radio buttons with the same parent exclude one another, and one of the two is checked before
  // the dialog is shown. That is why on_export can read dark_ alone and take "not dark" as light.
  light_ = new QRadioButton(qstr(T("pdf_theme_light")));
  dark_ = new QRadioButton(qstr(T("pdf_theme_dark")));
  for (QRadioButton* r : {light_, dark_}) {
    r->setFont(chrome_font(8));
    r->setCursor(Qt::PointingHandCursor);
  }
  (canvas_dark ? dark_ : light_)->setChecked(true);
  auto* design_row = new QHBoxLayout;
  design_row->setContentsMargins(20, 2, 20, 0);
  design_row->addWidget(label(T("pdf_theme_lbl"), "#c9d8ec", 8));
  design_row->addSpacing(8);
  design_row->addWidget(light_);
  design_row->addSpacing(16);
  design_row->addWidget(dark_);
  design_row->addStretch(1);
  v->addLayout(design_row);

  export_ = new QPushButton(qstr(T("btn_export")));
  export_->setFont(chrome_font(9, true));
  // Stays off until a format is clicked; the style sheet below gives the enabled state its own
  // background.
  export_->setEnabled(false);
  cancel_ = new QPushButton(qstr(T("btn_cancel")));
  for (QPushButton* b : {export_, cancel_}) b->setCursor(Qt::PointingHandCursor);
  export_->setStyleSheet(
      QString("QPushButton { background: %1; color: #6b7280; border: none; padding: 3px 4px; }"
              "QPushButton:enabled { background: %2; }")
          .arg(CHROME.FIELD)
          .arg(CHROME.ACTION));
  cancel_->setStyleSheet(
      QString("QPushButton { background: %1; color: white; border: none; padding: 3px 4px; }")
          .arg(CHROME.FIELD));
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 8, 0, 14);
  buttons->addStretch(1);
  buttons->addWidget(export_);
  buttons->addSpacing(12);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  v->addLayout(buttons);

  // buttonClicked comes from a click, not from setChecked(), so code that checks a format directly
  // leaves Export disabled. Nothing has to disable Export again, since the exclusive group cannot
  // return to no choice.
  connect(formats, &QButtonGroup::buttonClicked, this, [this] { export_->setEnabled(true); });
  connect(export_, &QPushButton::clicked, this, [this] { on_export(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  disable_default_buttons();
  // Sized after the content exists, so nothing is cut off.
  auto_size_dialog(this, 360, 320);
  // Freezes the size found in the line above, so this has to stay the last step of the layout.
  setFixedSize(size());
}

// Reads the widgets into an answer and closes the dialog; with no format checked it returns and
// the dialog stays open. With A3 checked, the tiled box ticked, 1.50 in the scale field and the
// dark design, the answer is fmt "A3", multipage true, scale 1.5 and dark_mode true.
void PdfOptionsDialog::on_export() {
  if (!a4_->isChecked() && !a3_->isChecked()) return;
  PdfExportOptions o;
  o.fmt = a3_->isChecked() ? "A3" : "A4";
  o.multipage = multipage_->isEnabled() && multipage_->isChecked();
  // Stored for a single page too, where preview_info_line leaves it out.
  o.scale = scale_->value();
  o.dark_mode = dark_->isChecked();
  // Stored before accept(), which ends exec(), after which the caller reads the answer.
  answer_ = o;
  accept();
}

// The result of exec() is not needed, because an empty answer already means that Export was not
// carried out. answer() refers to a member of the local dialog; returning by value copies it
// before the dialog is destroyed.
std::optional<PdfExportOptions> ask_pdf_options(QWidget* parent, bool canvas_dark, bool tiled_available) {
  PdfOptionsDialog dlg(parent, canvas_dark, tiled_available);
  dlg.exec();
  return dlg.answer();
}

}  // namespace kolvera::pdf
