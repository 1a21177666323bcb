/*
 * Asks for a colour with Qt's modal dialog and returns it as "#rrggbb" text.
 */
#include "dialogs/qt_color_chooser.h"

#include <QColorDialog>

namespace kolvera {

std::optional<std::string> QtColorChooser::choose(const std::string& initial, const std::string& title) {
  // Text that is no colour, such as an empty string, starts the dialog at white.
  const QColor start(QString::fromStdString(initial));
  const QColor c =
      QColorDialog::getColor(start.isValid() ? start : QColor(Qt::white), parent_,
                             QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
  // Qt reports a cancel as an invalid colour.
  if (!c.isValid()) return std::nullopt;
  return c.name(QColor::HexRgb).toStdString();
}

}  // namespace kolvera
