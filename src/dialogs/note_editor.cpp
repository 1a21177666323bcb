/*
 * Builds the form for one note and, on OK, packs its three inputs into a NoteAnswer. The note
 * handed in is only read; apply_note_answer is the separate step that writes an answer into a
 * note, which leaves the caller room to record an undo step in between. Leaving by any other way
 * than OK keeps the answer empty.
 */
#include "dialogs/note_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/text.h"
#include "common/texts.h"
#include "dialogs/editor_look.h"
#include "dialogs/zone_editor.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {

// Overwrites all three fields, changed or not, so an answer without a background removes the one
// the note had. Undo and marking the document as changed are left to the caller.
void apply_note_answer(TextBox& t, const NoteAnswer& a) {
  t.text = a.text;
  t.color = a.color;
  t.bg_color = a.bg_color;
}

NoteDialog::NoteDialog(QWidget* parent, const TextBox& note, ColorChooser& chooser) : Dialog(parent) {
  // Title, "Text:", the text colour chooser's title and both buttons read the same in both languages.
  setObjectName("note_dialog");
  setWindowTitle("Textbox bearbeiten");
  setStyleSheet(editor_style("note_dialog"));
  auto_size_dialog(this, 480, 180);
  set_icon(this, parent);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(14, 14, 14, 6);
  v->setSpacing(2);
  v->addWidget(editor_caption("Text:", this));
  text_ = new QPlainTextEdit(this);
  text_->setObjectName("text");
  text_->setFont(chrome_font(10));
  text_->setPlainText(qstr(note.text));
  // Four text lines plus 12 pixels: a line spacing of 16 gives 76. The font must be set before
  // this, since the metrics come from it.
  text_->setFixedHeight(text_->fontMetrics().lineSpacing() * 4 + 12);
  v->addWidget(text_);
  v->addSpacing(6);

  auto* crow = new QHBoxLayout;
  crow->addWidget(editor_caption(qstr(T("zd_color")), this));
  color_ =
      new ColorRow({{std::begin(NOTE_COLORS), std::end(NOTE_COLORS)}, false, "Farbe wählen", &chooser, 2},
                   note.color, this);
  crow->addWidget(color_, 1);
  v->addLayout(crow);
  v->addSpacing(4);

  auto* brow = new QHBoxLayout;
  brow->addWidget(editor_caption(qstr(T("tb_bg_label")), this));
  std::optional<std::string> bg = note.bg_color;
  // An empty string counts as no background too, so both forms reach the colour row as nullopt.
  if (bg && bg->empty()) bg.reset();
  bg_ = new ColorRow({{std::begin(BG_COLORS), std::end(BG_COLORS)}, true, T("color_chooser_bg"), &chooser, 2},
                     bg, this);
  brow->addWidget(bg_, 1);
  v->addLayout(brow);
  v->addSpacing(6);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = save_button("  OK  ", this);
  ok_->setObjectName("ok");
  cancel_ = cancel_button("Abbrechen", this);
  cancel_->setObjectName("cancel");
  cancel_->setFont(QFont());
  buttons->addWidget(ok_);
  buttons->addSpacing(6);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  v->addLayout(buttons);
  v->addStretch(1);

  connect(ok_, &QPushButton::clicked, this, [this] {
    // The answer is stored before accept() ends the dialog. Text of blanks alone trims to nothing
    // and becomes "Notiz", so a note never ends up without text.
    std::string text = trim(text_->toPlainText().toStdString());
    answer_ =
        NoteAnswer{text.empty() ? std::string("Notiz") : text, color_->value().value_or(""), bg_->value()};
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  disable_default_buttons();
  fix_dialog_size(this);
}

}  // namespace kolvera
