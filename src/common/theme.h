#pragma once
// The two colour sets of the drawing canvas, the program-wide colours taken from the dark set, and the
// window chrome's palette. Only the canvas follows the theme; the chrome keeps its colours in both themes.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kolvera {

// One colour set: every colour "#rrggbb" in lower case. The members are named after the set's keys.
struct ThemeColors {
  std::string BG;         // canvas background; fill of notes and zones without a colour of their own
  std::string GRID;       // grid lines
  std::string NODE_FILL;  // device card without a background colour; unselected devices on the overview
  std::string NODE_BORD;  // border of an unselected device card without a border colour
  std::string TEXT;       // device name on the card
  std::string MUTED;      // building and room lines on the card
  std::string SEL;        // selected card border, selected cable and its handles, selected note frame
  std::string SEP;        // separator lines inside a card
  std::string NODE_SEP;   // line above the device notes on the card
  std::string NOTE;       // device notes on the card
  std::string IP;         // IP address line on the card
  std::string PATCH_TXT;  // patch-panel rows on the card
  std::string BADGE_TXT;  // text on the direction badges of the patch-panel rows

  bool operator==(const ThemeColors&) const = default;
};

// Inline, so that they are initialised before any variable defined after this header in a file.
inline const ThemeColors DARK_THEME{
    .BG = "#111827",
    .GRID = "#1a2236",
    .NODE_FILL = "#1e3a5f",
    .NODE_BORD = "#4fa3f7",
    .TEXT = "#e2e8f0",
    .MUTED = "#6b7280",
    .SEL = "#facc15",
    .SEP = "#2d4a6a",
    .NODE_SEP = "#1e3352",
    .NOTE = "#6ee7b7",
    .IP = "#7dd3fc",
    .PATCH_TXT = "#c0d0e8",
    .BADGE_TXT = "#111827",
};
inline const ThemeColors LIGHT_THEME{
    .BG = "#f1f5f9",
    .GRID = "#dde3ee",
    .NODE_FILL = "#eff6ff",
    .NODE_BORD = "#2563eb",
    .TEXT = "#1e293b",
    .MUTED = "#64748b",
    .SEL = "#d97706",
    .SEP = "#93c5fd",
    .NODE_SEP = "#bfdbfe",
    .NOTE = "#0f766e",
    .IP = "#0284c7",
    .PATCH_TXT = "#1e3a5f",
    .BADGE_TXT = "#f8fafc",
};

// Taken from the dark set and kept in the light theme too: the window chrome, the connect-mode rubber
// line and the dark PDF design read these, never the window's current set.
inline const std::string BG_COLOR = DARK_THEME.BG;
inline const std::string NODE_FILL = DARK_THEME.NODE_FILL;
inline const std::string NODE_BORDER = DARK_THEME.NODE_BORD;
inline const std::string SEL_COLOR = DARK_THEME.SEL;
inline const std::string MUTED = DARK_THEME.MUTED;

// The window chrome's own colours ("#rrggbb"), the same in both canvas themes.
struct ChromeColors {
  const char* PANEL;    // menu bar, menus, toolbar rows, dialog and window backgrounds
  const char* FIELD;    // text fields, combo and spin boxes, plain buttons, a hovered menu entry, rules
  const char* ACCENT;   // headings, time stamps, the search row's and the side panel's buttons
  const char* ACTION;   // the buttons that act (save, edit, import), a chosen tab, a pressed step button
  const char* CONFIRM;  // the buttons that add, a tool that is on
  const char* DANGER;   // the buttons that delete
  const char* HINT;     // secondary texts: captions, "none" entries, legends
  const char* DIM;      // faint hints, step buttons, a hovered toolbar button
};
inline constexpr ChromeColors CHROME{.PANEL = "#1f2937",
                                     .FIELD = "#374151",
                                     .ACCENT = "#4fa3f7",
                                     .ACTION = "#1d4ed8",
                                     .CONFIRM = "#065f46",
                                     .DANGER = "#7f1d1d",
                                     .HINT = "#9ca3af",
                                     .DIM = "#4b5563"};

// The set's (key, colour) pairs in key order: BG, GRID, NODE_FILL, … BADGE_TXT.
std::vector<std::pair<std::string_view, std::string>> theme_entries(const ThemeColors& theme);

}  // namespace kolvera
