/*
 * Lets the user choose one template by a single click in a modal window. QtTemplatePicker::pick()
 * builds the window on the stack and blocks in exec(); a click on a row stores its index and
 * accepts, and the index is read back before the window goes. Cancelling stores nothing, so the
 * empty optional is itself the sign of no choice. The rows come from TemplateRows and are drawn by
 * TemplateRowDelegate, while the wheel is handled here to move by whole rows.
 */
#include "library/ui/template_picker.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/texts.h"
#include "common/theme.h"
#include "library/ui/template_rows.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {

// The model keeps a reference to the templates, so the array must stay alive and unchanged while
// the window is open.
TemplatePicker::TemplatePicker(QWidget* parent, const Json& templates) : Dialog(parent) {
  setObjectName("template_picker");
  setWindowTitle(qstr(T("dlg_vorlagen_pick_title")));
  setModal(true);
  setStyleSheet(QString("QDialog#template_picker { background: %1; } QLabel { background: transparent; }")
                    .arg(CHROME.PANEL));
  auto_size_dialog(this, 400, 460);
  setMinimumSize(340, 300);
  set_icon(this, parent);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 18, 0, 12);
  v->setSpacing(0);
  auto* hdr = new QLabel(qstr(T("dlg_vorlagen_pick_hdr")));
  hdr->setFont(chrome_font(12, true));
  hdr->setStyleSheet(QString("color: %1;").arg(CHROME.ACCENT));
  hdr->setAlignment(Qt::AlignHCenter);
  hdr->setContentsMargins(0, 0, 0, 4);
  v->addWidget(hdr);
  auto* hint = new QLabel(qstr(T("dlg_vorlagen_pick_hint")));
  hint->setFont(chrome_font(8));
  hint->setStyleSheet("color: #6b7280;");
  hint->setAlignment(Qt::AlignHCenter);
  v->addWidget(hint);
  auto* sep = new QFrame;
  sep->setFixedHeight(1);
  sep->setStyleSheet("background: #2d4a6a;");
  auto* sep_row = new QHBoxLayout;
  sep_row->setContentsMargins(16, 10, 16, 10);
  sep_row->addWidget(sep);
  v->addLayout(sep_row);

  // Rows are painted as they come into view, so the picker opens at once however many templates there are.
  rows_ = new TemplateRows(templates, true, QString(), this);
  list_ = new QListView;
  list_->setObjectName("template_list");
  list_->setModel(rows_);
  // The view does not take ownership of a delegate; the list as its parent deletes it.
  list_->setItemDelegate(new TemplateRowDelegate(list_));
  // This holds because the delegate's size hint does not depend on the row.
  list_->setUniformItemSizes(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll bar then counts rows and not pixels, which the wheel handling in eventFilter()
  // relies on.
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  // The choice comes from the clicked signal alone, so no row needs to be marked as selected.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The delegate lights up the row under the mouse, so the viewport has to hear of pointer moves
  // while no button is held.
  list_->setMouseTracking(true);
  list_->viewport()->setAttribute(Qt::WA_Hover, true);
  list_->viewport()->setCursor(Qt::PointingHandCursor);
  list_->setStyleSheet(QString("QListView { background: %1; }").arg(CHROME.PANEL));
  list_->viewport()->installEventFilter(this);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& idx) {
    if (idx.isValid()) pick(static_cast<std::size_t>(idx.row()));
  });
  auto* list_row = new QHBoxLayout;
  list_row->setContentsMargins(16, 0, 16, 0);
  list_row->addWidget(list_);
  v->addLayout(list_row, 1);

  auto* cancel = new QPushButton(qstr(T("btn_cancel")));
  cancel->setObjectName("cancel");
  cancel->setFont(chrome_font(9));
  cancel->setStyleSheet(flat_button_style({CHROME.FIELD, "white", 6, 2}));
  cancel->setCursor(Qt::PointingHandCursor);
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 12, 0, 0);
  bottom->addStretch(1);
  bottom->addWidget(cancel);
  bottom->addStretch(1);
  v->addLayout(bottom);
}

// The index is the template's position in the array and is stored unchecked, so the caller must
// pass an existing row. It is set before accept(), so a listener to the dialog's signals already
// finds it.
void TemplatePicker::pick(std::size_t i) {
  chosen_ = i;
  accept();
}

bool TemplatePicker::eventFilter(QObject* watched, QEvent* e) {
  if (watched == list_->viewport() && e->type() == QEvent::Wheel) {
    // One notch (120) scrolls one row; smaller turns scroll nothing.
    const int units = -static_cast<QWheelEvent*>(e)->angleDelta().y() / 120;
    QScrollBar* bar = list_->verticalScrollBar();
    // A delta of 120 gives -1 and moves one row up, -240 gives 2 and moves two rows down, and 60
    // is cut to 0. The bar itself keeps the value within its range.
    bar->setValue(bar->value() + units * bar->singleStep());
    // Stops the view from scrolling a second time for the same turn.
    return true;
  }
  return Dialog::eventFilter(watched, e);
}

// The result code of exec() is not needed, because only a picked row fills chosen().
std::optional<std::size_t> QtTemplatePicker::pick(const Json& templates) {
  TemplatePicker dlg(parent_, templates);
  dlg.exec();
  return dlg.chosen();
}

}  // namespace kolvera
