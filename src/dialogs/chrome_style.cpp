/*
 * Supplies the font, a width measure and the button style sheet that give widgets their common
 * look.
 */
#include "dialogs/chrome_style.h"

#include <QFontMetrics>
#include <QStringList>

#include "view/text_layout.h"

namespace kolvera {

QFont chrome_font(double point_size, bool bold) {
  QFont f;
  // Qt tries the families in order, so the fallbacks serve the glyphs that "Segoe UI" lacks.
  f.setFamilies(QStringList{"Segoe UI"} + glyph_fallback_families());
  f.setPointSizeF(point_size);
  f.setBold(bold);
  return f;
}

int char_width(const QFont& font, int n) {
  return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * n;
}

QString flat_button_style(const FlatButtonLook& look) {
  // The first arg call fills %1 and %2 together; each later call takes the lowest number left, so
  // pad_y must come before pad_x.
  QString s = QString("QPushButton { background: %1; color: %2; border: none; padding: %3px %4px; %5}")
                  .arg(qstr(look.bg), qstr(look.fg))
                  .arg(look.pad_y)
                  .arg(look.pad_x)
                  .arg(look.align_left ? "text-align: left; " : "");
  // Without an active background there is no hover rule at all; an empty active_fg keeps the
  // normal text colour.
  if (!look.active_bg.empty()) {
    s += QString(" QPushButton:hover, QPushButton:pressed { background: %1; color: %2; }")
             .arg(qstr(look.active_bg), qstr(look.active_fg.empty() ? look.fg : look.active_fg));
  }
  s += " QPushButton:disabled { color: #a3a3a3; }";
  return s;
}

}  // namespace kolvera
