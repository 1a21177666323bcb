/*
 * Draws the diagram page and the list pages, then saves them as one file. single_page_fit works
 * out how world units map to the page, and cables, notes, pictures and cards all place themselves
 * through that one fit. If draw_diagram_page reports devices, the list pages follow; there a
 * shared ListState carries the current height from the device list into the cable list. Fonts,
 * colours and dashes are canvas state, so each drawing step sets what it needs before it measures
 * or draws.
 */
#include "pdf/single_page.h"

#include <algorithm>
#include <string_view>

#include "common/text.h"
#include "common/texts.h"
#include "geometry/constants.h"
#include "pdf/design.h"
#include "pdf/device_card.h"

namespace kolvera::pdf {

namespace {

constexpr double PAD = 20;  // world units around the extent
constexpr Rgb IP_BLUE{0.12, 0.6, 0.87};
constexpr Rgb LIST_HEADER_DARK{0.42, 0.62, 0.85}, LIST_HEADER_LIGHT{0.2, 0.35, 0.6};
constexpr Rgb BAND_DARK{0.12, 0.17, 0.26}, BAND_LIGHT{0.92, 0.95, 0.99};
constexpr Rgb LIST_TEXT_DARK{0.87, 0.9, 0.95}, LIST_TEXT_LIGHT{0.08, 0.1, 0.15};
// No Helvetica glyph is wider than this (in em); texts shorter than their column by this bound skip
// measuring.
constexpr double WIDEST_GLYPH_EM = 1.1;

// Has to come straight after begin_page, since it paints over the whole page.
void page_background(Canvas& c, bool dark) {
  c.set_fill(pick(dark, PAGE_BG_DARK, PAGE_BG_LIGHT));
  c.rect(0, 0, c.page_size().w, c.page_size().h, true, false);
}

// The longest start of `text` that fits into max_w points in the current font, so a column never runs
// into the next one.
std::string fit_width(Canvas& c, const std::string& text, double max_w) {
  const std::size_t n = cp_length(text);
  // Twenty code points at 7 points need at most 20 × 7 × 1.1 = 154 points, so a wider column takes
  // them unmeasured. The caller must have set the font the text is drawn in, because both checks
  // use it.
  if (static_cast<double>(n) * c.font_size() * WIDEST_GLYPH_EM <= max_w) return text;
  if (c.string_width(text) <= max_w) return text;
  std::size_t lo = 0, hi = n;  // lo fits, hi does not
  // Halves the range until lo and hi are neighbours. With ten code points of which six fit, it
  // tries 5 (fits), 7 (too wide) and 6 (fits), and returns six. If not even one fits, lo stays 0
  // and the result is empty.
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (c.string_width(cp_left(text, mid)) <= max_w)
      lo = mid;
    else
      hi = mid;
  }
  return cp_left(text, lo);
}

void customer_block(Canvas& c, const Project& p, double margin, bool dark) {
  const std::pair<const std::string*, const char*> fields[] = {
      {&p.firma, "Firma"},  {&p.ersteller, "Ersteller"}, {&p.kunde, "Kunde"},
      {&p.ansprechp, "AP"}, {&p.adresse, "Adresse"},     {&p.telefon, "Tel."},
      {&p.email, "E-Mail"}, {&p.revision, "Rev."},       {&p.info, "Info"}};
  const PageSize page = c.page_size();
  // A value may take the right half of the text area, never run over the title or off the page.
  const double max_value_w = (page.w - 2 * margin) / 2;
  double ky = page.h - margin - mm(5);
  for (const auto& [value, label] : fields) {
    // Empty fields take no line, so the filled ones close up under each other.
    if (value->empty()) continue;
    c.set_font(Font::Helvetica, 7);
    c.set_fill(pick(dark, {0.87, 0.91, 0.97}, {0.08, 0.12, 0.22}));
    const std::string v = fit_width(c, one_run(*value), max_value_w);
    c.draw_right_string(page.w - margin, ky, v);
    // Measured while the value's font is still set; the bold label font would give another width
    // and misplace the label, which ends 4 points left of the value.
    const double val_w = c.string_width(v);
    c.set_font(Font::HelveticaBold, 7);
    c.set_fill(pick(dark, {0.31, 0.64, 0.97}, {0.2, 0.35, 0.65}));
    c.draw_right_string(page.w - margin - val_w - 4, ky, std::string(label) + ":");
    ky -= 9;
  }
}

void legend_box(Canvas& c, double margin, bool dark) {
  const double leg_fs = 5.5, leg_line = mm(2.5), leg_lw = mm(6), leg_dot_r = mm(1), pad_i = mm(1.5);
  const double total_w = mm(32);
  const double n_cable = static_cast<double>(CABLE_TYPES.size());
  const double n_status = static_cast<double>(std::size(Node::STATUS_COLORS));
  // The 2.5 extra lines are the two headings and the half-line gap between the blocks, so this sum
  // must match the steps of cy below. Eight entries give 3 + 10.5 × 2.5 = 29.25 mm.
  const double total_h = 2 * pad_i + (n_cable + n_status + 2.5) * leg_line;
  // Sits in the lower right corner. With its padding the box reaches 33.5 mm left of the margin,
  // inside the 42 mm that single_page_fit keeps free for it.
  const double leg_box_x = c.page_size().w - margin - total_w, leg_box_y = margin;
  c.set_fill(pick(dark, {0.1, 0.14, 0.2}, {0.95, 0.97, 1.0}));
  c.round_rect(leg_box_x - pad_i, leg_box_y, total_w + 2 * pad_i, total_h, mm(1.5), true, false);
  c.set_stroke(pick(dark, {0.22, 0.36, 0.55}, {0.65, 0.75, 0.9}));
  c.set_line_width(0.4);
  c.round_rect(leg_box_x - pad_i, leg_box_y, total_w + 2 * pad_i, total_h, mm(1.5), false, true);
  double cy = leg_box_y + total_h - pad_i - 0.8 * leg_fs;
  const Rgb heading = pick(dark, {0.55, 0.63, 0.75}, {0.25, 0.33, 0.48});
  c.set_font(Font::HelveticaBold, leg_fs);
  c.set_fill(heading);
  c.draw_string(leg_box_x, cy, "Kabeltypen:");
  cy -= leg_line;
  for (const CableType& t : CABLE_TYPES) {
    const Rgb col = hex_rgb(t.color);
    c.set_stroke(col);
    c.set_line_width(1.2);
    c.set_dash(std::vector<double>(t.dash.begin(), t.dash.end()));
    c.line(leg_box_x, cy + 0.35 * leg_line, leg_box_x + leg_lw, cy + 0.35 * leg_line);
    c.set_solid();
    c.set_font(Font::Helvetica, leg_fs);
    c.set_fill(col);
    c.draw_string(leg_box_x + leg_lw + mm(1.5), cy, std::string(t.label) + " – " + std::string(t.name));
    cy -= leg_line;
  }
  // This gap is the half line counted in total_h.
  cy -= 0.5 * leg_line;
  c.set_font(Font::HelveticaBold, leg_fs);
  c.set_fill(heading);
  c.draw_string(leg_box_x, cy, "Status:");
  cy -= leg_line;
  for (const StatusColor& s : Node::STATUS_COLORS) {
    const Rgb col = hex_rgb(s.color);
    c.set_fill(col);
    c.circle(leg_box_x + leg_dot_r, cy + 0.35 * leg_line, leg_dot_r, true, false);
    c.set_font(Font::Helvetica, leg_fs);
    // A status without a German word here is printed as its key.
    const std::string_view word = s.status == "aktiv"     ? "Aktiv"
                                  : s.status == "inaktiv" ? "Inaktiv"
                                  : s.status == "geplant" ? "Geplant"
                                                          : s.status;
    c.draw_string(leg_box_x + leg_lw + mm(1.5), cy, word);
    cy -= leg_line;
  }
}

}  // namespace

