#pragma once
// Shared looks of the window chrome (toolbar, search row, side panel) and the dialogs: font, flat buttons.
// The chrome keeps these fixed dark colours in both canvas themes.
#include <QFont>
#include <QString>

#include <string_view>

namespace kolvera {

// "Segoe UI" where it exists, else DejaVu Sans, with the emoji and symbol fonts behind it for the glyphs
// in captions (📋 ⬜ ⊕ ⬡ 🔍 📊 ✏ …). Size in points.
QFont chrome_font(double point_size, bool bold = false);
// Width in pixels of n characters of the font, a character counted as the width of "0".
int char_width(const QFont& font, int n);

inline QString qstr(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Style sheet of a flat button: no border, the given colours, an inner margin in pixels, and the
// "active" colours while the pointer is over it or it is pressed (none given: no change). A disabled
// button greys its text.
struct FlatButtonLook {
  std::string_view bg, fg;
  int pad_x = 1, pad_y = 1;
  std::string_view active_bg = {}, active_fg = {};
  bool align_left = false;
};
QString flat_button_style(const FlatButtonLook& look);

// Style sheet of the spin boxes of the program's dialogs: the dark field without a frame, with step buttons
// at its right end that show an up and a down arrow (grey where the value cannot step further).
QString spin_box_style();

}  // namespace kolvera
