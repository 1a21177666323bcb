/*
 * Turns drawing calls into PDF content-stream operators collected in ops_. Setters only change
 * doc_->want; apply_state compares it with doc_->have, the state the stream is already in, and
 * writes the differences just before something is drawn. Path calls gather in path_ until paint or
 * clip checks them against the page, tames coordinates that lie far out, writes them and empties
 * path_. Text is split into runs by runs_of, measured by runs_width and written by draw_runs, with
 * libharu supplying the fonts, glyph widths and font names.
 */
#include "pdf/canvas.h"

#include "pdf/canvas_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "common/base64.h"
#include "common/errors.h"
#include "common/files.h"
#include "library/image_library.h"

namespace kolvera::pdf {

using namespace detail;

namespace {

// Clamped points of a partly visible filled shape end this far outside the page.
constexpr double CLAMP_MARGIN = 1000.0;
// Control-point distance of a quarter circle from cubic Béziers.
constexpr double KAPPA = 0.5522847498307936;

// Liang–Barsky: cuts the segment to the box; false when nothing of it lies inside.
bool clip_segment(double& x1, double& y1, double& x2, double& y2, const Box& b) {
  // The visible part runs from t0 to t1 along the segment. A negative p means the segment enters
  // through that edge and can raise t0, a positive one means it leaves and can lower t1. From
  // (-10,5) to (10,5) in a box from 0 to 20, the left edge gives t = -10 / -20 = 0.5, so the
  // result starts at (0,5).
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - b.x1, b.x2 - x1, y1 - b.y1, b.y2 - y1};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: the segment is either wholly outside it or not limited by it, and the
    // division below must be skipped.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  // The new start waits in temporaries because the end is still computed from the old x1 and y1.
  const double nx1 = x1 + t0 * dx, ny1 = y1 + t0 * dy;
  x2 = x1 + t1 * dx;
  y2 = y1 + t1 * dy;
  x1 = nx1;
  y1 = ny1;
  return true;
}

// A literal string; bytes outside printable ASCII as octal escapes.
void put_string(std::string& out, std::string_view bytes) {
  out.push_back('(');
  for (unsigned char ch : bytes) {
    // Parentheses delimit the string and the backslash starts an escape, so all three must be
    // escaped themselves.
    if (ch == '(' || ch == ')' || ch == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(ch));
    } else if (ch < 0x20 || ch > 0x7E) {
      // Always three octal digits, so a digit that follows in the text cannot be read as part of
      // the escape: 0xFC becomes \374.
      out.push_back('\\');
      out.push_back(static_cast<char>('0' + (ch >> 6)));
      out.push_back(static_cast<char>('0' + ((ch >> 3) & 7)));
      out.push_back(static_cast<char>('0' + (ch & 7)));
    } else {
      out.push_back(static_cast<char>(ch));
    }
  }
  out.push_back(')');
}

}  // namespace

namespace detail {

std::string hex_code(unsigned long code) {
  static const char* const DIGITS = "0123456789ABCDEF";
  std::string s;
  // Four digits, so only the low 16 bits of the code are shown.
  for (int shift = 12; shift >= 0; shift -= 4) s += DIGITS[(code >> shift) & 0xF];
  return "0x" + s;
}

// PDF numbers: fixed notation with at most four decimals, never the locale's decimal sign. Written by
// hand: a page of a large diagram holds millions of them.
// Positions and lengths get two decimals (1/100 point); colours four.
void put_num(std::string& out, double v, int decimals) {
  static constexpr double SCALE[5] = {1, 10, 100, 1000, 10000};
  static constexpr unsigned MOD[5] = {1, 10, 100, 1000, 10000};
  if (!std::isfinite(v)) v = 0;
  // Keeps the scaled value within 64 bits: 1e12 times 10000 is 1e16. A value that is not finite
  // has already become 0, since PDF has no notation for it.
  v = std::clamp(v, -1e12, 1e12);
  // Everything after this is integer work, with the digits written from the back of the buffer.
  // 12.5 with two decimals gives q = 1250, split into 12 and 50; the trailing zero goes and "12.5
  // " comes out. The sign is taken from the rounded value, so -0.001 gives "0" and not "-0".
  long long q = std::llround(v * SCALE[decimals]);
  char buf[32];
  char* end = buf + sizeof buf;
  char* p = end;
  const bool neg = q < 0;
  unsigned long long u = neg ? 0ULL - static_cast<unsigned long long>(q) : static_cast<unsigned long long>(q);
  unsigned frac = static_cast<unsigned>(u % MOD[decimals]);
  u /= MOD[decimals];
  if (frac) {
    int digits = decimals;
    while (frac % 10 == 0) frac /= 10, --digits;
    // Counts digits rather than stopping at zero, which keeps leading zeros of the fraction: 1.05
    // has frac = 5 with two digits and becomes "1.05".
    for (int i = 0; i < digits; ++i) *--p = static_cast<char>('0' + frac % 10), frac /= 10;
    *--p = '.';
  }
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (neg) *--p = '-';
  out.append(p, end);
  out.push_back(' ');
}

void put_nums(std::string& out, std::initializer_list<double> vs, std::string_view op, int decimals) {
  // put_num ends each number with a space, which also separates the last one from the operator.
  for (double v : vs) put_num(out, v, decimals);
  out.append(op);
  out.push_back('\n');
}

}  // namespace detail

