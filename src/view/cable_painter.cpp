/*
 * Turns one cable into draw items appended to c.out: the line, then for a selected cable its
 * waypoint handles, then caption and comment, and last the end handles. draw_connection looks up
 * both devices and the cable's route, maps the route to canvas pixels, and feeds every later step
 * from those points. In curved mode the points also go through smooth_points, while handles and
 * caption still sit on the unsmoothed ones. The caption's extent is estimated first, so
 * cable_caption builds the string only for text that may show. Nothing is kept between calls;
 * state comes in through the PaintContext.
 */
#include "view/cable_painter.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"

namespace kolvera {

namespace {

using namespace fixed_colors;

// The value is cut to a whole number before the bound applies: at_least(5, 8 * 0.5) cuts to 4 and
// gives 5, at_least(5, 8 * 1.2) gives 9.
int at_least(int m, double v) {
  return std::max(m, static_cast<int>(v));
}

// Cubic Bézier from control[0..3], `steps` points, the first control point left out.
void bezier(const Pt ctl[4], int steps, std::vector<Pt>& out) {
  // Starting at 1 lets pieces be chained, since the previous piece already added the shared point.
  // At i == steps, u is 0 and the point is ctl[3].
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps, t2 = t * t, t3 = t2 * t;
    const double u = 1.0 - t, u2 = u * u, u3 = u2 * u;
    out.push_back({ctl[0].x * u3 + 3.0 * (ctl[1].x * t * u2 + ctl[2].x * t2 * u) + ctl[3].x * t3,
                   ctl[0].y * u3 + 3.0 * (ctl[1].y * t * u2 + ctl[2].y * t2 * u) + ctl[3].y * t3});
  }
}

// The weights are not normalised; a pair has to add up to 1 for the result to lie on the line
// through a and b.
Pt mix(Pt a, double fa, Pt b, double fb) {
  return {fa * a.x + fb * b.x, fa * a.y + fb * b.y};
}

}  // namespace

// A part added here also has to be counted in draw_connection's caption_chars, and in its line
// breaks if it can hold any; otherwise a long caption may be dropped while part of it is still in
// view.
std::string cable_caption(const Connection& conn) {
  const CableType& ct = cable_style(conn.cable_type);
  std::string text(ct.label);
  if (!conn.stecker_a.empty() || !conn.stecker_b.empty()) {
    const std::string sa = conn.stecker_a.empty() ? "?" : conn.stecker_a;
    const std::string sb = conn.stecker_b.empty() ? "?" : conn.stecker_b;
    text += "  ";
    text += sa == sb ? sa : sa + "↔" + sb;
  }
  if (!conn.kabel_bezeichnung.empty()) text += "  " + conn.kabel_bezeichnung;
  if (!conn.meter.empty()) text += "  " + conn.meter + "m";
  return text;
}

std::vector<Pt> smooth_points(const std::vector<Pt>& p, int steps) {
  const std::size_t n = p.size();
  // With steps below 1 bezier would add nothing and the line would lose its corners, so the input
  // comes back instead.
  if (n < 3 || steps < 1) return p;
  std::vector<Pt> out;
  // An upper bound: four points at 20 steps give 41 points when open and 61 when closed, and 81
  // are reserved.
  out.reserve(n * static_cast<std::size_t>(steps) + 1);
  const bool closed = p.front() == p.back();
  Pt ctl[4];
  if (closed) {
    // p[n - 1] repeats p[0], so p[n - 2] is the neighbour before the start. This extra piece
    // rounds the corner at p[0], and the loop's last piece ends at the same middle where it began.
    ctl[0] = mix(p[n - 2], 0.5, p[0], 0.5);
    ctl[1] = mix(p[n - 2], 0.167, p[0], 0.833);
    ctl[2] = mix(p[0], 0.833, p[1], 0.167);
    ctl[3] = mix(p[0], 0.5, p[1], 0.5);
    out.push_back(ctl[0]);
    bezier(ctl, steps, out);
  } else {
    out.push_back(p[0]);
  }
  // One piece per inner point b, from the middle of a-b to the middle of b-d; an open line's first
  // and last pieces reach its end points instead.
  for (std::size_t i = 2; i < n; ++i) {
    const Pt a = p[i - 2], b = p[i - 1], d = p[i];
    if (i == 2 && !closed) {
      ctl[0] = a;
      ctl[1] = mix(a, 0.333, b, 0.667);
    } else {
      ctl[0] = mix(a, 0.5, b, 0.5);
      // A quadratic piece with control point b, written as a cubic: its inner control points lie
      // two thirds of the way to b. From the middle of a-b that is 1/6 a + 5/6 b, from an end
      // point 1/3 a + 2/3 b.
      ctl[1] = mix(a, 0.167, b, 0.833);
    }
    if (i == n - 1 && !closed) {
      ctl[2] = mix(b, 0.667, d, 0.333);
      ctl[3] = d;
    } else {
      ctl[2] = mix(b, 0.833, d, 0.167);
      ctl[3] = mix(b, 0.5, d, 0.5);
    }
    // Coinciding neighbours give a straight piece to the last control point.
    if (a == b || b == d) {
      out.push_back(ctl[3]);
      continue;
    }
    bezier(ctl, steps, out);
  }
  return out;
}

