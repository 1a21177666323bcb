#pragma once
// The fixed dark look of the help and update windows, whatever the canvas theme.
#include <QString>

#include "common/theme.h"
#include "widgets/chrome_style.h"

class QLabel;
class QPushButton;
class QWidget;

namespace kolvera::help_ui {

inline constexpr const char* BG = CHROME.PANEL;
inline constexpr const char* TEXT_AREA_BG = "#111827";
inline constexpr const char* RULE = "#2d4a6a";
inline constexpr const char* HEADING = CHROME.ACCENT;

// A plain-text label in `fg` on `bg` (the window background unless given).
QLabel* label(QWidget* parent, const QString& text, const char* fg, int points, bool bold = false,
              const char* bg = BG);
// A flat button with a hand cursor that is never a default button.
QPushButton* flat_button(QWidget* parent, const QString& text, const char* fg, const char* bg, int points,
                         bool bold, int pad_x, int pad_y);
// A rule 1 pixel high.
QWidget* rule(QWidget* parent, const char* colour);
// Background of a top-level window and its plain children.
void paint_background(QWidget* w, const char* colour = BG);

}  // namespace kolvera::help_ui