PageSize landscape_page(std::string_view format) {
  // Any format other than "A3" gets the 297 by 210 mm page.
  if (format == "A3") return {mm(420), mm(297)};
  return {mm(297), mm(210)};
}

std::string_view path_operator(bool stroke, bool fill, bool nonzero) {
  // The star selects the even-odd rule instead of nonzero winding; "n" ends a path without
  // painting it.
  if (stroke && fill) return nonzero ? "B" : "B*";
  if (fill) return nonzero ? "f" : "f*";
  if (stroke) return "S";
  return "n";
}

void Canvas::save_state() {
  need_page();
  // Pending changes go out before the q, so the state the viewer saves is the one recorded in
  // doc_->have.
  apply_state();
  ops_ += "q\n";
  doc_->stack.emplace_back(doc_->want, doc_->have);
}

void Canvas::restore_state() {
  need_page();
  // A restore without a matching save writes nothing, which keeps q and Q balanced.
  if (doc_->stack.empty()) return;
  ops_ += "Q\n";
  // Q puts the viewer back to the state at the matching q, so both records return together,
  // including tf_name and tf_size. font_ and font_size_ are not part of them and keep their
  // values.
  doc_->want = doc_->stack.back().first;
  doc_->have = doc_->stack.back().second;
  doc_->stack.pop_back();
  // The font belongs to the text object, which never spans a save; keep ours.
}

void Canvas::set_fill(Rgb c) {
  doc_->want.fill = c;
}
void Canvas::set_stroke(Rgb c) {
  doc_->want.stroke = c;
}
void Canvas::set_line_width(double w) {
  doc_->want.line_width = std::clamp(w, 0.0, double(HPDF_MAX_LINEWIDTH));
}

void Canvas::set_dash(const std::vector<double>& pattern) {
  std::vector<double> d;
  bool all_zero = true;
  for (double v : pattern) {
    // Takes at most eight entries; negative or non-finite ones count as 0. An empty list stands
    // for a solid line.
    if (d.size() == 8) break;
    d.push_back(std::isfinite(v) ? std::max(0.0, v) : 0.0);
    all_zero = all_zero && d.back() == 0;
  }
  if (all_zero) d.clear();  // a pattern of zeros would draw nothing at all
  doc_->want.dash = std::move(d);
}

void Canvas::apply_state() {
  // Handing the content over in pieces keeps one warm buffer instead of growing one per page.
  if (ops_.size() >= FLUSH_BYTES) flush_content();
  Doc::State& w = doc_->want;
  Doc::State& h = doc_->have;
  auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
  if (!(w.fill == h.fill)) put_nums(ops_, {unit(w.fill.r), unit(w.fill.g), unit(w.fill.b)}, "rg", 4);
  if (!(w.stroke == h.stroke))
    put_nums(ops_, {unit(w.stroke.r), unit(w.stroke.g), unit(w.stroke.b)}, "RG", 4);
  if (w.line_width != h.line_width) put_nums(ops_, {w.line_width}, "w", 4);
  if (w.dash != h.dash) {
    ops_ += '[';
    for (std::size_t i = 0; i < w.dash.size(); ++i) {
      put_num(ops_, w.dash[i], 4);
      // Removes the space after the last number, so the pattern reads "[3 2] 0 d".
      if (i + 1 == w.dash.size()) ops_.pop_back();
    }
    ops_ += "] 0 d\n";
  }
  // Copies the font fields too, which is why draw_runs has to keep them equal in both records.
  h = w;
}