void draw_connection(PaintContext& c, const Connection& conn, std::size_t index,
                     const std::vector<char>& dimmed, std::size_t si, std::size_t di) {
  if (si == NO_INDEX) si = record_index(c.doc.nodes, conn.src_id);
  if (di == NO_INDEX) di = record_index(c.doc.nodes, conn.dst_id);
  if (si == NO_INDEX || di == NO_INDEX) return;
  // A cable with just one dimmed end is still drawn in full. With both ends dimmed even a selected
  // cable gets no line, text or handles.
  if (!dimmed.empty() && dimmed[si] && dimmed[di]) return;

  const double z = c.z();
  const CableType& ct = cable_style(conn.cable_type);
  const bool sel = c.st.selected_conn && *c.st.selected_conn == conn.id;
  const bool highlighted =
      (c.st.selected_node && (*c.st.selected_node == conn.src_id || *c.st.selected_node == conn.dst_id)) ||
      c.st.multi_selected.count(conn.src_id) || c.st.multi_selected.count(conn.dst_id);
  const Color colour = sel ? c.pal.SEL : Color::parse_or(ct.color, ORANGE);
  // Selection wins over highlighting: a type width of 2 at zoom 1 gives 3 when selected, 4 when
  // highlighted by a selected device, and 2 otherwise. Highlighting leaves the colour alone.
  const double width = sel ? (ct.width + 1) * z : highlighted ? (ct.width + 2) * z : ct.width * z;
  const int fs = at_least(5, 8 * z);
  const double offset = (fs + 4) * z;
  const int fs_cmt = at_least(5, 7 * z);

  const Route* route = c.geo.route_at(index);
  // From here on n is at least 1, which front(), back() and n - 1 below rely on.
  if (!route || route->empty()) return;
  std::vector<Pt> cpts;
  cpts.reserve(route->size());
  for (const auto& p : *route) cpts.push_back({c.cx(p.x), c.cy(p.y)});
  const std::size_t n = cpts.size();

  // Segments, curves and texts that miss the visible area are left out; each segment starts its dash
  // pattern afresh, so the rest look the same.
  const double reach = width + 2;
  const auto box_visible = [&](double x1, double y1, double x2, double y2) {
    return !c.cull || PixelBox{std::min(x1, x2) - reach, std::min(y1, y2) - reach, std::max(x1, x2) + reach,
                               std::max(y1, y2) + reach}
                          .intersects(c.visible);
  };
  const Stroke stroke{colour, width, Dash::from(ct.dash), Cap::Butt};
  if (c.st.curved_routing && n >= 3) {
    std::vector<Pt> path = smooth_points(cpts, 20);
    PixelBox b{path[0].x, path[0].y, path[0].x, path[0].y};
    for (const auto& q : path)
      b = {std::min(b.x1, q.x), std::min(b.y1, q.y), std::max(b.x2, q.x), std::max(b.y2, q.y)};
    // The curve is one item, so its whole bounding box is tested. path can be moved away, but cpts
    // has to stay intact for the handles and the caption.
    if (box_visible(b.x1, b.y1, b.x2, b.y2)) c.out.add(PolylineItem{cpts, stroke, 20, std::move(path)});
  } else {
    for (std::size_t i = 0; i + 1 < n; ++i)
      if (box_visible(cpts[i].x, cpts[i].y, cpts[i + 1].x, cpts[i + 1].y))
        c.out.add(LineItem{cpts[i], cpts[i + 1], stroke});
  }

  const std::string id = std::to_string(conn.id);
  const auto circle = [](Pt p, double r) { return std::pair{Pt{p.x - r, p.y - r}, Pt{p.x + r, p.y + r}}; };
  if (sel) {
    const double hr = std::max(5.0, 5 * z);
    // Handles are added without a visibility test. The number in a "wp_" tag is the position in
    // conn.waypoints, while in "wpm_" it is the route segment, so the two do not correspond.
    for (std::size_t k = 0; k < conn.waypoints.size(); ++k) {
      const Pt p{c.cx(conn.waypoints[k].x.value()), c.cy(conn.waypoints[k].y.value())};
      const auto [p1, p2] = circle(p, hr);
      c.out.add(OvalItem{p1, p2, c.pal.SEL, Stroke{WHITE, 1.5}}, "wp_" + id + "_" + std::to_string(k));
    }
    const double mr = std::max(4.0, 3.5 * z);
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const Pt m{(cpts[i].x + cpts[i + 1].x) / 2, (cpts[i].y + cpts[i + 1].y) / 2};
      const auto [p1, p2] = circle(m, mr);
      c.out.add(OvalItem{p1, p2, WHITE, Stroke{c.pal.SEL, 1.5}}, "wpm_" + id + "_" + std::to_string(i));
    }
  }

  // Four points give segment 1, the middle of three; five points also give 1, the earlier of the
  // two middle ones. A single point serves as both a and b.
  const std::size_t mid_i = n >= 2 ? n / 2 - 1 : 0;
  const Pt a = cpts[mid_i], b = cpts[std::min(mid_i + 1, n - 1)];
  const double lx = (a.x + b.x) / 2, ly = (a.y + b.y) / 2;
  const bool is_horizontal = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
  const Pt label = is_horizontal ? Pt{lx, ly + offset} : Pt{lx + offset, ly};
  const auto breaks = [](std::initializer_list<const std::string*> parts) {
    std::size_t count = 0;
    for (const std::string* p : parts)
      count += static_cast<std::size_t>(std::count(p->begin(), p->end(), '\n'));
    return count;
  };
  // Characters are at most 1.5 em wide and lines 1.5 em high.
  const auto text_may_show = [&](Pt at, std::size_t chars, std::size_t line_breaks, int size) {
    if (!c.cull) return true;
    const double px = font_pixel_size(size);
    // Ten characters at 10 px give (10 + 2) * 10 * 0.75 + 4 = 94 px to each side of the centre.
    const double half = static_cast<double>(chars + 2) * px * 0.75 + 4;
    const double tall = static_cast<double>(line_breaks + 1) * px * 0.75 + px + 4;
    return PixelBox{at.x - half, at.y - tall, at.x + half, at.y + tall}.intersects(c.visible);
  };
  // The 10 covers what cable_caption adds around the parts: three double blanks, the arrow, one
  // "?" and the "m" come to 9.
  const std::size_t caption_chars = width_chars(ct.label) + width_chars(conn.stecker_a) +
                                    width_chars(conn.stecker_b) + width_chars(conn.kabel_bezeichnung) +
                                    width_chars(conn.meter) + 10;
  if (text_may_show(label, caption_chars,
                    breaks({&conn.stecker_a, &conn.stecker_b, &conn.kabel_bezeichnung, &conn.meter}), fs))
    c.text(label, cable_caption(conn), {fs, true, false}, Anchor::Center, colour);
  const Pt comment_at{label.x, label.y + (fs + 3) * z};
  if (!conn.comment.empty() &&
      text_may_show(comment_at, width_chars(conn.comment) + 2, breaks({&conn.comment}), fs_cmt))
    c.text(comment_at, "💬 " + conn.comment, {fs_cmt, false, true}, Anchor::Center, ORANGE);

  if (sel) {
    const double pr = at_least(7, 8 * z);
    const int mark_fs = at_least(5, 6 * z);
    const auto end_handle = [&](Pt p, bool pinned, std::string tag) {
      const auto [p1, p2] = circle(p, pr);
      c.out.add(OvalItem{p1, p2, pinned ? c.pal.SEL : HANDLE_GREY, Stroke{WHITE, 2}}, std::move(tag));
      c.text(p, "⊕", {mark_fs, false, false}, Anchor::Center, WHITE);
    };
    // The route's first point is taken as the source end and its last as the destination; a handle
    // is filled with the selection colour when that end has a port set.
    end_handle(cpts.front(), conn.src_port.has_value(), "sport_" + id);
    end_handle(cpts.back(), conn.dst_port.has_value(), "dport_" + id);
  }
}

}  // namespace kolvera
