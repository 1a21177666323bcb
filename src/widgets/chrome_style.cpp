/*
 * Makes the font and the Qt style sheets of the chrome and the dialogs. The style functions only
 * fill numbered places in a text and return it; it takes effect when the caller sets it on a
 * widget.
 */
#include "widgets/chrome_style.h"

#include <QFontMetrics>
#include <QStringList>

#include "common/theme.h"
#include "view/text_layout.h"

namespace kolvera {

QFont chrome_font(double point_size, bool bold) {
  QFont f;
  // Qt tries the families in order, so the fallback list supplies the glyphs "Segoe UI" lacks and
  // stands in for it where it is not installed.
  f.setFamilies(QStringList{"Segoe UI"} + glyph_fallback_families());
  f.setPointSizeF(point_size);
  f.setBold(bold);
  return f;
}

// The advance of "0" is already whole pixels before it is multiplied: 7 pixels and n = 10 give 70.
int char_width(const QFont& font, int n) {
  return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * n;
}

QString flat_button_style(const FlatButtonLook& look) {
  // Each further arg() fills the lowest number left, so the order of the calls matters: vertical
  // padding comes first, as in CSS, and pad_y 3 with pad_x 8 gives "padding: 3px 8px".
  QString s = QString("QPushButton { background: %1; color: %2; border: none; padding: %3px %4px; %5}")
                  .arg(qstr(look.bg), qstr(look.fg))
                  .arg(look.pad_y)
                  .arg(look.pad_x)
                  .arg(look.align_left ? "text-align: left; " : "");
  // Without an active background the whole rule is left out, so an active_fg given alone has no
  // effect.
  if (!look.active_bg.empty()) {
    s += QString(" QPushButton:hover, QPushButton:pressed { background: %1; color: %2; }")
             .arg(qstr(look.active_bg), qstr(look.active_fg.empty() ? look.fg : look.active_fg));
  }
  // Among equally specific rules the later one wins, so this one stays last to keep the text grey
  // even where the hover rule matches too.
  s += " QPushButton:disabled { color: #a3a3a3; }";
  return s;
}

// The right padding equals the 16 pixel width of the step buttons, so the number does not run
// under them; change both together. Side borders of 4 + 4 and a base of 5 make each arrow 8 wide
// and 5 high. The pressed rule follows the hover rule because both match during a click.
QString spin_box_style() {
  // A frameless field leaves Qt without step buttons it can draw, so they are drawn here. The arrows are
  // CSS triangles: the sides are given as white with no alpha rather than as "transparent", which would
  // make Qt draw the base of the triangle as a plain bar.
  return QString(
             "QAbstractSpinBox { background: %1; color: white; border: none; padding-right: 16px; }"
             " QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {"
             " subcontrol-origin: border; width: 16px; background: %2; border: none; }"
             " QAbstractSpinBox::up-button { subcontrol-position: top right; }"
             " QAbstractSpinBox::down-button { subcontrol-position: bottom right; }"
             " QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background: #6b7280; "
             "}"
             " QAbstractSpinBox::up-button:pressed, QAbstractSpinBox::down-button:pressed { background: %3; }"
             " QAbstractSpinBox::up-arrow, QAbstractSpinBox::down-arrow {"
             " width: 0px; height: 0px; border-style: solid; border-color: rgba(255, 255, 255, 0); }"
             " QAbstractSpinBox::up-arrow { border-width: 0px 4px 5px 4px; border-bottom-color: white; }"
             " QAbstractSpinBox::down-arrow { border-width: 5px 4px 0px 4px; border-top-color: white; }"
             " QAbstractSpinBox::up-arrow:off, QAbstractSpinBox::up-arrow:disabled {"
             " border-bottom-color: #6b7280; }"
             " QAbstractSpinBox::down-arrow:off, QAbstractSpinBox::down-arrow:disabled {"
             " border-top-color: #6b7280; }")
      .arg(CHROME.FIELD)
      .arg(CHROME.DIM)
      .arg(CHROME.ACTION);
}

}  // namespace kolvera
