// The page grid both the tiled document and the print preview count and place tiles with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/texts.h"
#include "pdf/tile_grid.h"

namespace kolvera::pdf {
namespace {

// Two cards of 220 × 60 at (0, 0) and (900, 400), padded.
const WorldExtent kExample{-30, -30, 1150, 490};

TEST(TileGrid, WorkedExampleOnA4AtOneAndAHalf) {
  const TileGrid g = tile_grid(kExample, "A4", 1.5);
  EXPECT_EQ(g.n_cols, 3);
  EXPECT_EQ(g.n_rows, 2);
  EXPECT_EQ(g.total_pages(), 6);
  EXPECT_NEAR(g.cell_w, 756.85, 0.01);
  EXPECT_NEAR(g.step_h, 487.56, 0.01);
  EXPECT_NEAR(g.total_w(), 2225.20, 0.01);
  EXPECT_NEAR(g.total_h(), 997.80, 0.01);
  EXPECT_NEAR(g.center_off_x, 227.60, 0.01);
  EXPECT_NEAR(g.center_off_y, 108.90, 0.01);
  // First card's corner on page 1, second card's on page 6.
  EXPECT_NEAR(g.tx(0, 0), 315.12, 0.01);
  EXPECT_NEAR(g.ty(0, 0), 398.86, 0.01);
  EXPECT_NEAR(g.tx(900, 2), 196.77, 0.01);
  EXPECT_NEAR(g.ty(400, 1), 286.42, 0.01);
  EXPECT_NEAR(grid_map(g).left, 781.37, 0.01);
}

TEST(TileGrid, CountsAtTheirBoundsAndScalesClamped) {
  struct Case {
    const char* format;
    double scale;
    double width;  // padded extent in world units
    long long cols;
  } cases[] = {
      {"A4", 1.0, 756.8, 1},  {"A4", 1.0, 757.9, 2},  {"A4", 1.0, 1491.0, 2}, {"A4", 1.0, 1492.1, 3},
      {"A4", 1.0, 2225.1, 3}, {"A4", 1.0, 2226.3, 4}, {"A3", 1.0, 1105.5, 1}, {"A3", 1.0, 1106.6, 2},
      {"A3", 1.0, 2188.3, 2}, {"A3", 1.0, 2189.4, 3}, {"a3", 1.0, 1105.5, 2},  // only "A3" is A3
      {"A4", 1.0, 1.0, 1},                                                     // shorter than the overlap
      {"A4", 0.1, 1491.0, 1},                                                  // clamped up to 0.5
      {"A4", 40, 200, 2},                                                      // clamped down to 4
  };
  for (const Case& c : cases) {
    const TileGrid g = tile_grid({0, 0, c.width, 100}, c.format, c.scale);
    EXPECT_EQ(g.n_cols, c.cols) << c.format << " " << c.scale << " " << c.width;
    EXPECT_EQ(g.n_rows, 1);
    EXPECT_GE(g.center_off_x, 0);
  }
  EXPECT_EQ(clamp_print_scale(0.25), PRINT_SCALE_MIN);
  EXPECT_EQ(clamp_print_scale(9), PRINT_SCALE_MAX);
  EXPECT_EQ(clamp_print_scale(2.75), 2.75);
  EXPECT_EQ(clamp_print_scale(std::numeric_limits<double>::quiet_NaN()), PRINT_SCALE_DEFAULT);
  EXPECT_EQ(clamp_print_scale(-std::numeric_limits<double>::infinity()), PRINT_SCALE_MIN);
  // A far-away point gives a count that multiplies safely and is refused by the page limit.
  const TileGrid far = tile_grid({0, 0, 1e300, 1e300}, "A4", 1);
  EXPECT_GT(far.total_pages(), MAX_TILE_PAGES);
}

TEST(TileGrid, FooterAndNeighbourHintsOfCornerAndMiddleTiles) {
  const TileGrid g = tile_grid(kExample, "A4", 1.5);
  EXPECT_EQ(tile_footer(g, "Plan", "A4", 1, 2),
            "Plan  |  Seite 6/6  |  Zeile 2/2, Spalte 3/3  |  A4 Landscape  |  Mehrseitig · Maßstab 1.50×");
  EXPECT_EQ(tile_hints(g, 0, 0), "rechts ▶  ▼ unten");
  EXPECT_EQ(tile_hints(g, 1, 2), "◀ links  ▲ oben");
  const TileGrid nine = tile_grid({0, 0, 2000, 1400}, "A4", 1);
  ASSERT_EQ(nine.total_pages(), 9);
  EXPECT_EQ(tile_hints(nine, 1, 1), "◀ links  rechts ▶  ▲ oben  ▼ unten");
  const TileGrid one = tile_grid({0, 0, 100, 100}, "A3", 1);
  EXPECT_EQ(tile_hints(one, 0, 0), "");
  EXPECT_EQ(
      tile_footer(one, "Kolvera", "A3", 0, 0),
      "Kolvera  |  Seite 1/1  |  Zeile 1/1, Spalte 1/1  |  A3 Landscape  |  Mehrseitig · Maßstab 1.00×");

  set_language("en");
  EXPECT_EQ(tile_footer(one, "K", "A4x", 0, 0),
            "K  |  Seite 1/1  |  Zeile 1/1, Spalte 1/1  |  A4x Landscape  |  Multi-page · Scale 1.00×");
  set_language("de");
}

TEST(TileGrid, GridMapStaysOnThePageWhateverTheGrid) {
  // Natural size for a small grid: 5 pt squares every 6 pt, first row on the footer baseline.
  const TileGrid small = tile_grid(kExample, "A4", 1.5);
  const GridMap m = grid_map(small);
  EXPECT_DOUBLE_EQ(m.pitch, 6);
  EXPECT_DOUBLE_EQ(m.side, 5);
  EXPECT_NEAR(m.y(0), TILE_FOOTER_Y, 1e-9);
  EXPECT_NEAR(m.x(small.n_cols - 1) + m.side, small.page.w - TILE_MARGIN - 1, 1e-9);

  struct Case {
    double w, h;
  } cases[] = {{100, 3400}, {60000, 100}, {30000, 20000}, {2000, 3200}};
  for (const Case& c : cases) {
    const TileGrid g = tile_grid({0, 0, c.w, c.h}, "A4", 1);
    const GridMap gm = grid_map(g);
    EXPECT_GE(gm.y(g.n_rows - 1), 0) << c.w << "x" << c.h;
    EXPECT_GE(gm.x(0), g.page.w - TILE_MARGIN - 1 - g.cell_w / 4 - 1e-9) << c.w << "x" << c.h;
    EXPECT_LE(gm.y(0) + gm.side, TILE_MARGIN - 4 + 1e-9);
    EXPECT_LE(gm.pitch, GRID_MAP_PITCH);
  }
}

TEST(TileGrid, TilesMeetingAPlanIntervalIncludeTheOverlapStrips) {
  const TileGrid g = tile_grid({0, 0, 2000, 1400}, "A4", 1);  // 3 × 3
  auto cols = [&](double a, double b) {
    const TileGrid::Span s = g.cols_meeting(a, b);
    return std::make_pair(s.first, s.last);
  };
  EXPECT_EQ(cols(0, 10), std::make_pair(0LL, 0LL));
  // The strip between step_w and cell_w lies on tiles 0 and 1.
  EXPECT_EQ(cols(g.step_w + 1, g.step_w + 2), std::make_pair(0LL, 1LL));
  EXPECT_EQ(cols(g.cell_w + 1, g.cell_w + 2), std::make_pair(1LL, 1LL));
  EXPECT_EQ(cols(-1e9, 1e9), std::make_pair(0LL, 2LL));
  EXPECT_GT(g.cols_meeting(1e6, 2e6).first, g.cols_meeting(1e6, 2e6).last);  // beyond the grid
  EXPECT_GT(g.cols_meeting(-2e6, -1e6).first, g.cols_meeting(-2e6, -1e6).last);
  EXPECT_GT(g.rows_meeting(std::nan(""), 1).first, g.rows_meeting(std::nan(""), 1).last);
}

}  // namespace
}  // namespace kolvera::pdf