// ---- paths

void Canvas::move_to(double x, double y) {
  path_.push_back({PathOp::Move, {x, y}});
}
void Canvas::line_to(double x, double y) {
  path_.push_back({PathOp::Line, {x, y}});
}
void Canvas::curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
  path_.push_back({PathOp::Curve, {x1, y1, x2, y2, x3, y3}});
}
void Canvas::close_path() {
  path_.push_back({PathOp::Close, {}});
}
void Canvas::rect_path(double x, double y, double w, double h) {
  path_.push_back({PathOp::Rect, {x, y, w, h}});
}

void Canvas::round_rect_path(double x, double y, double w, double h, double r) {
  // A negative size is turned into the same rectangle with a positive one: x = 10, w = -4 becomes
  // x = 6, w = 4. The radius limit and the corner order below rely on that.
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  // At most half the shorter side, so opposite corners meet but never overlap.
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  if (r <= 0) return rect_path(x, y, w, h);
  const double k = r * KAPPA;
  move_to(x + r, y);
  line_to(x + w - r, y);
  curve_to(x + w - r + k, y, x + w, y + r - k, x + w, y + r);
  line_to(x + w, y + h - r);
  curve_to(x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h);
  line_to(x + r, y + h);
  curve_to(x + r - k, y + h, x, y + h - r + k, x, y + h - r);
  line_to(x, y + r);
  curve_to(x, y + r - k, x + r - k, y, x + r, y);
  close_path();
}

void Canvas::circle_path(double cx, double cy, double r) {
  arc_path(cx, cy, r, 0, 360, true);
  close_path();
}

void Canvas::arc_path(double cx, double cy, double r, double start_deg, double extent_deg, bool move) {
  arc_path(cx, cy, r, r, start_deg, extent_deg, move);
}

void Canvas::arc_path(double cx, double cy, double rx, double ry, double start_deg, double extent_deg,
                      bool move) {
  // Adds nothing at all, not even the move or the connecting line.
  if (extent_deg == 0) return;
  // One Bézier piece per 90 degrees at most: 100 degrees take two, 360 take four. The small
  // subtraction keeps rounding noise from adding a piece to an exact multiple.
  const int n = std::max(1, static_cast<int>(std::ceil(std::abs(extent_deg) / 90.0 - 1e-9)));
  const double step = extent_deg / n * std::numbers::pi / 180.0;
  double a = start_deg * std::numbers::pi / 180.0;
  // Control-point distance as a share of the radius; for a 90-degree step it equals KAPPA. With a
  // negative extent the step and k are both negative, so the same formulas run the arc the other
  // way.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double x0 = cx + rx * std::cos(a), y0 = cy + ry * std::sin(a);
  // Without `move` the arc is joined to the path by a straight line, unless there is no path to
  // join.
  if (move || path_.empty())
    move_to(x0, y0);
  else
    line_to(x0, y0);
  for (int i = 0; i < n; ++i) {
    const double b = a + step;
    const double x3 = cx + rx * std::cos(b), y3 = cy + ry * std::sin(b);
    curve_to(x0 - k * rx * std::sin(a), y0 + k * ry * std::cos(a), x3 + k * rx * std::sin(b),
             y3 - k * ry * std::cos(b), x3, y3);
    a = b;
    x0 = x3;
    y0 = y3;
  }
}

bool Canvas::path_visible(double& x1, double& y1, double& x2, double& y2) const {
  x1 = y1 = INFINITY;
  x2 = y2 = -INFINITY;
  auto add = [&](double x, double y) {
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  };
  for (const PathOp& op : path_) {
    switch (op.kind) {
      case PathOp::Move:
      case PathOp::Line:
        add(op.v[0], op.v[1]);
        break;
      case PathOp::Curve:
        // Control points count as corners of the box. A Bézier curve never leaves the hull of its
        // points, so the box may be too large but never too small.
        add(op.v[0], op.v[1]), add(op.v[2], op.v[3]), add(op.v[4], op.v[5]);
        break;
      case PathOp::Rect:
        // Adding both corners also handles a negative width or height.
        add(op.v[0], op.v[1]), add(op.v[0] + op.v[2], op.v[1] + op.v[3]);
        break;
      case PathOp::Close:
        break;
    }
  }
  // True when no point was added, as for a path of close operators alone; the bounds are still
  // infinite then.
  if (!(x1 <= x2)) return false;
  // A stroke reaches beyond its path, so the page is widened with the line width before the test.
  const double m = CULL_MARGIN + doc_->want.line_width;
  return Box{x1, y1, x2, y2}.intersects({-m, -m, size_.w + m, size_.h + m});
}

