/*
 * Lets the user drag a rectangle over the canvas and writes that part of it as a PNG file. A
 * translucent child widget passes the mouse events on to PngSnapshot, while an application-wide
 * event filter looks for Escape. Releasing the button ends the selection and leads to the file
 * dialog; a chosen name clears the highlights and starts a short timer. When the timer fires, the
 * canvas is grabbed, cropped, encoded in memory and written. selecting_ is true exactly while the
 * filter is installed, but the overlay lives on until the file dialog has been answered.
 */
#include "pdf/ui/png_snapshot.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "common/files.h"
#include "common/texts.h"
#include "common/theme.h"
#include "model/project_names.h"
#include "widgets/chrome_style.h"

namespace kolvera::pdf {

namespace {

// This is a bare pointer, so joining it with another literal needs a std::string around one of the
// two.
constexpr const char* kFailed = "PNG Export fehlgeschlagen:\n";

}  // namespace

// Dims the canvas, shows the hint and the dragged frame, and takes the left and right button.
class SnapshotOverlay : public QWidget {
 public:
  // The overlay is a child of the canvas and covers its whole rect, so a mouse position in the
  // overlay is also a position in the canvas and needs no mapping.
  SnapshotOverlay(QWidget* canvas, PngSnapshot& owner) : QWidget(canvas), owner_(owner) {
    setObjectName("snapshot_overlay");
    // Leaves the background unpainted, so the canvas shows through the translucent fill.
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::CrossCursor);
    setContextMenuPolicy(Qt::PreventContextMenu);  // the right button cancels; no menu after it
    setGeometry(canvas->rect());
    canvas->installEventFilter(this);
  }
  bool show_frame = false;
  // Runs from the pressed point to the current one as dragged, so its corners may be in reverse
  // order.
  QRect frame;

 protected:
  // Keeps the overlay as large as the canvas. It returns false so that the canvas still gets its
  // own resize event.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Black with alpha 64 of 255 darkens the canvas by about a quarter.
    p.fillRect(rect(), QColor(0, 0, 0, 64));
    p.setPen(Qt::white);
    p.setFont(chrome_font(14, true));
    p.drawText(rect(), Qt::AlignCenter,
               qstr("Bereich aufziehen zum Exportieren\n(Rechtsklick oder Esc zum Abbrechen)"));
    if (show_frame) {
      QPen pen(QColor(CHROME.ACCENT), 2);
      pen.setDashPattern({3, 1.5});  // 6 and 3 pixels at width 2
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      // A drag to the left or upwards leaves the corners swapped; normalized() puts them in order
      // for drawing.
      p.drawRect(frame.normalized());
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton)
      owner_.press(e->position().toPoint());
    else if (e->button() == Qt::RightButton)
      owner_.cancel();
    else
      e->ignore();  // the middle button still pans the canvas
  }
  // Asks buttons(), the buttons held down, because button() is NoButton in a move event.
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton)
      owner_.drag(e->position().toPoint());
    else
      e->ignore();
  }
  // The right button's release is accepted without effect: its press was taken here, and the
  // canvas would otherwise get a release without a press.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton)
      owner_.release(e->position().toPoint());
    else if (e->button() != Qt::RightButton)
      e->ignore();
  }
  // Qt reports the second press of a quick pair as a double click instead of a press, so it is
  // treated like one; otherwise a drag begun that way would not start.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton)
      owner_.press(e->position().toPoint());
    else if (e->button() == Qt::RightButton)
      owner_.cancel();
    else
      e->ignore();
  }

 private:
  PngSnapshot& owner_;
};

PngSnapshot::PngSnapshot(QWidget* canvas, SnapshotHooks hooks, SnapshotPorts ports, QObject* parent)
    : QObject(parent), canvas_(canvas), hooks_(std::move(hooks)), ports_(ports) {
  setObjectName("png_snapshot");
  // grab() paints the widget with its children, which include the overlay, so the overlay must be
  // hidden before the capture. The other hooks have no default and are called without a check: the
  // caller must set them.
  if (!hooks_.grab) hooks_.grab = [this] { return canvas_->grab().toImage(); };
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
}

PngSnapshot::~PngSnapshot() {
  if (selecting_) qApp->removeEventFilter(this);
  delete overlay_.data();  // it refers to this object
}

// The pointer is a QPointer and turns null by itself if the canvas is destroyed and takes its
// child with it.
QWidget* PngSnapshot::overlay() const {
  return overlay_.data();
}
bool PngSnapshot::capture_pending() const {
  return timer_->isActive();
}

void PngSnapshot::start() {
  if (!hooks_.has_content()) {
    ports_.boxes.warning("Hinweis", "Keine Elemente zum Exportieren.");
    return;
  }
  ports_.status.show_status(T("status_png_export"));
  // A second start while choosing replaces the first selection.
  remove_overlay();
  overlay_ = new SnapshotOverlay(canvas_, *this);
  overlay_->show();
  overlay_->raise();
  if (!selecting_) qApp->installEventFilter(this);
  selecting_ = true;
  // Until a press arrives in the new selection, drag() and release() do nothing.
  has_start_ = false;
}

