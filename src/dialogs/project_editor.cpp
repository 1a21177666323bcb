/*
 * Shows the project's customer data in a form and hands back an edited copy. The one-line fields
 * are built from the PROJECT_FORM table, and both saving and the lookup by name rely on entries_
 * having the same order as that table. The answer is set only by Save, so the caller reads it
 * after the dialog has closed.
 */
#include "dialogs/project_editor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/text.h"
#include "common/texts.h"
#include "dialogs/editor_look.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {

ProjectDialog::ProjectDialog(QWidget* parent, const Project& project) : Dialog(parent) {
  setObjectName("project_dialog");
  setWindowTitle(qstr(T("dlg_project_title")));
  setStyleSheet(editor_style("project_dialog"));
  auto_size_dialog(this, 440, 420);
  // The size is frozen before any widget is added, so the form has to fit into it and does not
  // resize the dialog.
  setFixedSize(size());
  set_icon(this, parent);

  auto* g = new QGridLayout(this);
  g->setContentsMargins(14, 5, 14, 14);
  g->setHorizontalSpacing(28);
  g->setVerticalSpacing(10);
  const int row_h = QFontMetrics(chrome_font(9)).height() + 8;
  int r = 0;
  for (const ProjectFieldRow& f : PROJECT_FORM) {
    QLabel* cap = editor_caption(qstr(T(f.key)), this);
    cap->setMinimumWidth(cap->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);
    g->addWidget(cap, r, 0, Qt::AlignLeft);
    // Each name in the table must be one that Project::field knows, since its result is
    // dereferenced here and again on Save.
    auto* e = new QLineEdit(qstr(*project.field(f.field)), this);
    e->setObjectName(qstr(f.field));
    e->setFont(chrome_font(9));
    e->setFixedHeight(row_h);
    g->addWidget(e, r, 1);
    entries_.push_back(e);
    ++r;
  }
  g->addWidget(editor_caption(qstr(T("pd_info")), this), r, 0, Qt::AlignLeft | Qt::AlignTop);
  info_ = new QPlainTextEdit(this);
  info_->setObjectName("info");
  info_->setFont(chrome_font(9));
  info_->setTabChangesFocus(true);
  if (!project.info.empty()) info_->setPlainText(qstr(project.info));
  info_->setFixedHeight(info_->fontMetrics().lineSpacing() * 4 + 12);
  g->addWidget(info_, r, 1);
  ++r;

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 4, 0, 0);
  save_ = save_button(qstr(T("btn_save")), this);
  save_->setObjectName("save");
  cancel_ = cancel_button(qstr(T("btn_cancel")), this);
  cancel_->setObjectName("cancel");
  cancel_->setFont(QFont());
  buttons->addSpacing(6);
  buttons->addWidget(save_);
  buttons->addSpacing(6);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  g->addLayout(buttons, r, 0, 1, 2);
  g->setRowStretch(r + 1, 1);

  // The project is captured by value because the caller's reference may be gone when Save is
  // clicked. Starting from that copy also keeps whatever the form does not show.
  connect(save_, &QPushButton::clicked, this, [this, project] {
    Project p = project;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      *p.field(PROJECT_FORM[i].field) = trim(entries_[i]->text().toStdString());
    p.info = trim(info_->toPlainText().toStdString());
    answer_ = std::move(p);
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  disable_default_buttons();
}

// The info text is not in the table, so "info" gives null like an unknown name; info_edit()
// returns that editor.
QLineEdit* ProjectDialog::field(std::string_view name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (PROJECT_FORM[i].field == name) return entries_[i];
  return nullptr;
}

}  // namespace kolvera
