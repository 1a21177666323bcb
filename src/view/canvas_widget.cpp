#include "view/canvas_widget.h"

#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include <QBackingStore>
#include <QChildEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QtGlobal>

#include "common/heap.h"
#include "common/theme.h"
#include "view/minimap_widget.h"
#include "view/replay.h"
#include "view/text_layout.h"

namespace kolvera {

namespace {

CanvasMouse mouse_of(const QMouseEvent* e) {
  return {e->position().x(), e->position().y(), e->button(), e->buttons(), e->modifiers()};
}

}  // namespace

CanvasWidget::CanvasWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::ClickFocus);
  // The right button pans or opens a picture's own menu; the system's context menu never comes up.
  setContextMenuPolicy(Qt::PreventContextMenu);

  minimap_ = new MinimapWidget(this);
  toggle_ = new QToolButton(this);
  toggle_->setText(QString::fromUtf8(minimap_toggle_text(true)));
  toggle_->setCursor(Qt::PointingHandCursor);
  toggle_->setAutoRaise(true);
  toggle_->setFocusPolicy(Qt::NoFocus);
  toggle_->setAttribute(Qt::WA_NoMousePropagation);  // a right press on it is no canvas press
  QFont f = canvas_font({9, false, false});
  toggle_->setFont(f);
  toggle_->setStyleSheet(QString("QToolButton { background: #0a1020; color: %1; border: none; "
                                 "padding: 0px 4px; }")
                             .arg(CHROME.ACCENT));
  connect(toggle_, &QToolButton::clicked, this, [this] {
    dispatch("overview button", [this] {
      if (input_) input_->on_minimap_toggle();
    });
  });
  minimap_->hide();
  toggle_->hide();

  // The frame threads' heap arenas keep what the items their shares drew took, once freed, each for
  // its own thread alone (30-40 MB after a few zoom steps at 50,000 devices): after a large frame was
  // drawn in shares, once the canvas has been still for a while, the heap's free memory goes back to
  // the system. Not after small ones: the next frame would touch fresh memory for little.
  heap_return_ = new QTimer(this);
  heap_return_->setSingleShot(true);
  heap_return_->setInterval(HEAP_RETURN_AFTER_MS);
  connect(heap_return_, &QTimer::timeout, this, [] { return_free_heap(); });

  spare_ready_ = new QTimer(this);
  spare_ready_->setSingleShot(true);
  spare_ready_->setInterval(SPARE_READY_AFTER_MS);
  connect(spare_ready_, &QTimer::timeout, this, [this] { ready_spare(); });
}

void CanvasWidget::set_input(CanvasInput* input) {
  input_ = input;
  minimap_->set_input(input);
}

void CanvasWidget::set_frame(std::shared_ptr<Frame> frame) {
  // The frame replaced is freed after the new one is on the screen.
  if (frame_) retired_.push_back(std::move(frame_));
  frame_ = std::move(frame);
  if (frame_) {
    // The overview shares the frame's lifetime.
    minimap_frame_ = std::shared_ptr<const MinimapFrame>(frame_, &frame_->minimap);
    minimap_->set_frame(minimap_frame_);
  }
  // Freed once the new frame is painted; at once when it will not be soon.
  if (!isVisible() || retired_.size() == 2) QTimer::singleShot(0, this, [this] { release_retired(); });
  buffer_stale_ = true;
  asked_ = rect();
  covered_ += covering();
  update();
  // Running: a large frame came since the memory last went back, and the wait begins anew.
  if ((frame_ && frame_->drawn_in_shares >= HEAP_RETURN_FROM_RECORDS) || heap_return_->isActive())
    heap_return_->start();
  spare_ready_->start();
}

void CanvasWidget::release_retired() {
  // A replaced frame's list storage is kept for the next frame's: fresh memory costs a page fault per
  // 4 KB when first written, ~5 ms for the list of a fitted view of 5,000 devices.
  for (auto& f : retired_)
    if (f.use_count() == 1 && f->canvas.capacity() > 0) spare_ = f->canvas.take_storage();
  retired_.clear();
}

