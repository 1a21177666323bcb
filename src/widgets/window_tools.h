#pragma once
// Window functions every dialog of the program uses.
#include <QWidget>

namespace kolvera {

// Sizes `dlg` to its content within the limits of auto_size_dialog_geometry and centres it on its screen.
void auto_size_dialog(QWidget* dlg, int min_w = 320, int min_h = 200, double max_w_frac = 0.92,
                      double max_h_frac = 0.9);
// For a dialog whose content is built: holds it at its present size, grown where the content needs more,
// so neither the user nor a later change of the content resizes it; with `width_resizable` the user may
// still change the width (never below what the content needs). A dialog that grew is centred again.
void fix_dialog_size(QWidget* dlg, bool width_resizable = false);
// Gives `toplevel` the program icon held by the top-level window of `parent`; does nothing when that
// window has none. Never throws.
void set_icon(QWidget* toplevel, QWidget* parent);
// The program icon's path kept on a top-level window ("" for none).
void set_window_icon_path(QWidget* window, const QString& path);
QString window_icon_path(QWidget* window);

}  // namespace kolvera
