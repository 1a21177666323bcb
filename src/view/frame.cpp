#include "view/frame.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "common/numbers.h"
#include "common/text.h"
#include "view/cable_painter.h"
#include "view/card_painter.h"
#include "view/object_painters.h"

namespace kolvera {

namespace {

using namespace fixed_colors;

void draw_overlays(PaintContext& c) {
  const EditorState& st = c.st;
  for (std::int64_t id : st.multi_selected) {
    const auto card = c.geo.card(id);
    if (!card) continue;
    c.out.add(RectItem{{c.cx(card->x) - 3, c.cy(card->y) - 3},
                       {c.cx(card->x + card->w) + 3, c.cy(card->y + card->h) + 3},
                       Color::none(),
                       Stroke{OVERLAY, 2, Dash{4, 3}}});
  }
  if (st.sel_rect_start && st.mouse_pos)
    c.out.add(RectItem{{st.sel_rect_start->x, st.sel_rect_start->y},
                       {st.mouse_pos->x, st.mouse_pos->y},
                       Color::none(),
                       Stroke{OVERLAY, 1, Dash{5, 3}}});
  if (st.zone_mode && st.zone_drag_start && st.mouse_pos)
    c.out.add(RectItem{{st.zone_drag_start->x, st.zone_drag_start->y},
                       {st.mouse_pos->x, st.mouse_pos->y},
                       Color::none(),
                       Stroke{ZONE_PREVIEW, 2, Dash{6, 3}}});
  if (st.connect_mode && st.connect_src) {
    const auto card = c.geo.card(*st.connect_src);
    if (!card) return;  // the first pick was removed meanwhile
    const Color sel = Color::parse_or(SEL_COLOR, OVERLAY);
    const Pt start{c.cx(card->x + card->w / 2.0), c.cy(card->y + card->h / 2.0)};
    const Pt end = st.mouse_pos ? Pt{st.mouse_pos->x, st.mouse_pos->y} : start;
    std::vector<Pt> pts{start};
    for (const auto& w : st.connect_waypoints) pts.push_back({c.cx(w.x.value()), c.cy(w.y.value())});
    pts.push_back(end);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
      c.out.add(LineItem{pts[i], pts[i + 1], Stroke{sel, 2, Dash{6, 4}}});
    const double r = std::max(4.0, 4 * c.z());
    for (std::size_t i = 1; i + 1 < pts.size(); ++i)
      c.out.add(OvalItem{{pts[i].x - r, pts[i].y - r}, {pts[i].x + r, pts[i].y + r}, sel, Stroke{WHITE, 1}});
  }
}

}  // namespace

std::string search_filter(std::string_view text) {
  return to_lower(trim(text));
}

bool node_matches(const Node& node, std::string_view flt) {
  for (const std::string* f : {&node.name, &node.haus, &node.raum, &node.ip})
    if (to_lower(*f).find(flt) != std::string::npos) return true;
  return false;
}

std::string search_hit_text(std::size_t matches, bool searching) {
  return searching ? std::to_string(matches) + " Treffer" : std::string();
}

void draw_grid(PaintContext& c, int w_px, int h_px) {
  c.out.background = c.pal.BG;
  const double w = w_px > 0 ? w_px : 1440, h = h_px > 0 ? h_px : 900;
  const double step = GRID * c.z();
  if (step < 8) return;
  const Stroke stroke{c.pal.GRID, 1};
  for (double x = floor_mod(c.view.pan_x, step); x < w; x += step)
    c.out.add(LineItem{{x, 0}, {x, h}, stroke});
  for (double y = floor_mod(c.view.pan_y, step); y < h; y += step)
    c.out.add(LineItem{{0, y}, {w, y}, stroke});
}

namespace {

// Cards that a later card (drawn on top, opaque) hides completely: it has the same top-left corner and
// at least the same size, so also its rounded corners cover theirs. Leaving them out keeps a redraw's
// cost that of the cards one can see, however many are stacked on one spot.
std::vector<char> covered_cards(const Document& doc, const std::vector<CardBox>& boxes, const EditorState& st) {
  std::vector<char> hidden(boxes.size(), 0);
  struct Corner {
    double x, y;
    bool operator==(const Corner&) const = default;
  };
  struct CornerHash {
    std::size_t operator()(const Corner& k) const {
      return std::hash<double>{}(k.x) * 31 + std::hash<double>{}(k.y);
    }
  };
  std::unordered_map<Corner, std::pair<int, int>, CornerHash> top;  // the largest card above, per corner
  for (std::size_t i = boxes.size(); i-- > 0;) {
    const CardBox& b = boxes[i];
    auto [it, fresh] = top.try_emplace(Corner{b.x, b.y}, b.w, b.h);
    if (fresh) continue;
    auto& [w, h] = it->second;
    // The selected card's wider border reaches beyond its box: it stays drawn.
    const bool selected = st.selected_node && *st.selected_node == doc.nodes.at_index(i).id;
    if (w >= b.w && h >= b.h && !selected) hidden[i] = 1;
    else if (b.w >= w && b.h >= h) w = b.w, h = b.h;
  }
  return hidden;
}

}  // namespace

Frame build_frame(const Document& doc, const Geometry& geo, const EditorState& st, ViewCaches& caches,
                  CanvasSize size, bool cull) {
  Frame frame;
  // The automatic cable ends are brought up to date before anything is drawn.
  geo.port_cache();
  caches.texts.next_frame();

  const double w = size.w > 0 ? size.w : 1440, h = size.h > 0 ? size.h : 900;
  PaintContext c{doc, geo, st, st.view, Palette::of(st.theme), caches, frame.canvas, Box{0, 0, w, h}, cull};
  frame.canvas.reserve(doc.nodes.size() * 8 + doc.connections.size() * 4 + 256);
  draw_grid(c, size.w, size.h);

  const std::string flt = search_filter(st.filter_text);
  std::vector<char> dimmed;
  std::size_t matched = doc.nodes.size();
  if (!flt.empty()) {
    dimmed.assign(doc.nodes.size(), 0);
    matched = 0;
    std::size_t i = 0;
    for (const auto& n : doc.nodes) {
      if (node_matches(n, flt))
        ++matched;
      else
        dimmed[i] = 1;
      ++i;
    }
  }
  frame.search_info = search_hit_text(matched, !flt.empty());

  for (const auto& z : doc.zones) draw_zone(c, z);
  for (const auto& tb : doc.textboxes) draw_textbox(c, tb);
  for (const auto& img : doc.canvas_images) draw_canvas_image(c, img);
  // Cables and cards that cannot reach the visible area are left out before any route is asked for.
  if (cull) caches.cull.update(doc, geo, st.view.zoom);
  for (std::size_t i = 0; i < doc.connections.size(); ++i) {
    if (!cull) {
      draw_connection(c, doc.connections.at_index(i), i, dimmed);
    } else if (caches.cull.cable_may_show(i, c) &&
               (st.selected_conn == doc.connections.at_index(i).id || caches.cull.route_may_show(i, c))) {
      draw_connection(c, doc.connections.at_index(i), i, dimmed, caches.cull.cable_src(i),
                      caches.cull.cable_dst(i));
    }
  }
  const auto& boxes = geo.cards().boxes;
  const std::vector<char> hidden = cull ? covered_cards(doc, boxes, st) : std::vector<char>();
  for (std::size_t i = 0; i < doc.nodes.size(); ++i)
    if (!cull || (!hidden[i] && caches.cull.card_may_show(i, boxes[i], c)))
      draw_node(c, doc.nodes.at_index(i), boxes[i], !dimmed.empty() && dimmed[i]);
  draw_overlays(c);

  frame.minimap = build_minimap(doc, geo, st, caches, size.w, size.h);
  return frame;
}

}  // namespace kolvera