void CanvasWidget::ready_spare() {
  // The next frame (a keystroke in the search, a drag step) moves this one's items over into a list
  // of about the same size. When no replaced frame left storage that suits it, it is written once
  // now, while the canvas is still, rather than page by page in that frame (~4 ms at 60,000 items).
  if (!frame_ || !retired_.empty()) return;
  const std::size_t need = room_after(frame_->canvas.size());
  if (room_suits(spare_.capacity(), need)) return;
  std::vector<DrawItem> fresh;
  fresh.resize(need);
  fresh.clear();
  spare_ = std::move(fresh);
}

std::vector<DrawItem> CanvasWidget::take_spare_storage() {
  return std::move(spare_);
}

const QImage& CanvasWidget::picture() {
  if (!frame_) return buffer_;
  const qreal dpr = devicePixelRatioF();
  const QSize device(static_cast<int>(width() * dpr), static_cast<int>(height() * dpr));
  if (buffer_stale_ || buffer_.size() != device || buffer_.devicePixelRatio() != dpr) {
    if (buffer_.size() != device) buffer_ = QImage(device, QImage::Format_ARGB32_Premultiplied);
    buffer_.setDevicePixelRatio(dpr);
    replay(frame_->canvas, buffer_, QRectF(0, 0, width(), height()));
    buffer_stale_ = false;
  }
  return buffer_;
}

void CanvasWidget::set_minimap_frame(std::shared_ptr<const MinimapFrame> map) {
  minimap_frame_ = std::move(map);
  minimap_->set_frame(minimap_frame_);
}

void CanvasWidget::set_minimap_visible(bool visible) {
  minimap_visible_ = visible;
  toggle_->setText(QString::fromUtf8(minimap_toggle_text(visible)));
  place_minimap();
}

void CanvasWidget::place_minimap() {
  const MinimapPlacement p = kolvera::place_minimap(width(), height(), minimap_visible_);
  if (!p.placed) return;
  minimap_->move(p.map_x, p.map_y);
  minimap_->setVisible(p.map_shown);
  toggle_->adjustSize();
  toggle_->move(p.button_x, p.button_y);
  toggle_->show();
  toggle_->raise();
}

bool CanvasWidget::paint_in_place(QPainter& p, const QRegion& region) {
  // The frame is replayed straight into the window's pixels where they are a plain raster image:
  // painting a picture of its own and copying it cost a millisecond a frame, and its memory. The
  // canvas's pixels outside the region (under the overview map) are put back as they were. Not when
  // the paint goes elsewhere (a grab of the widget).
  QBackingStore* store = window()->backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image || !p.paintEngine() ||
      p.paintEngine()->paintDevice() != device)
    return false;
  auto* image = static_cast<QImage*>(device);
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
    return false;
  const QPoint at(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
  if (image->devicePixelRatio() != 1 || image->depth() != 32 || !image->isDetached() ||
      !image->rect().contains(QRect(at, size())))
    return false;
  const QRegion outside = QRegion(rect()) - region;
  qint64 kept = 0;
  for (const QRect& r : outside) kept += static_cast<qint64>(r.width()) * r.height();
  if (kept * 2 > static_cast<qint64>(width()) * height()) return false;
  QImage view(image->bits() + static_cast<qsizetype>(at.y()) * image->bytesPerLine() + at.x() * 4, width(),
              height(), image->bytesPerLine(), image->format());
  std::vector<std::pair<QRect, QImage>> saved;
  for (const QRect& r : outside) saved.emplace_back(r, view.copy(r));
  // The pixels hold the frame replayed before only if they are the same, reached through the same
  // region, and were not cleared for this paint (as a translucent window's are): every pixel of a
  // frame is opaque.
  const InPlace now{image->cacheKey() >> 32, view.constBits(), image->bytesPerLine(), size(), region};
  const QPoint first = region.begin() != region.end() ? region.begin()->topLeft() : QPoint();
  if (!(now == in_place_) || !rect().contains(first) || qAlpha(view.pixel(first)) != 255) tiles_.forget();
  const QRegion over = covering();
  const QRegion forced = (region - asked_) + covered_ + over;
  replay_changes(frame_->canvas, view, tiles_, std::vector<QRect>(forced.begin(), forced.end()));
  in_place_ = now;
  asked_ = QRegion();
  covered_ = over;
  for (const auto& [r, pixels] : saved)
    for (int y = 0; y < r.height(); ++y)
      std::memcpy(view.scanLine(r.y() + y) + static_cast<std::ptrdiff_t>(r.x()) * 4, pixels.constScanLine(y),
                  static_cast<std::size_t>(r.width()) * 4);
  // The picture of its own is painted again only when asked for.
  buffer_ = QImage();
  buffer_stale_ = true;
  return true;
}