void Canvas::emit_path(bool clamp) {
  const double m = CLAMP_MARGIN;
  auto cx = [&](double v) { return clamp ? std::clamp(v, -m, size_.w + m) : v; };
  auto cy = [&](double v) { return clamp ? std::clamp(v, -m, size_.h + m) : v; };
  for (const PathOp& op : path_) {
    switch (op.kind) {
      case PathOp::Move:
        put_nums(ops_, {cx(op.v[0]), cy(op.v[1])}, "m");
        break;
      case PathOp::Line:
        put_nums(ops_, {cx(op.v[0]), cy(op.v[1])}, "l");
        break;
      case PathOp::Curve:
        put_nums(ops_, {cx(op.v[0]), cy(op.v[1]), cx(op.v[2]), cy(op.v[3]), cx(op.v[4]), cy(op.v[5])}, "c");
        break;
      case PathOp::Close:
        ops_ += "h\n";
        break;
      case PathOp::Rect: {
        // Clamps the two corners and derives the size from them, so the far edge stays right: x =
        // -5000 with w = 5100 becomes x = -1000 with w = 1100, and the right edge is still at 100.
        const double x1 = cx(op.v[0]), y1 = cy(op.v[1]);
        const double x2 = cx(op.v[0] + op.v[2]), y2 = cy(op.v[1] + op.v[3]);
        put_nums(ops_, {x1, y1, x2 - x1, y2 - y1}, "re");
        break;
      }
    }
  }
}

// A stroked path that reaches far out: each straight piece is cut to the page so no number is clamped.
void Canvas::emit_clipped_lines() {
  const double m = CULL_MARGIN + doc_->want.line_width;
  const Box page{-m, -m, size_.w + m, size_.h + m};
  double px = 0, py = 0, sx = 0, sy = 0;
  bool pen_at = false;  // whether libharu's current point is (px, py)
  auto segment = [&](double x1, double y1, double x2, double y2) {
    // px and py hold the uncut end of the previous piece. If that piece was cut at the page edge,
    // the next one starts out there and is cut as well, so its start differs from px, py and a new
    // "m" is written. Pieces that meet inside the page continue without one, which keeps their
    // join.
    const bool was_at = pen_at && x1 == px && y1 == py;
    if (clip_segment(x1, y1, x2, y2, page)) {
      if (!(was_at && x1 == px && y1 == py)) put_nums(ops_, {x1, y1}, "m");
      put_nums(ops_, {x2, y2}, "l");
      pen_at = true;
    } else {
      pen_at = false;
    }
  };
  double cx = 0, cy = 0;
  for (const PathOp& op : path_) {
    switch (op.kind) {
      case PathOp::Move:
        cx = sx = op.v[0], cy = sy = op.v[1];
        pen_at = false;
        break;
      case PathOp::Line:
        // px and py change only after the call, because segment compares the new start with the
        // old end.
        segment(cx, cy, op.v[0], op.v[1]), px = op.v[0], py = op.v[1], cx = px, cy = py;
        break;
      case PathOp::Curve:
        // Far-out curves are only card corners and arcs; their chord is close enough.
        segment(cx, cy, op.v[4], op.v[5]), px = op.v[4], py = op.v[5], cx = px, cy = py;
        break;
      case PathOp::Close:
        segment(cx, cy, sx, sy), px = sx, py = sy, cx = sx, cy = sy;
        break;
      case PathOp::Rect: {
        const double x = op.v[0], y = op.v[1], w = op.v[2], h = op.v[3];
        segment(x, y, x + w, y), px = x + w, py = y;
        segment(x + w, y, x + w, y + h), px = x + w, py = y + h;
        segment(x + w, y + h, x, y + h), px = x, py = y + h;
        segment(x, y + h, x, y), px = x, py = y;
        // The four sides end where they began, and a rectangle leaves the current point at that
        // corner.
        cx = sx = x, cy = sy = y;
        break;
      }
    }
  }
}

