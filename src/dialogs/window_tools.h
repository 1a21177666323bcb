#pragma once
// Window functions every dialog of the program uses.
#include <QWidget>

namespace kolvera {

// Sizes `dlg` to its content within the limits of auto_size_dialog_geometry and centres it on its screen.
void auto_size_dialog(QWidget* dlg, int min_w = 320, int min_h = 200, double max_w_frac = 0.92,
                      double max_h_frac = 0.9);
// Gives `toplevel` the program icon held by the top-level window of `parent`; does nothing when that
// window has none. Never throws.
void set_icon(QWidget* toplevel, QWidget* parent);
// The program icon's path kept on a top-level window ("" for none).
void set_window_icon_path(QWidget* window, const QString& path);
QString window_icon_path(QWidget* window);

}  // namespace kolvera
