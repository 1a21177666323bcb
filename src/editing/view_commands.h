#pragma once
// The view commands: zoom about a point, centre, fit and the search jump. They move the view, never the
// model: no undo step, nothing marked modified. Pure functions of the model, its geometry and the view;
// the window applies the result and repaints.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "geometry/coords.h"
#include "geometry/geometry.h"
#include "model/document.h"

namespace kolvera {

inline constexpr double ZOOM_MIN = 0.15;
inline constexpr double ZOOM_MAX = 3.0;
inline constexpr double ZOOM_WHEEL_IN = 1.1, ZOOM_WHEEL_OUT = 0.9;
inline constexpr double ZOOM_BUTTON_IN = 1.2, ZOOM_BUTTON_OUT = 0.83;

// The canvas size the view commands work with: a size reported as 0 counts as 1200 × 700.
struct ViewportSize {
  double w = 0, h = 0;
};
ViewportSize effective_canvas_size(int w, int h);

// Scales by `f` about the canvas point (cx, cy), which keeps showing the same world point; the zoom stays
// within ZOOM_MIN … ZOOM_MAX.
ViewState zoom_at(const ViewState& v, double cx, double cy, double f);
// The toolbar's zoom text: the whole-number part of zoom × 100 followed by "%".
std::string zoom_percent_text(double zoom);

// The smallest world box holding every device card and every note's top-left corner; none without
// devices and notes.
struct ContentBox {
  double min_x, min_y, max_x, max_y;
};
std::optional<ContentBox> content_box(const Document& doc, const Geometry& geo);

// Pans so that the content box is centred at the current zoom; none when there is nothing to centre.
std::optional<ViewState> center_view(const Document& doc, const Geometry& geo, const ViewState& v, int cw,
                                     int ch);
// Zoom and pan so that the content box fills the canvas less a 60-pixel margin on each side.
std::optional<ViewState> fit_view(const Document& doc, const Geometry& geo, int cw, int ch);

// The next device matching the search text, in model order, centred at the current zoom.
struct SearchJump {
  std::int64_t node_id = 0;
  ViewState view;
  std::int64_t next_idx = 0;  // the search index after the jump
  std::string label;          // "k/n Treffer"
};
std::optional<SearchJump> search_jump(const Document& doc, const Geometry& geo, const ViewState& v,
                                      std::string_view search_text, std::int64_t search_idx, int cw, int ch);

}  // namespace kolvera