std::string single_page_cable_caption(const Connection& conn) {
  const CableType& props = cable_style(conn.cable_type);
  std::vector<std::string> parts{std::string(props.label)};
  // With one connector known the other shows as "?", for example "LC↔?"; with neither, the part is
  // left out. The ends are compared after one_run, so two that become equal through it print once.
  if (!conn.stecker_a.empty() || !conn.stecker_b.empty()) {
    const std::string sa = conn.stecker_a.empty() ? "?" : one_run(conn.stecker_a);
    const std::string sb = conn.stecker_b.empty() ? "?" : one_run(conn.stecker_b);
    parts.push_back(sa == sb ? sa : sa + "↔" + sb);
  }
  if (!conn.kabel_bezeichnung.empty()) parts.push_back(one_run(conn.kabel_bezeichnung));
  if (!conn.meter.empty()) parts.push_back(one_run(conn.meter) + "m");
  if (!conn.info.empty()) parts.push_back("(" + one_run(conn.info) + ")");
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += "  ";
    out += parts[i];
  }
  return out;
}

namespace {

void cables(Canvas& c, const Document& doc, const Geometry& geo, const SinglePageFit& fit) {
  const auto& conns = doc.connections;
  for (std::size_t i = 0; i < conns.size(); ++i) {
    const Connection& conn = conns[i];
    // Routes are looked up by the connection's index, so the geometry must belong to this same
    // document.
    const Route* route = geo.route_at(i);
    if (!route || route->size() < 2) continue;  // a device is missing
    const CableType& props = cable_style(conn.cable_type);
    const Rgb col = hex_rgb(props.color);
    c.set_stroke(col);
    // The line width does not follow fit.scale, so cables keep their thickness in points however
    // far the diagram is shrunk.
    c.set_line_width(props.width * 0.9);
    c.set_dash(std::vector<double>(props.dash.begin(), props.dash.end()));
    const std::size_t n = route->size();
    for (std::size_t k = 0; k + 1 < n; ++k)
      c.line(fit.tx((*route)[k].x), fit.ty((*route)[k].y), fit.tx((*route)[k + 1].x),
             fit.ty((*route)[k + 1].y));
    c.set_solid();
    // Picks the middle segment for the caption: two points give segment 0, four or five give
    // segment 1. The check for at least two points above keeps this unsigned subtraction from
    // wrapping around.
    const std::size_t mid_i = n / 2 - 1;
    const double sax = fit.tx((*route)[mid_i].x), say = fit.ty((*route)[mid_i].y);
    const double sbx = fit.tx((*route)[mid_i + 1].x), sby = fit.ty((*route)[mid_i + 1].y);
    const double mx = (sax + sbx) / 2, my = (say + sby) / 2;
    const bool is_horiz = std::abs(sbx - sax) >= std::abs(sby - say);
    // The caption scales with the diagram: at scale 1.5 the font is 9 points and the offset 16.2.
    // It goes centred below a mostly horizontal segment and to the right of a mostly vertical one,
    // so the line does not run through it.
    const double lbl_fs = 6 * fit.scale, lbl_offset = 1.8 * lbl_fs;
    c.set_font(Font::HelveticaBold, lbl_fs);
    c.set_fill(col);
    const std::string caption = single_page_cable_caption(conn);
    if (is_horiz)
      c.draw_centred_string(mx, my - lbl_offset, caption);
    else
      c.draw_string(mx + 2 * fit.scale, my - 0.5 * lbl_fs, caption);
  }
}

void notes(Canvas& c, const Document& doc, const SinglePageFit& fit) {
  for (const TextBox& tb : doc.textboxes) {
    const double tbx = fit.tx(tb.x), tby_top = fit.ty(tb.y);
    std::vector<std::string> lines = split_lines(tb.text);
    // A note without text still gets one line, so its box keeps a height: 17.6 points at scale 1.
    if (lines.empty()) lines.emplace_back();
    const double fs_tb = 6 * fit.scale, pad_tb = 4 * fit.scale;
    std::size_t longest = 0;
    for (const auto& l : lines) longest = std::max(longest, cp_length(l));
    // The width is estimated at 0.62 em per code point instead of measured. At scale 1, twenty
    // code points give 20 × 6 × 0.62 + 8 = 82.4 points; short notes are widened to 40 world units.
    const double bw_tb = std::max(40 * fit.scale, static_cast<double>(longest) * fs_tb * 0.62 + 2 * pad_tb);
    const double bh_tb = static_cast<double>(lines.size()) * fs_tb * 1.6 + 2 * pad_tb;
    const double tby_bot = tby_top - bh_tb;
    const Rgb text_col = hex_rgb(tb.color);
    // An unset and an empty background both mean border only.
    const bool filled = tb.bg_color && !tb.bg_color->empty();
    if (filled) c.set_fill(hex_rgb(*tb.bg_color));
    c.set_stroke(text_col);
    c.set_line_width(0.7);
    c.set_dash({4, 3});
    c.rect(tbx, tby_bot, bw_tb, bh_tb, filled, true);
    c.set_solid();
    c.set_fill(text_col);
    c.set_font(Font::HelveticaOblique, fs_tb);
    // Each baseline lies 0.7 of a line height below the top of its line, which leaves room for the
    // letters above it.
    for (std::size_t i = 0; i < lines.size(); ++i)
      c.draw_string(tbx + pad_tb, tby_top - pad_tb - fs_tb * 1.6 * (static_cast<double>(i) + 0.7), lines[i]);
  }
}

void pictures(Canvas& c, const Document& doc, const SinglePageFit& fit) {
  // Without PIL_OK the page has neither pictures nor their borders.
  if (!PIL_OK) return;
  for (const CanvasImage& ci : doc.canvas_images) {
    const double ci_x = fit.tx(ci.x), ci_w = ci.width * fit.scale, ci_h = ci.height * fit.scale;
    // A picture's world y is its top edge while the canvas wants the lower one, and page y grows
    // upwards, so the height is subtracted.
    const double ci_y = fit.ty(ci.y) - ci_h;
    // A picture that could not be drawn gets no border either.
    if (!c.draw_image_b64(ci.data_b64, ci_x, ci_y, ci_w, ci_h)) continue;
    if (ci.border_color && !ci.border_color->empty()) {
      c.set_stroke(hex_rgb(*ci.border_color));
      c.set_line_width(std::max(0.5, 1.5 * fit.scale));
      c.rect(ci_x, ci_y, ci_w, ci_h, false, true);
    }
  }
}

void cards(Canvas& c, const Document& doc, const Geometry& geo, const SinglePageFit& fit, bool dark) {
  const auto& nodes = doc.nodes;
  // boxes[i] is the card size of nodes[i] and is read without a check, so the geometry must be
  // computed for the current devices.
  const auto& boxes = geo.cards().boxes;
  CardStyle style;
  style.dark_mode = dark;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    draw_device_card(c, nodes[i], boxes[i], fit.tx(nodes[i].x), fit.ty(nodes[i].y), fit.scale, style);
}

// A row whose reference line lies exactly on the foot line still fits; the tolerance keeps six-millimetre
// steps that land on it from falling just below through rounding.
bool below_list_foot(double cy, double margin) {
  // On a 297 mm high page the first device row is at 251 mm, so row 37 lands at 251 - 36 × 6 = 35
  // mm, exactly on the foot.
  return cy < margin + mm(10) - 1e-6;
}

// The writing position shared by both lists. cy is the reference line of the next row in page
// points; texts, dots and bands are placed relative to it.
struct ListState {
  double cy = 0;
  double row_h = mm(6);
};

// Continues a list without repeating the column headings. cy restarts 10 mm under the top margin,
// higher than on the first list page because no title is needed.
void new_list_page(Canvas& c, const SinglePageFit& fit, bool dark, ListState& st) {
  c.begin_page(fit.page);
  page_background(c, dark);
  st.cy = fit.page.h - fit.margin - mm(10);
}

void row_band(Canvas& c, const SinglePageFit& fit, bool dark, const ListState& st) {
  c.set_fill(pick(dark, BAND_DARK, BAND_LIGHT));
  // The band runs from 3.6 mm below the reference line to 1.8 mm above it, which leaves 0.6 mm
  // between neighbouring rows. It has to be drawn before the row's texts, or it would cover them.
  c.rect(fit.margin, st.cy - 0.6 * st.row_h, fit.page.w - 2 * fit.margin, 0.9 * st.row_h, true, false);
}

void device_list(Canvas& c, const Document& doc, const SinglePageFit& fit, bool dark, ListState& st) {
  const double M = fit.margin, W = fit.page.w, H = fit.page.h;
  c.begin_page(fit.page);
  page_background(c, dark);
  c.set_font(Font::HelveticaBold, 16);
  c.set_fill(HEADING_BLUE);
  c.draw_string(M, H - M - mm(5), "Inhaltsverzeichnis – Geräteliste");
  c.set_stroke(HEADING_BLUE);
  c.set_line_width(0.8);
  c.line(M, H - M - mm(9), W - M, H - M - mm(9));
  // Each text column is as wide as the distance to the next start, less the 1 mm gap, so moving a
  // start changes the width of the column before it.
  const double cols_x[5] = {M, M + mm(55), M + mm(95), M + mm(130), M + mm(175)};
  const char* const cols_lbl[5] = {"Gerät / Name", "Haus", "Raum", "IP-Adresse", "Status"};
  st.cy = H - M - mm(16);
  c.set_font(Font::HelveticaBold, 8);
  c.set_fill(pick(dark, LIST_HEADER_DARK, LIST_HEADER_LIGHT));
  for (int i = 0; i < 5; ++i) c.draw_string(cols_x[i], st.cy, cols_lbl[i]);
  st.cy -= mm(5);
  c.set_stroke(HEADING_BLUE);
  c.set_line_width(0.4);
  c.line(M, st.cy + mm(2), W - M, st.cy + mm(2));
  const double gap = mm(1);
  // Counts across page breaks, so the banding goes on instead of restarting on each page.
  std::size_t zebra = 0;
  for (const Node* n : device_list_order(doc)) {
    // Checked before anything of the row is drawn, so a row is never split between two pages.
    if (below_list_foot(st.cy, M)) new_list_page(c, fit, dark, st);
    if (zebra % 2 == 0) row_band(c, fit, dark, st);
    ++zebra;
    // Green is the fallback for any status other than the two named here.
    const Rgb dot = n->status == "inaktiv"   ? Rgb{0.94, 0.27, 0.27}
                    : n->status == "geplant" ? Rgb{0.96, 0.62, 0.07}
                                             : Rgb{0.13, 0.77, 0.37};
    c.set_fill(dot);
    c.circle(M + mm(177), st.cy - 0.1 * st.row_h, mm(1.5), true, false);
    const double base = st.cy - 0.2 * st.row_h;
    c.set_fill(pick(dark, LIST_TEXT_DARK, LIST_TEXT_LIGHT));
    c.set_font(Font::HelveticaBold, 7.5);
    // Two limits apply: first 38 code points, then the 54 mm the column offers.
    c.draw_string(cols_x[0], base, fit_width(c, cp_left(one_run(n->name), 38), cols_x[1] - cols_x[0] - gap));
    c.set_font(Font::Helvetica, 7);
    c.set_fill(pick(dark, {0.45, 0.55, 0.68}, {0.35, 0.42, 0.52}));
    c.draw_string(cols_x[1], base, fit_width(c, cp_left(one_run(n->haus), 18), cols_x[2] - cols_x[1] - gap));
    c.draw_string(cols_x[2], base, fit_width(c, cp_left(one_run(n->raum), 18), cols_x[3] - cols_x[2] - gap));
    c.set_fill(IP_BLUE);
    c.draw_string(cols_x[3], base, fit_width(c, cp_left(one_run(n->ip), 20), cols_x[4] - cols_x[3] - gap));
    if (!n->kategorie.empty()) {
      c.set_font(Font::Helvetica, 6);
      c.set_fill(pick(dark, {0.35, 0.42, 0.52}, {0.5, 0.55, 0.65}));
      // The category goes under the name in the same row, 2.1 mm below the name's baseline and
      // still inside the band.
      c.draw_string(M, st.cy - 0.55 * st.row_h,
                    fit_width(c, "[" + one_run(n->kategorie) + "]", cols_x[1] - cols_x[0] - gap));
    }
    st.cy -= st.row_h;
  }
}

void cable_list(Canvas& c, const Document& doc, const SinglePageFit& fit, bool dark, ListState& st) {
  const double M = fit.margin, W = fit.page.w;
  // Starts right below the last device row on the same page, so device_list must have run first
  // with this ListState.
  st.cy -= mm(4);
  c.set_font(Font::HelveticaBold, 12);
  c.set_fill(HEADING_BLUE);
  c.draw_string(M, st.cy, one_run(T("stats_conns")));
  c.set_stroke(HEADING_BLUE);
  c.set_line_width(0.4);
  c.line(M, st.cy - mm(2), W - M, st.cy - mm(2));
  st.cy -= mm(7);
  // The sixth entry is the right margin and not a column; it gives the last column an end to
  // measure against.
  const double xs[6] = {M, M + mm(60), M + mm(120), M + mm(152), M + mm(185), W - M};
  const char* const lbl[5] = {"Von", "Nach", "Kabeltyp", "Länge", "Bezeichnung"};
  c.set_font(Font::HelveticaBold, 8);
  c.set_fill(pick(dark, LIST_HEADER_DARK, LIST_HEADER_LIGHT));
  for (int i = 0; i < 5; ++i) c.draw_string(xs[i], st.cy, lbl[i]);
  st.cy -= mm(5);
  c.set_line_width(0.4);
  c.set_stroke(HEADING_BLUE);
  c.line(M, st.cy + mm(2), W - M, st.cy + mm(2));
  const double gap = mm(1);
  // Captures st by reference and so follows the current row. The font must be set before the call,
  // because fit_width measures with it.
  auto cell = [&](int col, const std::string& text) {
    c.draw_string(xs[col], st.cy - 0.2 * st.row_h, fit_width(c, text, xs[col + 1] - xs[col] - gap));
  };
  std::size_t zebra = 0;
  for (const Connection& conn : doc.connections) {
    if (below_list_foot(st.cy, M)) new_list_page(c, fit, dark, st);
    if (zebra % 2 == 0) row_band(c, fit, dark, st);
    ++zebra;
    // A connection may name a device that is gone; the lookup then gives null and the cell shows
    // "?".
    const Node* src = doc.nodes.find(conn.src_id);
    const Node* dst = doc.nodes.find(conn.dst_id);
    // An unknown type is shown in neutral grey instead of the colour cable_style would return for
    // it.
    c.set_fill(is_known_cable_type(conn.cable_type) ? hex_rgb(cable_style(conn.cable_type).color)
                                                    : hex_rgb("#888888"));
    c.set_font(Font::Helvetica, 7.5);
    cell(0, src ? cp_left(one_run(src->name), 22) : "?");
    cell(1, dst ? cp_left(one_run(dst->name), 22) : "?");
    cell(2, one_run(conn.cable_type));
    c.set_fill(pick(dark, LIST_TEXT_DARK, LIST_TEXT_LIGHT));
    c.set_font(Font::Helvetica, 7);
    // Without a length the cell stays empty rather than showing a lone "m".
    cell(3, conn.meter.empty() ? std::string() : one_run(conn.meter) + "m");
    cell(4, cp_left(one_run(conn.kabel_bezeichnung), 24));
    st.cy -= st.row_h;
  }
}

}  // namespace

