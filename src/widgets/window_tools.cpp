/*
 * Applies the pure geometry functions to real widgets: a dialog is measured, its place computed
 * from the size of its screen, and the screen's origin added so that it lands on the right
 * monitor. The icon path travels as a dynamic property of a top-level window, from which set_icon
 * reads it for other windows.
 */
#include "widgets/window_tools.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLayout>
#include <QScreen>
#include <QVariant>

#include "widgets/window_geometry.h"

namespace kolvera {

// Setter and getter must share this key; a window without the property reads as an empty path.
static constexpr const char* kIconPathProperty = "kolvera_icon_path";

namespace {

QRect screen_of(QWidget* w) {
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
}

}  // namespace

void auto_size_dialog(QWidget* dlg, int min_w, int min_h, double max_w_frac, double max_h_frac) {
  // Style sheet and font must be applied before measuring, or the size hints would be those of the
  // unstyled dialog.
  dlg->ensurePolished();
  dlg->adjustSize();
  const QSize req = dlg->sizeHint().expandedTo(dlg->minimumSizeHint());
  const QRect avail = screen_of(dlg);
  const WindowGeometry g = auto_size_dialog_geometry(req.width(), req.height(), avail.width(), avail.height(),
                                                     min_w, min_h, max_w_frac, max_h_frac);
  dlg->resize(g.w, g.h);
  dlg->move(avail.x() + g.x, avail.y() + g.y);
}

void fix_dialog_size(QWidget* dlg, bool width_resizable) {
  // Noted before the layout is activated, since that may itself enlarge the dialog; growth would
  // then go unseen and the dialog would not be centred again.
  const QSize before = dlg->size();
  dlg->ensurePolished();
  if (dlg->layout()) dlg->layout()->activate();
  const QSize need = dlg->minimumSizeHint().expandedTo(dlg->minimumSize());
  const QSize size = before.expandedTo(need);
  const bool grew = size != before;
  if (width_resizable) {
    // The lower limit is what the content needs, not the present width: a dialog 400 wide that
    // needs 360 can be narrowed to 360.
    dlg->setMinimumWidth(need.width());
    dlg->setFixedHeight(size.height());
    dlg->resize(size);
  } else {
    dlg->setFixedSize(size);
  }
  if (!grew) return;
  const QRect avail = screen_of(dlg);
  const WindowGeometry g = centred_geometry(size.width(), size.height(), avail.width(), avail.height());
  dlg->move(avail.x() + g.x, avail.y() + g.y);
}

void set_window_icon_path(QWidget* window, const QString& path) {
  window->setProperty(kIconPathProperty, path);
}

QString window_icon_path(QWidget* window) {
  if (!window) return {};
  return window->property(kIconPathProperty).toString();
}

void set_icon(QWidget* toplevel, QWidget* parent) {
  if (!toplevel || !parent) return;
  const QString path = window_icon_path(parent->window());
  // A path that names no existing file leaves the present icon in place.
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  toplevel->setWindowIcon(QIcon(path));
}

}  // namespace kolvera
