/*
 * Works out how a drawing is spread over overlapping landscape pages, and builds the texts and the
 * small map that tell a reader where each page belongs. Card boxes and cable waypoints give a
 * padded world extent; scaled to points, it fixes the column and row counts and the centring
 * offsets. The finished grid is then only read: to find which tiles a plan interval touches, to
 * word the footer and the neighbour hints, and to size the map. Rows and columns count from zero
 * here and from one in the footer.
 */
#include "pdf/tile_grid.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "common/texts.h"

namespace kolvera::pdf {

namespace {

// A count from a real quotient, at least 1; huge or broken quotients stop at a value that still
// multiplies safely, and MAX_TILE_PAGES refuses them later.
long long tile_count(double extent_pt, double step) {
  // n joined tiles cover n × step + overlap, so the overlap comes off before dividing. With a step
  // of 700 and an overlap of about 22.7, 1500 pt gives 2.11 and so 3 tiles.
  const double q = std::ceil((extent_pt - TILE_OVERLAP) / step);
  // Negated so that NaN, which fails every comparison, also gives 1.
  if (!(q > 1)) return 1;
  // The limit is tested before the cast, because casting a double out of range is undefined. Two
  // capped counts multiply to 1e18, which still fits in long long.
  return q > 1e9 ? 1000000000LL : static_cast<long long>(q);
}

}  // namespace

double clamp_print_scale(double scale) {
  // Needs its own test: std::clamp would hand NaN back, while infinities do end at the limits.
  if (std::isnan(scale)) return PRINT_SCALE_DEFAULT;
  return std::clamp(scale, PRINT_SCALE_MIN, PRINT_SCALE_MAX);
}

std::optional<WorldExtent> tiled_extent(const Document& doc, const Geometry& geo) {
  const CardBoxes& cards = geo.cards();
  if (cards.boxes.empty()) return std::nullopt;
  // Starts from the first card, not from zeros, or a drawing far from the origin would stretch
  // back to it.
  WorldExtent e{cards.boxes[0].x, cards.boxes[0].y, cards.boxes[0].x + cards.boxes[0].w,
                cards.boxes[0].y + cards.boxes[0].h};
  for (const CardBox& b : cards.boxes) {
    e.min_x = std::min(e.min_x, b.x);
    e.min_y = std::min(e.min_y, b.y);
    e.max_x = std::max(e.max_x, b.x + b.w);
    e.max_y = std::max(e.max_y, b.y + b.h);
  }
  for (const Connection& c : doc.connections) {
    for (const Point& p : c.waypoints) {
      e.min_x = std::min(e.min_x, p.x.value());
      e.max_x = std::max(e.max_x, p.x.value());
      e.min_y = std::min(e.min_y, p.y.value());
      e.max_y = std::max(e.max_y, p.y.value());
    }
  }
  e.min_x -= TILE_PAD;
  e.min_y -= TILE_PAD;
  e.max_x += TILE_PAD;
  e.max_y += TILE_PAD;
  return e;
}

TileGrid tile_grid(const WorldExtent& extent, std::string_view format, double print_scale) {
  TileGrid g;
  g.page = landscape_page(format);
  g.scale = clamp_print_scale(print_scale);
  g.extent = extent;
  g.cell_w = g.page.w - 2 * TILE_MARGIN;
  g.cell_h = g.page.h - 2 * TILE_MARGIN;
  g.step_w = g.cell_w - TILE_OVERLAP;
  g.step_h = g.cell_h - TILE_OVERLAP;
  const double content_w = extent.width() * g.scale;
  const double content_h = extent.height() * g.scale;
  g.n_cols = tile_count(content_w, g.step_w);
  g.n_rows = tile_count(content_h, g.step_h);
  // total_w() and total_h() read the counts and steps, so those must be set first. Rounding up
  // leaves slack, and half of it goes on each side: 3 columns of step 700 hold 2122.7 pt, so 1500
  // pt of content starts at about 311.
  g.center_off_x = (g.total_w() - content_w) / 2;
  g.center_off_y = (g.total_h() - content_h) / 2;
  return g;
}

std::optional<TileGrid> tile_grid_for(const Document& doc, const Geometry& geo, std::string_view format,
                                      double print_scale) {
  const std::optional<WorldExtent> e = tiled_extent(doc, geo);
  if (!e) return std::nullopt;
  return tile_grid(*e, format, print_scale);
}

namespace {

// Tile k covers k × step to k × step + cell, so it meets [a, b] when k is at least (a − cell) /
// step and at most b / step. With cell 720 and step 700, the interval 710 to 715 lies in the
// overlap and gives tiles 0 and 1.
TileGrid::Span meeting(double a, double b, double cell, double step, long long n) {
  if (!(a <= b)) return {};
  const double first = std::ceil((a - cell) / step);
  const double last = std::floor(b / step);
  TileGrid::Span s;
  // Both ends are limited as doubles before the cast. An interval beyond the last tile gives first
  // = n, one before the plan gives last = -1; either way the span is empty and no index leaves the
  // grid.
  s.first = first <= 0 ? 0 : first >= static_cast<double>(n) ? n : static_cast<long long>(first);
  s.last = last < 0 ? -1 : last >= static_cast<double>(n - 1) ? n - 1 : static_cast<long long>(last);
  return s;
}

}  // namespace

TileGrid::Span TileGrid::cols_meeting(double plan_a, double plan_b) const {
  return meeting(plan_a, plan_b, cell_w, step_w, n_cols);
}

TileGrid::Span TileGrid::rows_meeting(double plan_a, double plan_b) const {
  return meeting(plan_a, plan_b, cell_h, step_h, n_rows);
}

std::string tile_footer(const TileGrid& g, std::string_view title, std::string_view format, long long row,
                        long long col) {
  const long long page = row * g.n_cols + col + 1;
  std::string s(title);
  s += "  |  Seite " + std::to_string(page) + "/" + std::to_string(g.total_pages());
  s += "  |  Zeile " + std::to_string(row + 1) + "/" + std::to_string(g.n_rows);
  s += ", Spalte " + std::to_string(col + 1) + "/" + std::to_string(g.n_cols);
  s += "  |  ";
  s += format;
  s += " " + T("pdf_landscape") + "  |  " + T("pdf_multipage_lbl") + " " + format_fixed(g.scale, 2) + "×";
  return s;
}

std::vector<TileHint> tile_hint_list(const TileGrid& g, long long row, long long col) {
  using A = TileHint::Arrow;
  std::vector<TileHint> hints;
  if (col > 0) hints.push_back({A::left, "links", true});
  if (col < g.n_cols - 1) hints.push_back({A::right, "rechts", false});
  if (row > 0) hints.push_back({A::up, "oben", true});
  if (row < g.n_rows - 1) hints.push_back({A::down, "unten", true});
  return hints;
}

std::string tile_hints(const TileGrid& g, long long row, long long col) {
  // Indexed by the value of TileHint::Arrow, so the order must stay that of the enum.
  static constexpr const char* arrows[] = {"◀", "▶", "▲", "▼"};
  std::string s;
  for (const TileHint& h : tile_hint_list(g, row, col)) {
    if (!s.empty()) s += "  ";
    const std::string arrow = arrows[static_cast<int>(h.arrow)];
    s += h.arrow_first ? arrow + " " + h.word : std::string(h.word) + " " + arrow;
  }
  return s;
}

GridMap grid_map(const TileGrid& g) {
  // The map's box: from its fixed top edge down to just above the page's lower edge, and at most a
  // quarter of the cell wide, ending where the natural map ends (1 pt left of the cell's right edge).
  const double top = TILE_MARGIN - 4;
  const double box_h = top - 2;
  const double box_w = g.cell_w / 4;
  const double cols = static_cast<double>(g.n_cols), rows = static_cast<double>(g.n_rows);
  GridMap m;
  // A square is 5/6 of the pitch, so n squares span (n − 1/6) × pitch. The smallest of the three
  // limits serves both directions: six rows fit the height of about 36.5 pt at pitch 6, seven
  // shrink it to about 5.3.
  m.pitch = std::min({GRID_MAP_PITCH, box_w / (cols - 1.0 / 6), box_h / (rows - 1.0 / 6)});
  m.side = m.pitch * 5 / 6;
  const double right = g.page.w - TILE_MARGIN - 1;
  m.left = right - (cols - 1) * m.pitch - m.side;
  m.top_row_y = top - m.side;
  return m;
}

}  // namespace kolvera::pdf
