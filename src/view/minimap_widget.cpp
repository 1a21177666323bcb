#include "view/minimap_widget.h"

#include <exception>

#include <QMouseEvent>
#include <QPainter>
#include <QtGlobal>

#include "view/canvas_input.h"
#include "view/replay.h"

namespace kolvera {

void MinimapPainter::paint(QPainter& p, const MinimapFrame& frame, qreal dpr) {
  const QRectF area(0, 0, MM_W, MM_H);
  if (frame.content) {
    const bool same_list = !content_.isNull() && dpr_ == dpr && painted_.lock() == frame.content;
    if (same_list && generation_ == frame.generation) {
      // shown as it is
    } else if (same_list && dpr == 1 && frame.changed_items && frame.changed_since == generation_) {
      // An edit of a few records: only where their items were and are is painted again.
      replay_replaced(*frame.content, content_, kept_, *frame.changed_items);
      generation_ = frame.generation;
    } else {
      content_ = QImage(static_cast<int>(MM_W * dpr), static_cast<int>(MM_H * dpr),
                        QImage::Format_ARGB32_Premultiplied);
      content_.setDevicePixelRatio(dpr);
      if (dpr == 1) {
        replay_keeping_reach(*frame.content, content_, kept_);
      } else {
        kept_ = {};
        replay(*frame.content, content_, area);
      }
      generation_ = frame.generation;
      dpr_ = dpr;
      painted_ = frame.content;
    }
    p.drawImage(QPointF(0, 0), content_);
  }
  replay(frame.overlay, p, area);
  // The ring lies over the outermost pixels, as the map's items start at its outer corner.
  p.setPen(QPen(QColor(0x2d, 0x4a, 0x6a), 1));
  p.setBrush(Qt::NoBrush);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.drawRect(QRectF(0.5, 0.5, MM_W - 1, MM_H - 1));
}

MinimapWidget::MinimapWidget(QWidget* parent) : QWidget(parent) {
  setFixedSize(MM_W, MM_H);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The map answers its own presses and drags; nothing done over it (a release, another button, the
  // wheel) may reach the canvas below as if it happened there.
  setAttribute(Qt::WA_NoMousePropagation);
}

void MinimapWidget::set_frame(std::shared_ptr<const MinimapFrame> frame) {
  frame_ = std::move(frame);
  update();
}

void MinimapWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!frame_) {
    p.fillRect(rect(), QColor(0x0a, 0x10, 0x20));
    return;
  }
  painter_.paint(p, *frame_, devicePixelRatioF());
}

void MinimapWidget::press(QMouseEvent* e) {
  if (!input_) return;
  try {
    input_->on_minimap_press(e->position().x(), e->position().y());
  } catch (const std::exception& ex) {
    qWarning("overview map: %s", ex.what());
  }
}

void MinimapWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) press(e);
}

void MinimapWidget::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) press(e);
}

}  // namespace kolvera