void CanvasWidget::paintEvent(QPaintEvent* e) {
  if (!retired_.empty()) QTimer::singleShot(0, this, [this] { release_retired(); });
  QPainter p(this);
  if (frame_ && paint_in_place(p, e->region())) return;
  // The next paint in place paints everything.
  tiles_.forget();
  asked_ = QRegion();
  covered_ = QRegion();
  if (!frame_) {
    p.fillRect(e->rect(), QColor(QString::fromStdString(BG_COLOR)));
    return;
  }
  const QImage& picture = this->picture();
  const qreal dpr = picture.devicePixelRatio();
  // The picture is opaque: copied rather than blended, which cost milliseconds a frame.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(e->rect(), picture, QRectF(e->rect().topLeft() * dpr, e->rect().size() * dpr));
}

QRegion CanvasWidget::covering() const {
  QRegion over;
  for (QObject* o : children())
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisible()) over += w->geometry();
  for (const QWidget* w = this; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
    const QObjectList& siblings = w->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i)
      if (auto* s = qobject_cast<QWidget*>(siblings[i]); s && !s->isWindow() && s->isVisible())
        over += QRect(mapFrom(w->parentWidget(), s->pos()), s->size());
  }
  return over & rect();
}

void CanvasWidget::childEvent(QChildEvent* e) {
  QWidget::childEvent(e);
  if (e->added() && e->child()->isWidgetType()) e->child()->installEventFilter(this);
}

bool CanvasWidget::eventFilter(QObject* watched, QEvent* e) {
  // A child paints over the canvas's pixels where it is shown or goes, perhaps without the canvas
  // being painted (an opaque one): they are the canvas's again only once it paints them.
  if (watched->parent() == this && watched->isWidgetType()) {
    const auto* w = static_cast<QWidget*>(watched);
    QRegion touched;
    switch (e->type()) {
      case QEvent::Show:
        touched = w->geometry();
        break;
      case QEvent::Move:
        touched = QRegion(w->geometry()) + QRect(static_cast<QMoveEvent*>(e)->oldPos(), w->size());
        break;
      case QEvent::Resize:
        touched = QRegion(w->geometry()) + QRect(w->pos(), static_cast<QResizeEvent*>(e)->oldSize());
        break;
      default:
        break;
    }
    covered_ += touched & rect();
  }
  return QWidget::eventFilter(watched, e);
}

template <class F>
void CanvasWidget::dispatch(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& ex) {
    qWarning("canvas %s: %s", what, ex.what());
  } catch (...) {
    qWarning("canvas %s: unknown error", what);
  }
}

void CanvasWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  place_minimap();
  dispatch("resize", [&] {
    if (input_) input_->on_resize(width(), height());
  });
}

void CanvasWidget::mousePressEvent(QMouseEvent* e) {
  dispatch("press", [&] {
    if (input_) input_->on_press(mouse_of(e));
  });
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() == Qt::NoButton) return;
  dispatch("motion", [&] {
    if (input_) input_->on_motion(mouse_of(e));
  });
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
  dispatch("release", [&] {
    if (input_) input_->on_release(mouse_of(e));
  });
}

void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  dispatch("double click", [&] {
    if (input_) input_->on_double_click(mouse_of(e));
  });
}

void CanvasWidget::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (delta == 0) return;
  dispatch("wheel", [&] {
    if (input_) input_->on_wheel(e->position().x(), e->position().y(), delta, e->modifiers());
  });
  e->accept();
}

}  // namespace kolvera

namespace kolvera {

std::string redraw_canvas(const Document& doc, const Geometry& geo, const EditorState& st, ViewCaches& caches,
                          CanvasWidget& canvas, FrameOptions options) {
  caches.spare_items = canvas.take_spare_storage();
  auto frame = std::make_shared<Frame>(
      build_frame(doc, geo, st, caches, canvas.canvas_size(), true, canvas.frame_to_reuse(), options));
  std::string info = frame->search_info;
  canvas.set_frame(std::move(frame));
  return info;
}

}  // namespace kolvera