// Finds the extent of cards and cable waypoints, pads it, and picks the largest scale within the
// limits at which it fits the free area. Notes and pictures do not count towards the extent.
SinglePageFit single_page_fit(const Document& doc, const Geometry& geo, PageSize page, bool show_legend) {
  SinglePageFit f;
  f.page = page;
  f.margin = mm(25);
  const auto& nodes = doc.nodes;
  const auto& boxes = geo.cards().boxes;
  // Infinite start values let the first device set all four limits, wherever it lies.
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const double x = nodes[i].x, y = nodes[i].y;
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
    max_x = std::max(max_x, x + boxes[i].w);
    max_y = std::max(max_y, y + boxes[i].h);
  }
  for (const Connection& conn : doc.connections) {
    for (const Point& wp : conn.waypoints) {
      min_x = std::min(min_x, double(wp.x));
      max_x = std::max(max_x, double(wp.x));
      min_y = std::min(min_y, double(wp.y));
      max_y = std::max(max_y, double(wp.y));
    }
  }
  // Without devices the limits collapse to the origin, which keeps infinities out of the divisions
  // below.
  if (nodes.empty()) min_x = min_y = max_x = max_y = 0;
  f.min_x = min_x - PAD;
  f.min_y = min_y - PAD;
  f.max_x = max_x + PAD;
  f.max_y = max_y + PAD;
  const double dw = std::max(f.max_x - f.min_x, 1.0), dh = std::max(f.max_y - f.min_y, 1.0);
  // On A3 with the legend this leaves 420 - 50 - 42 = 328 mm across and 297 - 50 - 28 = 219 mm
  // down. The 28 mm are the 24 mm that ty keeps free at the top for the title, and 4 mm at the
  // bottom.
  const double avail_w = page.w - 2 * f.margin - (show_legend ? mm(38) + mm(4) : 0);
  const double avail_h = page.h - 2 * f.margin - mm(28);
  // The tighter direction decides. An extent of 1000 × 500 units on A3 with the legend gives
  // min(0.93, 1.24) = 0.93. The upper limit of 3 keeps a project with few devices from being blown
  // up to page size.
  f.scale = std::clamp(std::min(avail_w / dw, avail_h / dh), 0.05, 3.0);
  // Half of the unused space goes on each side: in that example 0 across and about 78 points down.
  f.cx_off = (avail_w - dw * f.scale) / 2;
  f.cy_off = (avail_h - dh * f.scale) / 2;
  return f;
}

