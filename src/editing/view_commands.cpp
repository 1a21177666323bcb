/*
 * Works out where the view should stand, as plain arithmetic on the current view, the content's
 * bounds and the canvas size. Centring and fitting both take the box from content_box and hand it
 * to centred; they differ in the zoom, which one passes through and the other derives from the
 * box. The search jump solves the same equation for a single card. Results come back by value and
 * an empty optional means the view should stay as it is.
 */
#include "editing/view_commands.h"

#include <algorithm>
#include <vector>

#include "common/numbers.h"
#include "view/frame.h"

namespace kolvera {

// Each axis is replaced on its own: 0 × 500 gives 1200 × 500.
ViewportSize effective_canvas_size(int w, int h) {
  return {w == 0 ? 1200.0 : static_cast<double>(w), h == 0 ? 700.0 : static_cast<double>(h)};
}

ViewState zoom_at(const ViewState& v, double cx, double cy, double f) {
  const double wx_ = wx(v, cx);
  const double wy_ = wy(v, cy);
  ViewState out = v;
  out.zoom = std::max(ZOOM_MIN, std::min(ZOOM_MAX, v.zoom * f));
  // The pan solves cx = wx * zoom + pan with the clamped zoom, so nothing drifts once a limit is
  // reached. From zoom 1 and pan 0, doubling about cx = 100 gives 100 - 100 * 2 = -100.
  out.pan_x = cx - wx_ * out.zoom;
  out.pan_y = cy - wy_ * out.zoom;
  return out;
}

// Cut, not rounded: 0.999 reads "99%".
std::string zoom_percent_text(double zoom) {
  return format_int(trunc_to_int(zoom * 100)) + "%";
}

std::optional<ContentBox> content_box(const Document& doc, const Geometry& geo) {
  if (doc.nodes.empty() && doc.textboxes.empty()) return std::nullopt;
  bool any = false;
  ContentBox b{0, 0, 0, 0};
  auto add = [&](double x0, double y0, double x1, double y1) {
    // The first box replaces the zeros; merging with them would pull the world origin into the
    // result, so a lone device at (500, 500) would no longer be centred.
    if (!any) {
      b = {x0, y0, x1, y1};
      any = true;
      return;
    }
    b.min_x = std::min(b.min_x, x0);
    b.min_y = std::min(b.min_y, y0);
    b.max_x = std::max(b.max_x, x1);
    b.max_y = std::max(b.max_y, y1);
  };
  for (const Node& n : doc.nodes) {
    const auto c = geo.card(n.id);
    const double w = c ? c->w : 0.0, h = c ? c->h : 0.0;
    add(n.x.value(), n.y.value(), n.x.value() + w, n.y.value() + h);
  }
  for (const TextBox& t : doc.textboxes) add(t.x.value(), t.y.value(), t.x.value(), t.y.value());
  return b;
}

static ViewState centred(const ContentBox& b, double zoom, ViewportSize s) {
  ViewState v;
  v.zoom = zoom;
  // For a box from 100 to 300 at zoom 2 on a 1200 wide canvas: 600 - 200 * 2 = 200, and the box's
  // middle then shows at 200 * 2 + 200 = 600.
  v.pan_x = s.w / 2 - (b.min_x + b.max_x) / 2 * zoom;
  v.pan_y = s.h / 2 - (b.min_y + b.max_y) / 2 * zoom;
  return v;
}

std::optional<ViewState> center_view(const Document& doc, const Geometry& geo, const ViewState& v, int cw,
                                     int ch) {
  const auto b = content_box(doc, geo);
  if (!b) return std::nullopt;
  return centred(*b, v.zoom, effective_canvas_size(cw, ch));
}

std::optional<ViewState> fit_view(const Document& doc, const Geometry& geo, int cw, int ch) {
  const auto b = content_box(doc, geo);
  if (!b) return std::nullopt;
  const ViewportSize s = effective_canvas_size(cw, ch);
  // A lone note has a box of size 0; the floor of 1 keeps the divisions below finite.
  const double bw = std::max(b->max_x - b->min_x, 1.0);
  const double bh = std::max(b->max_y - b->min_y, 1.0);
  // The tighter axis decides: a 2160 × 580 box on 1200 × 700 gives min(0.5, 1) = 0.5. A canvas
  // under 120 pixels makes a quotient negative, which ZOOM_MIN then lifts.
  const double zoom = std::max(ZOOM_MIN, std::min(ZOOM_MAX, std::min((s.w - 120) / bw, (s.h - 120) / bh)));
  return centred(*b, zoom, s);
}

std::optional<SearchJump> search_jump(const Document& doc, const Geometry& geo, const ViewState& v,
                                      std::string_view search_text, std::int64_t search_idx, int cw, int ch) {
  const std::string flt = search_filter(search_text);
  if (flt.empty()) return std::nullopt;
  std::vector<const Node*> hits;
  for (const Node& n : doc.nodes)
    if (node_matches(n, flt)) hits.push_back(&n);
  if (hits.empty()) return std::nullopt;
  const auto n = static_cast<std::int64_t>(hits.size());
  // The index wraps here, not when it is handed back: with 3 hits the last jump returns next_idx
  // 3, which becomes 0 on the next call. This also keeps an old index valid after the number of
  // hits has changed.
  const std::int64_t i = floor_mod(search_idx, n);
  const Node& node = *hits[static_cast<std::size_t>(i)];
  const auto card = geo.card(node.id);
  const double w = card ? card->w : 0.0, h = card ? card->h : 0.0;
  const ViewportSize s = effective_canvas_size(cw, ch);
  SearchJump j;
  j.node_id = node.id;
  j.view = v;
  j.view.pan_x = s.w / 2 - (node.x.value() + w / 2) * v.zoom;
  j.view.pan_y = s.h / 2 - (node.y.value() + h / 2) * v.zoom;
  j.next_idx = i + 1;
  j.label = format_int(i + 1) + "/" + format_int(n) + " Treffer";
  return j;
}

}  // namespace kolvera
