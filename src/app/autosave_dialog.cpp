/*
 * Builds the modal autosave dialog and runs it until it closes. Each toggle of the check box and
 * each new interval is copied into one shared result and passed to the caller's callback at once,
 * while OK only marks that result as confirmed and closes. The caller therefore sees edits live
 * and learns from the confirmed flag whether they were accepted.
 */
#include "app/autosave_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/texts.h"
#include "common/theme.h"
#include "widgets/chrome_style.h"
#include "widgets/dialog_base.h"
#include "widgets/window_tools.h"

namespace kolvera {

namespace {

// The arrows offer 1 to 60; a larger whole number typed in is taken as typed. Anything that is not a
// whole number from 1 up cannot be entered, so the timer always gets a valid interval.
class IntervalBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  // Clamps the stepped value, not the typed one: from 60 an arrow up stays at 60, and from a typed
  // 500 an arrow down gives 499, clamped to 60.
  void stepBy(int steps) override { setValue(std::clamp(value() + steps, 1, 60)); }
};

}  // namespace

AutosaveDialogResult show_autosave_settings(QWidget* parent, const AutosaveSettings& current,
                                            const std::function<void(const AutosaveSettings&)>& changed) {
  // Starting from the given settings means a dialog closed untouched returns them unchanged and
  // unconfirmed.
  AutosaveDialogResult result{current, false};
  Dialog dlg(parent);
  dlg.setObjectName("autosave_dialog");
  dlg.setWindowTitle(qstr(T("autosave_title")));
  dlg.setStyleSheet(
      QString(
          "QDialog#autosave_dialog { background: %1; }"
          "QLabel { background: %1; font-family: 'Segoe UI'; }"
          "QCheckBox { color: #e2e8f0; font-size: 9pt; }"
          "QCheckBox:hover { color: white; }"
          "QSpinBox { font-size: 9pt; }"
          "QPushButton#ok { background: %2; color: white; border: none; font-size: 9pt; font-weight: bold;"
          " padding: 4px 14px; }")
          .arg(CHROME.PANEL)
          .arg(CHROME.ACTION) +
      spin_box_style());
  set_icon(&dlg, parent);

  auto* v = new QVBoxLayout(&dlg);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  auto* header = new QLabel(qstr(T("autosave_header")));
  header->setStyleSheet(QString("color: %1; font-size: 11pt; font-weight: bold;").arg(CHROME.ACCENT));
  header->setAlignment(Qt::AlignHCenter);
  header->setContentsMargins(0, 14, 0, 4);
  v->addWidget(header);

  auto* check = new QCheckBox(qstr(T("autosave_enable")));
  check->setChecked(current.enabled);
  check->setCursor(Qt::PointingHandCursor);
  {
    // The indicator's box takes the field colour; the style paints it from Base, the mark from Text.
    QPalette pal = check->palette();
    pal.setColor(QPalette::Base, QColor(0x37, 0x41, 0x51));
    pal.setColor(QPalette::Text, Qt::white);
    check->setPalette(pal);
  }
  auto* row1 = new QHBoxLayout;
  row1->setContentsMargins(20, 4, 20, 4);
  row1->addWidget(check);
  row1->addStretch(1);
  v->addLayout(row1);

  auto* label = new QLabel(qstr(T("autosave_interval")));
  label->setStyleSheet(QString("color: %1; font-size: 9pt;").arg(CHROME.HINT));
  auto* spin = new IntervalBox;
  // The range must come before the value: a spin box starts with 0 to 99 and would cut a stored
  // 500 down to 99.
  spin->setRange(1, 100000);
  spin->setValue(std::max(1, current.interval));
  spin->setFixedWidth(spin->fontMetrics().horizontalAdvance("0000") + 28);
  auto* row2 = new QHBoxLayout;
  row2->setContentsMargins(20, 4, 20, 4);
  row2->addWidget(label);
  row2->addSpacing(6);
  row2->addWidget(spin);
  row2->addStretch(1);
  v->addLayout(row2);

  auto* hint = new QLabel(qstr(T("autosave_hint")));
  hint->setStyleSheet("color: #6b7280; font-size: 7pt;");
  hint->setAlignment(Qt::AlignHCenter);
  hint->setContentsMargins(0, 0, 0, 4);
  auto* row3 = new QHBoxLayout;
  row3->addStretch(1);
  row3->addWidget(hint);
  row3->addStretch(1);
  v->addLayout(row3);
  // Wrapped at 280 pixels: a wrapping label left to itself picks a much narrower width.
  hint->ensurePolished();
  // Measured only after polishing, so the width is that of the 7pt font from the style sheet.
  if (hint->fontMetrics().horizontalAdvance(hint->text()) > 280) {
    hint->setWordWrap(true);
    hint->setFixedWidth(280);
  }

  auto* ok = new QPushButton("OK");
  ok->setObjectName("ok");
  // Keeps Qt from making OK the default button, which Enter in the interval box would press.
  ok->setAutoDefault(false);
  ok->setCursor(Qt::PointingHandCursor);
  auto* row4 = new QHBoxLayout;
  row4->setContentsMargins(0, 8, 0, 8);
  row4->addStretch(1);
  row4->addWidget(ok);
  row4->addStretch(1);
  v->addLayout(row4);

  // Reads both widgets whichever one changed, so the callback gets a complete pair.
  const auto report = [&] {
    result.settings.enabled = check->isChecked();
    result.settings.interval = spin->value();
    if (changed) changed(result.settings);
  };
  // Connected after the widgets got their starting values, so filling them reports nothing. Typing
  // 15 reports 1 first, then 15.
  QObject::connect(check, &QCheckBox::toggled, &dlg, report);
  QObject::connect(spin, &QSpinBox::valueChanged, &dlg, report);
  // Closing the dialog another way leaves confirmed false, but the result still holds the last
  // reported edits.
  QObject::connect(ok, &QPushButton::clicked, &dlg, [&] {
    result.confirmed = true;
    dlg.accept();
  });
  auto_size_dialog(&dlg, 320, 160);
  dlg.setFixedSize(dlg.size());
  // Blocks until the dialog closes, so the locals that the handlers capture by reference outlive
  // every call.
  dlg.exec();
  return result;
}

}  // namespace kolvera