bool PngSnapshot::eventFilter(QObject* watched, QEvent* event) {
  if (!selecting_) return false;
  const auto type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
  if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
  // Escape anywhere in the canvas's window cancels, before the window's own Escape action sees it.
  auto* w = qobject_cast<QWidget*>(watched);
  // Events for other windows, such as a dialog, and for objects that are not widgets pass through
  // untouched.
  if (!w || w->window() != canvas_->window()) return false;
  // Qt asks first whether a widget wants the key for itself. Accepting that makes it send an
  // ordinary key press instead of running a shortcut, and that press comes back here and reaches
  // cancel().
  if (type == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  cancel();
  return true;
}

void PngSnapshot::press(QPoint p) {
  if (!selecting_) return;
  start_ = current_ = p;
  has_start_ = true;
  overlay_->show_frame = true;
  overlay_->frame = QRect(start_, current_);
  overlay_->update();
}

void PngSnapshot::drag(QPoint p) {
  if (!selecting_ || !has_start_) return;
  current_ = p;
  overlay_->frame = QRect(start_, current_);
  overlay_->update();
}

// Leaves the overlay alone, so the frame stays visible while the file dialog is open.
void PngSnapshot::end_selection() {
  selecting_ = false;
  qApp->removeEventFilter(this);
}

void PngSnapshot::remove_overlay() {
  // Most calls come from inside one of the overlay's own mouse handlers, and the window goes on
  // delivering that event (a right press is followed by a context-menu event): the overlay is hidden and
  // let go now, and deleted once the event is over.
  if (SnapshotOverlay* o = overlay_.data()) {
    // Cleared at once, so overlay() gives null although the widget still exists until its deferred
    // deletion. Hiding it keeps it out of a grab in the meantime.
    overlay_ = nullptr;
    o->hide();
    o->deleteLater();
  }
}

void PngSnapshot::cancel() {
  if (!selecting_) return;
  end_selection();
  remove_overlay();
  ports_.status.show_status(T("status_png_cancel"));
}

void PngSnapshot::release(QPoint p) {
  if (!selecting_ || !has_start_) return;
  // Comes before the file dialog, which runs its own event loop: press(), drag() and cancel() then
  // find selecting_ false and do nothing.
  end_selection();
  const SnapshotArea area = snapshot_area(start_.x(), start_.y(), p.x(), p.y());
  if (area_too_small(area)) {
    remove_overlay();
    ports_.status.show_status("Bereich zu klein – Export abgebrochen.");
    return;
  }
  save(area);
}

// Asks for the file and prepares the canvas; the picture is taken later by capture(). Exceptions
// are turned into a message here, because Qt does not support them passing through its event
// handling.
void PngSnapshot::save(const SnapshotArea& area) {
  try {
    Result<std::string> dir = hooks_.project_dir();
    if (!dir) {
      remove_overlay();
      ports_.boxes.error("Fehler", kFailed + dir.error());
      return;
    }
    SaveFileRequest req{
        "PNG speichern", {{"PNG", "*.png"}, {"Alle", "*.*"}}, *dir, hooks_.suggested_name(), ".png"};
    std::optional<std::string> chosen = ports_.files.save_file(req);
    if (!chosen || chosen->empty()) {
      remove_overlay();
      ports_.status.show_status(T("status_png_cancel"));
      return;
    }
    const std::string path = with_default_extension(*chosen, ".png");
    // The selection is cleared after a file was chosen, so a cancelled dialog leaves it as it was.
    hooks_.clear_selection();
    remove_overlay();
    hooks_.redraw();
    // repaint() paints immediately, whereas update() would wait for the event loop.
    canvas_->repaint();
    // The timer is reused. Without dropping the old connection, an earlier export's lambda would
    // run again and write to its old path too.
    timer_->disconnect();
    // area and path are captured by copy, since both are gone when the timer fires.
    connect(timer_, &QTimer::timeout, this, [this, area, path] { capture(area, path); });
    timer_->start(CAPTURE_DELAY_MS);
  } catch (const std::exception& e) {
    remove_overlay();
    ports_.boxes.error("Fehler", kFailed + std::string(e.what()));
  }
}

void PngSnapshot::capture(const SnapshotArea& area, const std::string& path) {
  try {
    const QImage shot = hooks_.grab();
    // The highlights were left out for the picture only; the canvas shows the model again.
    hooks_.redraw();
    if (shot.isNull()) {
      ports_.boxes.error("Fehler", std::string(kFailed) + "Der Bildschirm konnte nicht aufgenommen werden.");
      return;
    }
    // The picture has device pixels; the area is in canvas pixels.
    const double scale = shot.devicePixelRatio() > 0 ? shot.devicePixelRatio() : 1.0;
    const SnapshotArea box = device_box(area, 0, 0, scale);
    // Built from origin and size, because the QRect constructor with two corners counts both edges
    // and would be a pixel larger.
    const QRect wanted(box.x0, box.y0, box.width(), box.height());
    // Only the canvas is in the picture: what lies outside it is cut off.
    const QRect inside = wanted.intersected(QRect(QPoint(0, 0), shot.size()));
    // In a shot of 800 by 600 pixels, an area from x 700 with a width of 200 keeps 100 columns,
    // while one that begins at x 800 keeps none and ends here.
    if (inside.isEmpty()) {
      ports_.boxes.error("Fehler", std::string(kFailed) + "Der Bereich liegt außerhalb der Zeichenfläche.");
      return;
    }
    // RGB32 has no transparency, so the saved picture is opaque.
    QImage part = shot.copy(inside).convertToFormat(QImage::Format_RGB32);
    part.setDevicePixelRatio(1.0);
    // Encoding into memory first means that an encoder error is reported before the target file is
    // touched.
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "png");
    if (!writer.write(part)) {
      ports_.boxes.error("Fehler", kFailed + writer.errorString().toStdString());
      return;
    }
    if (Status st =
            write_file_atomic(path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
        !st) {
      ports_.boxes.error("Fehler", kFailed + st.error);
      return;
    }
    ports_.status.show_status("PNG exportiert: " + file_name_of(path));
    ports_.boxes.info("PNG Export", "Gespeichert:\n" + path);
  } catch (const std::exception& e) {
    ports_.boxes.error("Fehler", kFailed + std::string(e.what()));
  }
}

}  // namespace kolvera::pdf
