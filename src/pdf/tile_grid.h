#pragma once
// The page grid of the tiled PDF document: the drawing's extent, how many landscape pages it takes at a
// print scale, and where a world point lands on each page. The tiled document and the print preview
// both count and place tiles with tile_grid(), so what the preview promises is what is written.
//
// Page lengths are PDF points, y upwards from the bottom edge; the extent is in world units, y down.
// The joined plan is the large sheet the cut and glued tiles make: `plan_x`/`plan_y` measure it in
// points from its top-left corner; tile (row, col) shows the window of the plan that begins at
// (col × step_w, row × step_h) and is cell_w × cell_h large.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/geometry.h"
#include "model/document.h"
#include "pdf/canvas.h"

namespace kolvera::pdf {

inline constexpr double TILE_MARGIN = mm(15);             // cell distance from every page edge
inline constexpr double TILE_OVERLAP = mm(8);             // strip two neighbouring tiles both show
inline constexpr double TILE_MARK_LEN = mm(6);            // one cut mark
inline constexpr double TILE_MARK_GAP = mm(2);            // cut mark distance from the cell corner
inline constexpr double TILE_PAD = 30;                    // world units around the drawing
inline constexpr double TILE_FOOTER_Y = TILE_MARGIN - 9;  // footer, hint and grid-map baseline
inline constexpr double GRID_MAP_PITCH = 6;               // grid-map squares of 5 pt, 1 pt apart

// The print scales the export dialog offers; anything else that reaches the grid is clamped.
inline constexpr double PRINT_SCALE_MIN = 0.5;
inline constexpr double PRINT_SCALE_MAX = 4.0;
inline constexpr double PRINT_SCALE_DEFAULT = 1.5;
// Into [PRINT_SCALE_MIN, PRINT_SCALE_MAX]; a value that is no number gives the default.
double clamp_print_scale(double scale);

// More pages than this are refused: a stray far-away waypoint must not start a run of millions.
inline constexpr long long MAX_TILE_PAGES = 10000;

struct WorldExtent {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  double width() const { return max_x - min_x; }
  double height() const { return max_y - min_y; }
};

// Device cards and cable waypoints, widened by TILE_PAD; none for a project without devices (notes,
// zones, pictures and automatic route bends do not count).
std::optional<WorldExtent> tiled_extent(const Document& doc, const Geometry& geo);

struct TileGrid {
  PageSize page;
  double scale = PRINT_SCALE_DEFAULT;  // points per world unit
  double cell_w = 0, cell_h = 0;       // printable rectangle of every page
  double step_w = 0, step_h = 0;       // how far the drawing moves from one tile to the next
  long long n_cols = 1, n_rows = 1;    // each at least 1; may exceed MAX_TILE_PAGES in product
  WorldExtent extent;
  double center_off_x = 0, center_off_y = 0;  // the drawing's offset in the joined plan

  long long total_pages() const { return n_cols * n_rows; }
  double total_w() const { return static_cast<double>(n_cols) * step_w + TILE_OVERLAP; }
  double total_h() const { return static_cast<double>(n_rows) * step_h + TILE_OVERLAP; }

  struct PlanPoint {
    double x, y;  // joined plan, points from its top-left corner
  };
  // World to joined plan (points from its top-left corner).
  double plan_x(double wx) const { return center_off_x + (wx - extent.min_x) * scale; }
  double plan_y(double wy) const { return center_off_y + (wy - extent.min_y) * scale; }
  // World to the page of tile (row, col).
  double tx(double wx, long long col) const {
    return TILE_MARGIN + plan_x(wx) - static_cast<double>(col) * step_w;
  }
  double ty(double wy, long long row) const {
    return page.h - TILE_MARGIN - plan_y(wy) + static_cast<double>(row) * step_h;
  }

  // The tiles whose cell meets the plan interval [a, b] (inclusive); empty when first > last.
  struct Span {
    long long first = 0, last = -1;
  };
  Span cols_meeting(double plan_a, double plan_b) const;
  Span rows_meeting(double plan_a, double plan_b) const;
};

// The grid for an extent on a format ("A3" exactly gives A3, anything else A4) at a print scale
// (clamped).
TileGrid tile_grid(const WorldExtent& extent, std::string_view format, double print_scale);
// tiled_extent() and tile_grid() together; none for a project without devices.
std::optional<TileGrid> tile_grid_for(const Document& doc, const Geometry& geo, std::string_view format,
                                      double print_scale);

// "Plan  |  Seite 2/6  |  Zeile 1/2, Spalte 2/3  |  A4 Landscape  |  Mehrseitig · Maßstab 1.50×"
std::string tile_footer(const TileGrid& g, std::string_view title, std::string_view format, long long row,
                        long long col);
// The neighbours of a tile, in the order left, right, up, down, each only where it exists.
struct TileHint {
  enum class Arrow { left, right, up, down } arrow;
  const char* word;  // "links", "rechts", "oben", "unten"
  bool arrow_first;  // "◀ links" but "rechts ▶"
};
std::vector<TileHint> tile_hint_list(const TileGrid& g, long long row, long long col);
// The hints as one text: "◀ links  rechts ▶  ▲ oben  ▼ unten".
std::string tile_hints(const TileGrid& g, long long row, long long col);

// The grid map in the footer row: squares of `side` points, `pitch` apart, the first row's lower edge on
// `top_row_y`, its right edge `right`. The natural pitch shrinks so that a large grid stays inside its
// box (below the cell, left of the page corner, at most a quarter of the cell wide).
struct GridMap {
  double pitch = GRID_MAP_PITCH;
  double side = GRID_MAP_PITCH - 1;
  double left = 0;       // x of the first column
  double top_row_y = 0;  // lower edge of the first row's squares
  // Lower-left corner of the square of tile (row, col).
  double x(long long col) const { return left + static_cast<double>(col) * pitch; }
  double y(long long row) const { return top_row_y - static_cast<double>(row) * pitch; }
};
GridMap grid_map(const TileGrid& g);

}  // namespace kolvera::pdf
