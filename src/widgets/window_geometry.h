#pragma once
// Sizes and places of the main window and of dialogs, as pure functions of the screen size (pixels).

namespace kolvera {

struct WindowGeometry {
  int w, h, x, y;
  bool operator==(const WindowGeometry&) const = default;
};

inline constexpr int MAIN_MIN_W = 1200;
inline constexpr int MAIN_MIN_H = 640;

// 96 % × 92 % of the screen, at least 1280 × 640, centred (never at a negative offset).
WindowGeometry main_window_geometry(int screen_w, int screen_h);

// Where a window of w × h pixels stands centred on a screen of sw × sh (never at a negative offset).
WindowGeometry centred_geometry(int w, int h, int screen_w, int screen_h);

// A dialog sized to its requested size plus 24, at least min and at most the screen fractions (the screen
// limit wins over the minimum), centred.
WindowGeometry auto_size_dialog_geometry(int requested_w, int requested_h, int screen_w, int screen_h,
                                         int min_w = 320, int min_h = 200, double max_w_frac = 0.92,
                                         double max_h_frac = 0.9);

}  // namespace kolvera
