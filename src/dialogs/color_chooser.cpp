/*
 * Opens Qt's colour dialog, starting on white when the initial text is no valid colour.
 */
#include "dialogs/color_chooser.h"

#include <QColorDialog>

#include "common/qt_text.h"

namespace kolvera {

std::optional<std::string> QtColorChooser::choose(const std::string& initial, const std::string& title) {
  QColor start(qstr(initial));
  if (!start.isValid()) start = Qt::white;
  const QColor c = QColorDialog::getColor(start, parent_, qstr(title));
  // getColor reports a cancelled dialog as an invalid colour.
  if (!c.isValid()) return std::nullopt;
  return c.name(QColor::HexRgb).toStdString();
}

}  // namespace kolvera