// The pointers refer into doc.nodes, so they hold only while the document stays unchanged. Devices
// with equal building and name keep their document order.
std::vector<const Node*> device_list_order(const Document& doc) {
  std::vector<const Node*> out;
  out.reserve(doc.nodes.size());
  for (const Node& n : doc.nodes) out.push_back(&n);
  std::stable_sort(out.begin(), out.end(), [](const Node* a, const Node* b) {
    if (a->haus != b->haus) return cp_less(a->haus, b->haus);
    return cp_less(a->name, b->name);
  });
  return out;
}

std::string single_page_title(const std::string& file_path) {
  if (file_path.empty()) return "Kolvera";
  // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so the whole string is the
  // name.
  std::string name = file_path.substr(file_path.find_last_of('/') + 1);
  // Searches from the start after each removal, so an ending that forms only through a removal
  // goes too: "a.k.kvxvx" becomes "a.kvx" and then "a".
  for (std::size_t p; (p = name.find(".kvx")) != std::string::npos;) name.erase(p, 4);
  return name;
}

bool draw_diagram_page(Canvas& c, const Document& doc, const Geometry& geo, const SinglePageOptions& opt) {
  const bool dark = opt.dark_mode;
  const PageSize page = landscape_page(opt.pageformat);
  const double margin = mm(25);
  c.begin_page(page);
  page_background(c, dark);
  // Drawn before the check for devices, so an empty project still shows its customer data.
  customer_block(c, doc.project, margin, dark);
  if (doc.nodes.empty()) return false;

  const SinglePageFit fit = single_page_fit(doc, geo, page, opt.show_legend);
  c.set_fill(HEADING_BLUE);
  c.set_font(Font::HelveticaBold, 15);
  // The title is cut at the middle of the page, where the widest customer value would begin.
  c.draw_string(margin, page.h - margin - mm(7),
                fit_width(c, one_run(single_page_title(opt.file_path)), page.w / 2 - margin));
  if (opt.show_legend) legend_box(c, margin, dark);
  // Later steps paint over earlier ones, so the cards come last and hide the cable ends beneath
  // them.
  cables(c, doc, geo, fit);
  notes(c, doc, fit);
  pictures(c, doc, fit);
  cards(c, doc, geo, fit, dark);
  return true;
}

void draw_list_pages(Canvas& c, const Document& doc, const SinglePageOptions& opt) {
  SinglePageFit frame;  // the lists need the page and the margin only
  frame.page = landscape_page(opt.pageformat);
  frame.margin = mm(25);
  // One state for both lists: device_list opens the first list page and sets cy, and cable_list
  // carries on from there.
  ListState st;
  device_list(c, doc, frame, opt.dark_mode, st);
  cable_list(c, doc, frame, opt.dark_mode, st);
}

void draw_single_page(Canvas& c, const Document& doc, const Geometry& geo, const SinglePageOptions& opt) {
  if (draw_diagram_page(c, doc, geo, opt)) draw_list_pages(c, doc, opt);
}

Status render_single_page(const std::string& path, const Document& doc, const Geometry& geo,
                          const SinglePageOptions& opt) {
  Canvas c(path);
  try {
    // Saving comes after all drawing, so a PageError returns before anything is saved. Other
    // exceptions pass through to the caller; export_pdf catches them.
    draw_single_page(c, doc, geo, opt);
  } catch (const PageError& e) {
    return Status::failure(e.what());
  }
  return c.save(path);
}

}  // namespace kolvera::pdf
