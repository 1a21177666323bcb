#include "help/ui/about_dialog.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/texts.h"
#include "common/theme.h"
#include "help/ui/help_style.h"
#include "help/version.h"
#include "widgets/window_tools.h"

namespace kolvera {

using namespace help_ui;

namespace {

// The layout has no parent yet; the caller has to add it to another layout, which then owns it.
QHBoxLayout* padded(QWidget* w, int side) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(side, 0, side, 0);
  row->addWidget(w);
  return row;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent, int year) : Dialog(parent, false) {
  setWindowTitle(qstr(T("dlg_about_title")));
  setWindowModality(Qt::ApplicationModal);
  paint_background(this);
  auto_size_dialog(this, 400, 370);
  // Freezes the size reached by the line above, so it has to come after it.
  setFixedSize(size());
  set_icon(this, parent);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addSpacing(22);
  // Returns the label so that an object name can be set in the same statement.
  auto centred = [&](QLabel* l) {
    l->setAlignment(Qt::AlignCenter);
    v->addWidget(l);
    return l;
  };
  centred(label(this, "Kolvera", HEADING, 28, true))->setObjectName("name");
  centred(label(this, "Version " + qstr(VERSION), "#52b788", 10, true))->setObjectName("version");
  v->addSpacing(8);
  v->addLayout(padded(rule(this, RULE), 28));
  v->addSpacing(10);

  const struct {
    const char* key;
    QString value;
  } rows[] = {{"about_firma", "Velmora"}, {"about_creator", "Arvid Velmora"}, {"about_email", MAKER_EMAIL}};
  // The stretches on both sides keep each caption and value pair centred as a block.
  for (const auto& r : rows) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(6);
    row->addStretch(1);
    QLabel* caption = label(this, qstr(T(r.key)) + ":", "#6b7280", 9);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Reserves nine digit widths, so shorter captions end at the same distance from their values.
    caption->setMinimumWidth(caption->fontMetrics().horizontalAdvance('0') * 9);
    row->addWidget(caption);
    QLabel* value = label(this, r.value, "#cbd5e1", 9, true);
    value->setObjectName(QString("value_") + r.key);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(value);
    row->addStretch(1);
    v->addLayout(row);
  }
  v->addSpacing(10);
  v->addLayout(padded(rule(this, RULE), 28));
  v->addSpacing(6);

  QLabel* desc = label(this, qstr(T("about_desc_text")), "#94a3b8", 8);
  desc->setAlignment(Qt::AlignCenter);
  desc->setWordWrap(true);
  desc->setMaximumWidth(340);
  v->addLayout(padded(desc, 28));
  v->addSpacing(10);
  v->addLayout(padded(rule(this, RULE), 28));
  v->addSpacing(8);
  centred(label(this, qstr(T("about_copyright", year)), "#6b7280", 8))->setObjectName("copyright");

  QPushButton* close = flat_button(this, qstr(T("btn_close")), "white", CHROME.ACTION, 9, true, 20, 2);
  close->setObjectName("close");
  // Accepting the dialog ends the exec call in show_about.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  v->addSpacing(12);
  v->addWidget(close, 0, Qt::AlignHCenter);
  v->addSpacing(12);
  v->addStretch(1);  // the fixed size leaves its spare room at the bottom
}

void show_about(QWidget* parent) {
  AboutDialog d(parent, QDate::currentDate().year());
  d.exec();
}

}  // namespace kolvera
