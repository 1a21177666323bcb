/*
 * Edits the label, border colour and background of a zone, or collects them for a new one, without
 * changing the zone record. The constructor reads the start values, and from then on the line edit
 * and the two colour rows hold the current state. Save gathers them into the answer before it
 * closes the dialog, while Cancel leaves the answer empty.
 */
#include "dialogs/zone_editor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/text.h"
#include "common/texts.h"
#include "dialogs/editor_look.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {

// Gives the colour rows their own strings. A string_view converts to a string only explicitly,
// which the vector's iterator constructor does for each element.
template <std::size_t N>
static std::vector<std::string> presets(const std::string_view (&colors)[N]) {
  return {std::begin(colors), std::end(colors)};
}

ZoneDialog::ZoneDialog(QWidget* parent, const Zone* zone, ColorChooser& chooser) : Dialog(parent) {
  setObjectName("zone_dialog");
  setWindowTitle(qstr(T(zone ? "dlg_zone_edit" : "dlg_zone_new")));
  setStyleSheet(editor_style("zone_dialog"));
  auto_size_dialog(this, 480, 200);
  set_icon(this, parent);

  auto* g = new QGridLayout(this);
  g->setContentsMargins(14, 6, 14, 8);
  g->setHorizontalSpacing(28);
  g->setVerticalSpacing(12);
  g->setColumnStretch(1, 1);

  g->addWidget(editor_caption(qstr(T("zd_label")), this), 0, 0, Qt::AlignLeft);
  label_ = new QLineEdit(qstr(zone ? zone->label : std::string("Zone")), this);
  label_->setObjectName("label");
  label_->setFont(chrome_font(10));
  label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 28);
  g->addWidget(label_, 0, 1);

  g->addWidget(editor_caption(qstr(T("zd_color")), this), 1, 0, Qt::AlignLeft);
  // A new zone starts with the first entry of ZONE_COLORS.
  border_ = new ColorRow({presets(ZONE_COLORS), false, T("color_chooser_border"), &chooser},
                         zone ? zone->color : std::string("#4fa3f7"), this);
  g->addWidget(border_, 1, 1, Qt::AlignLeft);

  g->addWidget(editor_caption(qstr(T("zd_background")), this), 2, 0, Qt::AlignLeft);
  // The background stays optional from the record to the answer, so "no background" is kept apart
  // from a chosen colour.
  bg_ = new ColorRow({presets(BG_COLORS), true, T("color_chooser_bg"), &chooser},
                     zone ? zone->bg_color : std::nullopt, this);
  g->addWidget(bg_, 2, 1, Qt::AlignLeft);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  save_ = save_button(qstr(T("btn_save")), this);
  save_->setObjectName("save");
  cancel_ = cancel_button(qstr(T("btn_cancel")), this);
  cancel_->setObjectName("cancel");
  cancel_->setFont(QFont());
  buttons->addWidget(save_);
  buttons->addSpacing(6);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  g->addLayout(buttons, 3, 0, 1, 2);
  g->setRowStretch(4, 1);

  // Only the dialog is captured, not the zone pointer, so the record has to exist just while the
  // constructor runs.
  connect(save_, &QPushButton::clicked, this, [this] {
    std::string label = trim(label_->text().toStdString());
    // A border row without a value gives an empty string, because the answer's border colour is
    // not optional.
    answer_ =
        Answer{label.empty() ? std::string("Zone") : label, border_->value().value_or(""), bg_->value()};
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  disable_default_buttons();
  fix_dialog_size(this);
}

}  // namespace kolvera