void Canvas::paint(bool stroke, bool fill) {
  need_page();
  double x1, y1, x2, y2;
  if (path_.empty() || !path_visible(x1, y1, x2, y2)) {
    // A path that is not drawn must still be emptied, or its pieces would join the next shape.
    path_.clear();
    return;
  }
  // Has to come before the path: PDF allows no colour, width or dash operators between building a
  // path and painting it.
  apply_state();
  // Ordinary paths are written unchanged. Of those beyond SAFE_LIMIT, a pure stroke is cut piece
  // by piece, while a filled one has to remain a closed outline, so its points are clamped
  // instead.
  const bool safe = Box{x1, y1, x2, y2}.inside(SAFE_LIMIT);
  if (safe)
    emit_path(false);
  else if (stroke && !fill)
    emit_clipped_lines();
  else
    emit_path(true);
  path_.clear();
  ops_ += path_operator(stroke, fill, true);
  ops_ += '\n';
}

void Canvas::clip() {
  need_page();
  apply_state();
  double x1, y1, x2, y2;
  // With no path the clip region stays as it was.
  if (path_.empty()) {
    path_.clear();
    return;
  }
  const bool visible = path_visible(x1, y1, x2, y2);
  if (!visible) {
    // Nothing of the page remains: clip to an empty rectangle.
    path_.clear();
    rect_path(0, 0, 0, 0);
  }
  // The test of `visible` comes first because the bounds still describe the dropped path, not the
  // empty rectangle.
  emit_path(!visible || !Box{x1, y1, x2, y2}.inside(SAFE_LIMIT));
  path_.clear();
  // "W" narrows the clip region to the path, and "n" ends the path without painting. The region
  // can only be widened again by restore_state, so callers save before clipping.
  ops_ += "W n\n";
}

void Canvas::line(double x1, double y1, double x2, double y2) {
  need_page();
  const double m = CULL_MARGIN + doc_->want.line_width;
  const Box page{-m, -m, size_.w + m, size_.h + m};
  const Box bounds{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  // A coarse test: a diagonal may pass it and still miss the page, which only costs a line nobody
  // sees.
  if (!bounds.intersects(page)) return;
  // Cut only what libharu would clamp, so a dash keeps its phase on ordinary lines.
  if (!bounds.inside(SAFE_LIMIT) && !clip_segment(x1, y1, x2, y2, page)) return;
  apply_state();
  put_nums(ops_, {x1, y1}, "m");
  put_nums(ops_, {x2, y2}, "l");
  ops_ += "S\n";
}

void Canvas::rect(double x, double y, double w, double h, bool fill, bool stroke) {
  rect_path(x, y, w, h);
  paint(stroke, fill);
}

void Canvas::round_rect(double x, double y, double w, double h, double r, bool fill, bool stroke) {
  round_rect_path(x, y, w, h, r);
  paint(stroke, fill);
}

void Canvas::circle(double cx, double cy, double r, bool fill, bool stroke) {
  circle_path(cx, cy, r);
  paint(stroke, fill);
}

// ---- text

void Canvas::set_font(Font f, double size) {
  font_ = f;
  font_size_ = size;
}

void* Canvas::hpdf_font(Face face, Font text_font) {
  static const char* const NAMES[5] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Symbol",
                                       "ZapfDingbats"};
  // Slots 0 to 2 belong to the text fonts, so the values of Font must match the order of NAMES.
  // runs_width uses the same numbering for its width tables.
  const int i = face == Face::Text ? static_cast<int>(text_font) : face == Face::Symbol ? 3 : 4;
  // Each font is fetched on first use and remembered in the document. The two symbol fonts pass no
  // encoding name.
  if (!doc_->fonts[i])
    doc_->fonts[i] = HPDF_GetFont(doc_->pdf, NAMES[i], i < 3 ? "WinAnsiEncoding" : nullptr);
  return doc_->fonts[i];
}

