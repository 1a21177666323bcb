#include "library/ui/template_picker.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/texts.h"
#include "dialogs/chrome_style.h"
#include "dialogs/icon_choice.h"
#include "dialogs/window_tools.h"
#include "library/templates.h"
#include "view/image_cache.h"

namespace kolvera {

namespace {
constexpr const char* kRowBg = "#1a2236";
constexpr const char* kRowHover = "#1d4ed8";
constexpr int kRowIconSide = 28;
constexpr const char* kRowIndex = "kolvera_template_row";
}  // namespace

TemplatePicker::TemplatePicker(QWidget* parent, const Json& templates) : Dialog(parent) {
  setObjectName("template_picker");
  setWindowTitle(qstr(T("dlg_vorlagen_pick_title")));
  setModal(true);
  setStyleSheet("QDialog#template_picker { background: #1f2937; } QLabel { background: transparent; }");
  auto_size_dialog(this, 400, 460);
  setMinimumSize(340, 300);
  set_icon(this, parent);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 18, 0, 12);
  v->setSpacing(0);
  auto* hdr = new QLabel(qstr(T("dlg_vorlagen_pick_hdr")));
  hdr->setFont(chrome_font(12, true));
  hdr->setStyleSheet("color: #4fa3f7;");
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

  scroll_ = new QScrollArea;
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet("QScrollArea { background: #1f2937; }");
  auto* inner = new QWidget;
  inner->setObjectName("picker_inner");
  inner->setStyleSheet("QWidget#picker_inner { background: #1f2937; }");
  auto* rows = new QVBoxLayout(inner);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const Json& t = templates[i];
    auto* row = new QFrame;
    row->setObjectName("template_row");
    row->setCursor(Qt::PointingHandCursor);
    row->setProperty(kRowIndex, static_cast<qulonglong>(i));
    row->setStyleSheet(QString("QFrame#template_row { background: %1; }").arg(kRowBg));
    row->setAttribute(Qt::WA_Hover, true);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    const std::string b64 = template_device(t).icon_b64;
    const QImage icon = b64.empty() ? QImage() : fit_within(decode_picture(b64), kRowIconSide);
    if (!icon.isNull()) {
      auto* il = new QLabel;
      il->setPixmap(QPixmap::fromImage(icon));
      il->setContentsMargins(6, 0, 6, 0);
      h->addWidget(il);
    }
    auto* name = new QLabel(qstr(template_name(t)));
    name->setObjectName("template_name");
    name->setTextFormat(Qt::PlainText);
    name->setFont(chrome_font(10, true));
    name->setStyleSheet("color: #e2e8f0;");
    name->setContentsMargins(8, 7, 8, 7);
    h->addWidget(name, 1);
    const std::string detail = template_picker_detail(t);
    if (!detail.empty()) {
      auto* sub = new QLabel(qstr(detail));
      sub->setObjectName("template_detail");
      sub->setTextFormat(Qt::PlainText);
      sub->setFont(chrome_font(8));
      sub->setStyleSheet("color: #6b7280;");
      sub->setContentsMargins(8, 0, 8, 0);
      h->addWidget(sub);
    }
    row->installEventFilter(this);
    for (QWidget* w : row->findChildren<QWidget*>()) {
      w->setProperty(kRowIndex, static_cast<qulonglong>(i));
      w->installEventFilter(this);
    }
    auto* holder = new QHBoxLayout;
    holder->setContentsMargins(2, 3, 2, 3);
    holder->addWidget(row);
    rows->addLayout(holder);
  }
  rows->addStretch(1);
  scroll_->setWidget(inner);
  scroll_->viewport()->installEventFilter(this);
  auto* list_row = new QHBoxLayout;
  list_row->setContentsMargins(16, 0, 16, 0);
  list_row->addWidget(scroll_);
  v->addLayout(list_row, 1);

  auto* cancel = new QPushButton(qstr(T("btn_cancel")));
  cancel->setObjectName("cancel");
  cancel->setFont(chrome_font(9));
  cancel->setStyleSheet(flat_button_style({"#374151", "white", 6, 2}));
  cancel->setCursor(Qt::PointingHandCursor);
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 12, 0, 0);
  bottom->addStretch(1);
  bottom->addWidget(cancel);
  bottom->addStretch(1);
  v->addLayout(bottom);
}

void TemplatePicker::pick(std::size_t i) {
  chosen_ = i;
  accept();
}

bool TemplatePicker::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::Wheel: {
      // One notch (120) scrolls one step; smaller turns scroll nothing.
      const int units = -static_cast<QWheelEvent*>(e)->angleDelta().y() / 120;
      QScrollBar* bar = scroll_->verticalScrollBar();
      bar->setValue(bar->value() + units * bar->singleStep());
      return true;
    }
    case QEvent::MouseButtonPress: {
      const QVariant idx = watched->property(kRowIndex);
      if (idx.isValid() && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        pick(static_cast<std::size_t>(idx.toULongLong()));
        return true;
      }
      break;
    }
    case QEvent::HoverEnter:
    case QEvent::HoverLeave: {
      auto* row = qobject_cast<QFrame*>(watched);
      if (row && row->objectName() == "template_row") {
        const char* bg = e->type() == QEvent::HoverEnter ? kRowHover : kRowBg;
        row->setStyleSheet(QString("QFrame#template_row { background: %1; }").arg(bg));
      }
      break;
    }
    default: break;
  }
  return Dialog::eventFilter(watched, e);
}

std::optional<std::size_t> QtTemplatePicker::pick(const Json& templates) {
  TemplatePicker dlg(parent_, templates);
  dlg.exec();
  return dlg.chosen();
}

}  // namespace kolvera