double Canvas::runs_width(const std::vector<GlyphRun>& runs, Font f, double size) {
  double units = 0;
  for (const GlyphRun& r : runs) {
    const int i = r.face == Face::Text ? static_cast<int>(f) : r.face == Face::Symbol ? 3 : 4;
    // The table is filled once per font and document, after which measuring is a sum of lookups. A
    // font that could not be had counts as zero width.
    if (!doc_->widths_known[i]) {
      auto font = static_cast<HPDF_Font>(hpdf_font(r.face, f));
      for (int code = 1; code < 256; ++code) {
        const HPDF_BYTE b = static_cast<HPDF_BYTE>(code);
        doc_->widths[i][code] = font ? HPDF_Font_TextWidth(font, &b, 1).width : 0;
      }
      doc_->widths_known[i] = true;
    }
    for (unsigned char ch : r.bytes) units += doc_->widths[i][ch];
  }
  // Glyph widths are in thousandths of the font size: 500 units at size 12 are 6 points.
  return units * size / 1000.0;
}

const std::vector<GlyphRun>& Canvas::runs_of(std::string_view text) {
  // Most texts are plain printable ASCII: one run of the text font, without composing or tables.
  const bool plain = std::all_of(text.begin(), text.end(), [](char ch) { return ch >= 0x20 && ch <= 0x7E; });
  if (plain) {
    runs_.resize(text.empty() ? 0 : 1);
    if (!text.empty()) {
      runs_[0].face = Face::Text;
      runs_[0].bytes.assign(text);
    }
  } else {
    runs_ = encode_text(text);
  }
  // Refers to the runs_ member, which the next call overwrites, so callers finish with one text
  // before asking for another.
  return runs_;
}

double Canvas::string_width(std::string_view text, Font f, double size) {
  return runs_width(runs_of(text), f, size);
}

void Canvas::draw_runs(double x, double y, const std::vector<GlyphRun>& runs, double width) {
  const double size = font_size_;
  // Written as !(size > 0) so that a NaN size is refused as well.
  if (runs.empty() || !(size > 0) || in_form_) return;
  const double m = CULL_MARGIN;
  if (!Box{x, y - size, x + width, y + size}.intersects({-m, -m, size_.w + m, size_.h + m})) return;
  apply_state();
  ops_ += "BT\n";
  put_nums(ops_, {x, y}, "Td");
  // Tj moves the text position past what it showed, so the runs follow one another from the single
  // Td above.
  for (const GlyphRun& r : runs) {
    auto font = static_cast<HPDF_Font>(hpdf_font(r.face, font_));
    const char* name = font ? HPDF_Page_GetLocalFontName(P(page_), font) : nullptr;
    // A run whose font or font name is unavailable is left out; the others are still written.
    if (!name) continue;
    // The text font is graphics state: it outlives the text object, so repeat it only on a change.
    Doc::State& h = doc_->have;
    if (!h.tf_name || std::strcmp(h.tf_name, name) != 0 || h.tf_size != size) {
      ops_ += '/';
      ops_ += name;
      ops_ += ' ';
      put_nums(ops_, {size}, "Tf", 4);
      // Keeps the pointer returned by libharu, not a copy. Both records need it: with `have`
      // alone, the next apply_state would copy the old font back from `want`, and a later text
      // could skip a Tf it needs.
      h.tf_name = name;
      h.tf_size = size;
      doc_->want.tf_name = name;
      doc_->want.tf_size = size;
    }
    put_string(ops_, r.bytes);
    ops_ += " Tj\n";
  }
  ops_ += "ET\n";
}

void Canvas::draw_string(double x, double y, std::string_view text) {
  need_page();
  // The reference into runs_ stays good through measuring and drawing, since neither calls
  // runs_of.
  const auto& runs = runs_of(text);
  draw_runs(x, y, runs, runs_width(runs, font_, font_size_));
}

void Canvas::draw_right_string(double x_right, double y, std::string_view text) {
  need_page();
  const auto& runs = runs_of(text);
  // Measured once, for the shift to the left and for the page test in draw_runs.
  const double w = runs_width(runs, font_, font_size_);
  draw_runs(x_right - w, y, runs, w);
}

void Canvas::draw_centred_string(double x_centre, double y, std::string_view text) {
  need_page();
  const auto& runs = runs_of(text);
  const double w = runs_width(runs, font_, font_size_);
  // With a width of 30 and a centre at 100, the text starts at 85.
  draw_runs(x_centre - w / 2, y, runs, w);
}

}  // namespace kolvera::pdf
