#include "pdf/tiled_document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/text.h"
#include "common/texts.h"
#include "pdf/canvas.h"
#include "pdf/design.h"
#include "pdf/device_card.h"
#include "pdf/legend_page.h"
#include "pdf/single_page.h"
#include "pdf/tile_grid.h"

namespace kolvera::pdf {

namespace {

constexpr Rgb CUT_MARK{0.5, 0.5, 0.5};
constexpr Rgb GUIDE{0.31, 0.64, 0.97};
constexpr Rgb FOOTER{0.31, 0.64, 0.97};
constexpr Rgb HINTS{0.42, 0.55, 0.72};
constexpr Rgb MAP_CURRENT{0.31, 0.64, 0.97};
constexpr Rgb MAP_OTHER{0.25, 0.33, 0.44};
constexpr Rgb MAP_OUTLINE{0.2, 0.28, 0.4};
// Grid-map squares closer than this (points) are drawn as one band: a 600 dpi dot is 0.12 pt.
constexpr double MAP_MIN_GAP = 0.25;

// No Helvetica glyph is wider than this many ems, so text boxes built with it never miss a tile.
constexpr double EM_BOUND = 1.1;
// How far outside the page a segment may start and still be drawn: beyond any line width.
constexpr double CULL = 10;

double caption_font(double s) {
  return std::max(5.0, 6 * s);
}

std::string caption_text(const Connection& c) {
  std::string s(cable_style(c.cable_type).label);
  if (!c.kabel_bezeichnung.empty()) s += "  " + one_run(c.kabel_bezeichnung);
  if (!c.meter.empty()) s += "  " + one_run(c.meter) + "m";
  return s;
}

// The index of the middle segment's first point, the one the caption sits under.
std::size_t caption_segment(std::size_t n) {
  return n / 2 - 1;
}

// What each tile draws, by layer, in the containers' order.
struct TileBuckets {
  std::vector<std::vector<std::uint32_t>> cables, pictures, cards;
  explicit TileBuckets(std::size_t tiles) : cables(tiles), pictures(tiles), cards(tiles) {}
};

// Every cable's route in plan coordinates, all in one array, with its type: each tile a cable reaches
// reads these few contiguous bytes instead of the cable record and its route, which on a large project
// lie scattered far beyond the caches.
struct CablePaths {
  struct Path {
    std::uint32_t first = 0, count = 0;  // points[first, first + count); fewer than two: not drawn
    std::uint8_t type = 0;               // index into CABLE_TYPES
  };
  std::vector<Path> paths;  // by connection index
  std::vector<TileGrid::PlanPoint> points;
};

CablePaths cable_paths(const Document& doc, const Geometry& geo, const TileGrid& g) {
  CablePaths out;
  out.paths.resize(doc.connections.size());
  for (std::size_t i = 0; i < doc.connections.size(); ++i) {
    const Route* route = geo.route_at(i);
    if (!route || route->size() < 2) continue;
    CablePaths::Path& p = out.paths[i];
    p.first = static_cast<std::uint32_t>(out.points.size());
    p.count = static_cast<std::uint32_t>(route->size());
    p.type =
        static_cast<std::uint8_t>(&cable_style(doc.connections.at_index(i).cable_type) - CABLE_TYPES.data());
    for (const WorldPoint& w : *route) out.points.push_back({g.plan_x(w.x), g.plan_y(w.y)});
  }
  return out;
}

// Adds object `i` to every tile whose cell meets the plan box (x1, y1)–(x2, y2), once per tile when an
// object files several boxes in a row.
void file_box(const TileGrid& g, std::vector<std::vector<std::uint32_t>>& layer, std::uint32_t i, double x1,
              double y1, double x2, double y2) {
  const TileGrid::Span cols = g.cols_meeting(x1, x2);
  const TileGrid::Span rows = g.rows_meeting(y1, y2);
  for (long long r = rows.first; r <= rows.last; ++r)
    for (long long c = cols.first; c <= cols.last; ++c) {
      std::vector<std::uint32_t>& tile = layer[static_cast<std::size_t>(r * g.n_cols + c)];
      if (tile.empty() || tile.back() != i) tile.push_back(i);
    }
}

TileBuckets index_tiles(const Document& doc, const Geometry& geo, const TileGrid& g,
                        const CablePaths& cables) {
  TileBuckets b(static_cast<std::size_t>(g.total_pages()));
  const double s = g.scale;

  for (std::size_t i = 0; i < cables.paths.size(); ++i) {
    const CablePaths::Path& path = cables.paths[i];
    if (path.count < 2) continue;
    const TileGrid::PlanPoint* pt = cables.points.data() + path.first;
    const auto id = static_cast<std::uint32_t>(i);
    // Segment by segment: a long bent route meets far fewer tiles than its bounding box.
    const double w = 2;  // more than half the line width
    for (std::size_t k = 0; k + 1 < path.count; ++k) {
      const double ax = pt[k].x, ay = pt[k].y, bx = pt[k + 1].x, by = pt[k + 1].y;
      file_box(g, b.cables, id, std::min(ax, bx) - w, std::min(ay, by) - w, std::max(ax, bx) + w,
               std::max(ay, by) + w);
    }
    const std::size_t k = caption_segment(path.count);
    const double ax = (pt[k].x + pt[k + 1].x) / 2;
    const double ay = (pt[k].y + pt[k + 1].y) / 2;
    const double fs = caption_font(s);
    const Connection& conn = doc.connections.at_index(i);
    const std::size_t chars = cp_length(cable_style(conn.cable_type).label) +
                              cp_length(conn.kabel_bezeichnung) + cp_length(conn.meter) + 6;
    const double half = static_cast<double>(chars) * EM_BOUND * fs / 2;
    file_box(g, b.cables, id, ax - half, ay + 0.5 * fs, ax + half, ay + 2.5 * fs);
  }

  for (std::size_t i = 0; i < doc.canvas_images.size(); ++i) {
    const CanvasImage& im = doc.canvas_images.at_index(i);
    const double border = std::max(0.5, 1.5 * s);
    const double x = g.plan_x(im.x), y = g.plan_y(im.y);
    file_box(g, b.pictures, static_cast<std::uint32_t>(i), std::min(x, x + im.width * s) - border,
             std::min(y, y + im.height * s) - border, std::max(x, x + im.width * s) + border,
             std::max(y, y + im.height * s) + border);
  }

  const CardBoxes& cards = geo.cards();
  for (std::size_t i = 0; i < cards.boxes.size(); ++i) {
    const CardBox& box = cards.boxes[i];
    const Node& nd = doc.nodes.at_index(i);
    // Texts are drawn whole and may run past the card on either side.
    std::size_t chars = cp_length(nd.name);
    for (const std::string* t : {&nd.haus, &nd.raum, &nd.ip}) chars = std::max(chars, cp_length(*t) + 3);
    const double text = static_cast<double>(chars) * EM_BOUND * 9 * s;
    const double border = std::max(0.3, 1.5 * s);
    const double x = g.plan_x(box.x), y = g.plan_y(box.y);
    file_box(g, b.cards, static_cast<std::uint32_t>(i), x - text - border, y - border,
             x + box.w * s + text + border, y + box.h * s + border);
  }
  return b;
}

class TileWriter {
 public:
  TileWriter(Canvas& c, const Document& doc, const Geometry& geo, const TileGrid& g,
             const PdfExportOptions& o, std::string title, const CablePaths& cables)
      : c_(c),
        doc_(doc),
        geo_(geo),
        g_(g),
        o_(o),
        title_(std::move(title)),
        map_(grid_map(g)),
        cables_(cables) {
    for (const CableType& t : CABLE_TYPES) {
      type_colours_.push_back(hex_rgb(t.color));
      type_dashes_.emplace_back(t.dash.begin(), t.dash.end());
    }
    card_style_.dark_mode = o.dark_mode;
    card_style_.border_factor = 1.5;
    card_style_.fill_then_stroke = true;
    card_style_.separator_width = 0.4;
    card_style_.lower_part = false;
    card_style_.reserve_patch_area = false;
  }

  void page(long long row, long long col, const TileBuckets& b) {
    const std::size_t t = static_cast<std::size_t>(row * g_.n_cols + col);
    c_.begin_page(g_.page);
    c_.set_fill(pick(o_.dark_mode, PAGE_BG_DARK, PAGE_BG_LIGHT));
    c_.rect(0, 0, g_.page.w, g_.page.h, true, false);

    c_.save_state();
    c_.rect_path(TILE_MARGIN, TILE_MARGIN, g_.cell_w, g_.cell_h);
    c_.clip();
    const std::vector<std::uint32_t>& cables = b.cables[t];
    for (std::size_t k = 0; k < cables.size(); ++k) {
      // A tile's cables lie anywhere in the arrays: ask for the next ones' data while this one is drawn.
      if (k + 8 < cables.size()) __builtin_prefetch(&cables_.paths[cables[k + 8]]);
      if (k + 4 < cables.size())
        __builtin_prefetch(cables_.points.data() + cables_.paths[cables[k + 4]].first);
      cable(cables[k], row, col);
    }
    for (std::uint32_t i : b.pictures[t]) picture(i, row, col);
    for (std::uint32_t i : b.cards[t]) card(i, row, col);
    c_.restore_state();

    cut_marks(TILE_MARGIN, TILE_MARGIN, TILE_MARGIN + g_.cell_w, TILE_MARGIN + g_.cell_h);
    guides(row, col);
    footer(row, col);
    grid(row, col);
  }

 private:
  void cable(std::uint32_t i, long long row, long long col) {
    const CablePaths::Path& path = cables_.paths[i];
    if (path.count < 2) return;
    const TileGrid::PlanPoint* pt = cables_.points.data() + path.first;
    const CableType& type = CABLE_TYPES[path.type];
    const Rgb colour = type_colours_[path.type];
    c_.set_stroke(colour);
    c_.set_line_width(type.width * 0.9);
    c_.set_dash(type_dashes_[path.type]);
    // Only the segments that reach this page; the clip would hide the others anyway.
    const double ox = TILE_MARGIN - static_cast<double>(col) * g_.step_w;
    const double oy = g_.page.h - TILE_MARGIN + static_cast<double>(row) * g_.step_h;
    const double lo_x = -CULL, hi_x = g_.page.w + CULL, lo_y = -CULL, hi_y = g_.page.h + CULL;
    for (std::size_t k = 0; k + 1 < path.count; ++k) {
      const double ax = ox + pt[k].x, ay = oy - pt[k].y;
      const double bx = ox + pt[k + 1].x, by = oy - pt[k + 1].y;
      if (std::max(ax, bx) < lo_x || std::min(ax, bx) > hi_x || std::max(ay, by) < lo_y ||
          std::min(ay, by) > hi_y)
        continue;
      c_.line(ax, ay, bx, by);
    }
    c_.set_solid();

    const std::size_t k = caption_segment(path.count);
    const double ax = ox + (pt[k].x + pt[k + 1].x) / 2;
    const double ay = oy - (pt[k].y + pt[k + 1].y) / 2;
    const double fs = caption_font(g_.scale);
    if (ay < lo_y || ay > hi_y + 3 * fs) return;
    c_.set_font(Font::HelveticaBold, fs);
    c_.set_fill(colour);
    c_.draw_centred_string(ax, ay - 1.8 * fs, caption_text(doc_.connections.at_index(i)));
  }

  void picture(std::uint32_t i, long long row, long long col) {
    const CanvasImage& im = doc_.canvas_images.at_index(i);
    const double s = g_.scale;
    const double x = g_.tx(im.x, col), y = g_.ty(im.y + im.height, row);
    const double w = im.width * s, h = im.height * s;
    if (!c_.draw_image_b64(im.data_b64, x, y, w, h)) return;
    if (im.border_color && !im.border_color->empty()) {
      c_.set_stroke(hex_rgb(*im.border_color));
      c_.set_line_width(std::max(0.5, 1.5 * s));
      c_.rect(x, y, w, h, false, true);
    }
  }

  void card(std::uint32_t i, long long row, long long col) {
    const CardBox& box = geo_.cards().boxes[i];
    draw_device_card(c_, doc_.nodes.at_index(i), box, g_.tx(box.x, col), g_.ty(box.y, row), g_.scale,
                     card_style_);
  }

  void cut_marks(double cx1, double cy1, double cx2, double cy2) {
    c_.set_stroke(CUT_MARK);
    c_.set_line_width(0.3);
    const struct {
      double px, py, dx, dy;
    } corners[] = {{cx1, cy2, -1, 1}, {cx2, cy2, 1, 1}, {cx1, cy1, -1, -1}, {cx2, cy1, 1, -1}};
    for (const auto& k : corners) {
      c_.line(k.px + k.dx * TILE_MARK_GAP, k.py, k.px + k.dx * (TILE_MARK_GAP + TILE_MARK_LEN), k.py);
      c_.line(k.px, k.py + k.dy * TILE_MARK_GAP, k.px, k.py + k.dy * (TILE_MARK_GAP + TILE_MARK_LEN));
    }
  }

  void guides(long long row, long long col) {
    c_.save_state();
    c_.set_stroke(GUIDE);
    c_.set_line_width(0.4);
    c_.set_dash({3, 3});
    if (col < g_.n_cols - 1) {
      const double x = TILE_MARGIN + g_.cell_w - TILE_OVERLAP;
      c_.line(x, TILE_MARGIN, x, TILE_MARGIN + g_.cell_h);
    }
    if (row < g_.n_rows - 1) {
      const double y = TILE_MARGIN + TILE_OVERLAP;
      c_.line(TILE_MARGIN, y, TILE_MARGIN + g_.cell_w, y);
    }
    c_.set_solid();
    c_.restore_state();
  }

  void footer(long long row, long long col) {
    c_.set_font(Font::HelveticaBold, 7);
    c_.set_fill(FOOTER);
    c_.draw_string(TILE_MARGIN, TILE_FOOTER_Y, tile_footer(g_, title_, o_.fmt, row, col));
    hints(row, col);
  }

  // The hints end a little left of the grid map, so both stay readable on the footer row. The base
  // fonts have no arrow glyphs for all four directions, so the arrows are drawn as small triangles.
  void hints(long long row, long long col) {
    const std::vector<TileHint> list = tile_hint_list(g_, row, col);
    if (list.empty()) return;
    const double fs = 6;
    const double arrow_w = 0.6 * fs, arrow_h = 0.65 * fs;
    const double space = c_.string_width(" ", Font::Helvetica, fs);
    double width = 0;
    for (const TileHint& h : list) width += c_.string_width(h.word, Font::Helvetica, fs) + space + arrow_w;
    width += 2 * space * static_cast<double>(list.size() - 1);
    c_.set_font(Font::Helvetica, fs);
    c_.set_fill(HINTS);
    double x = map_.left - 6 - width;
    const double y = TILE_FOOTER_Y;
    auto arrow = [&](TileHint::Arrow a) {
      using A = TileHint::Arrow;
      const double mx = x + arrow_w / 2, my = y + arrow_h / 2;
      switch (a) {
        case A::left:
          c_.move_to(x, my), c_.line_to(x + arrow_w, y + arrow_h), c_.line_to(x + arrow_w, y);
          break;
        case A::right:
          c_.move_to(x + arrow_w, my), c_.line_to(x, y + arrow_h), c_.line_to(x, y);
          break;
        case A::up:
          c_.move_to(mx, y + arrow_h), c_.line_to(x, y), c_.line_to(x + arrow_w, y);
          break;
        case A::down:
          c_.move_to(mx, y), c_.line_to(x, y + arrow_h), c_.line_to(x + arrow_w, y + arrow_h);
          break;
      }
      c_.close_path();
      c_.paint(false, true);
      x += arrow_w;
    };
    for (const TileHint& h : list) {
      if (h.arrow_first) {
        arrow(h.arrow);
        x += space;
      }
      c_.draw_string(x, y, h.word);
      x += c_.string_width(h.word, Font::Helvetica, fs);
      if (!h.arrow_first) {
        x += space;
        arrow(h.arrow);
      }
      x += 2 * space;
    }
  }

  // Every square but the current one looks alike on every page, so that part of the map is drawn once
  // as a form and each page shows it and paints its own square on top: a page costs the same however
  // many tiles the grid has.
  void grid(long long row, long long col) {
    if (!map_form_) map_form_ = c_.make_form(g_.page, [&] { grid_squares(); });
    c_.place_form(map_form_);
    c_.set_stroke(MAP_OUTLINE);
    c_.set_line_width(0.3);
    c_.set_fill(MAP_CURRENT);
    c_.rect(map_.x(col), map_.y(row), map_.side, map_.side, true, true);
  }

  // The squares are painted as bands: the outline colour over the whole map, the squares' insides column
  // by column, the row edges again, and the gaps in the page colour. It looks the same as one outlined
  // square per tile, at a cost that grows with rows plus columns instead of their product. Gaps closer
  // than a printer can tell apart are merged into one band, so the form stays small however long the
  // grid is.
  void grid_squares() {
    const double half = 0.15;  // half the outline width
    const double side = map_.side;
    const double x1 = map_.x(0), x2 = map_.x(g_.n_cols - 1) + side;
    const double y1 = map_.y(g_.n_rows - 1), y2 = map_.y(0) + side;
    auto band = [&](double ax, double ay, double bx, double by) {
      if (bx > ax && by > ay) c_.rect(ax, ay, bx - ax, by - ay, true, false);
    };
    const long long col_step = band_step(g_.n_cols), row_step = band_step(g_.n_rows);
    c_.set_fill(MAP_OUTLINE);
    band(x1 - half, y1 - half, x2 + half, y2 + half);
    c_.set_fill(MAP_OTHER);
    for (long long gc = 0; gc < g_.n_cols; gc += col_step) {
      const long long last = std::min(g_.n_cols, gc + col_step) - 1;
      band(map_.x(gc) + half, y1 + half, map_.x(last) + side - half, y2 - half);
    }
    const Rgb page = pick(o_.dark_mode, PAGE_BG_DARK, PAGE_BG_LIGHT);
    for (long long gr = row_step - 1; gr + 1 < g_.n_rows; gr += row_step) {
      const double top = map_.y(gr), bottom = map_.y(gr + 1) + side;  // the gap between rows gr and gr + 1
      c_.set_fill(MAP_OUTLINE);
      band(x1 - half, bottom - half, x2 + half, top + half);
      c_.set_fill(page);
      band(x1 - half, bottom + half, x2 + half, top - half);
    }
    c_.set_fill(page);
    for (long long gc = col_step - 1; gc + 1 < g_.n_cols; gc += col_step)
      band(map_.x(gc) + side + half, y1 - half, map_.x(gc + 1) - half, y2 + half);
  }

  // How many rows (or columns) of `n` one band of the form stands for: one while the gaps are at least
  // MAP_MIN_GAP apart, so that no band is narrower than a print dot.
  long long band_step(long long n) const {
    if (n <= 1 || map_.pitch >= MAP_MIN_GAP) return 1;
    return std::min(n, static_cast<long long>(std::ceil(MAP_MIN_GAP / map_.pitch)));
  }

  Canvas& c_;
  const Document& doc_;
  const Geometry& geo_;
  const TileGrid& g_;
  const PdfExportOptions& o_;
  std::string title_;
  GridMap map_;
  const CablePaths& cables_;
  std::vector<Rgb> type_colours_;  // by index into CABLE_TYPES
  std::vector<std::vector<double>> type_dashes_;
  Canvas::Form map_form_ = nullptr;
  CardStyle card_style_;
};

}  // namespace

Result<TiledWriteResult> write_tiled_pdf(const Document& doc, const Geometry& geo,
                                         const PdfExportOptions& options,
                                         const std::optional<std::string>& project_file,
                                         const std::string& path) {
  const std::optional<TileGrid> grid = tile_grid_for(doc, geo, options.fmt, options.scale);
  if (!grid) return TiledWriteResult{};
  const TileGrid& g = *grid;
  if (g.total_pages() > MAX_TILE_PAGES) {
    // The grid's counts stop at a billion a side, so they are not the plan's: only the limit is named.
    return Error{T("pdf_tiles_too_many", std::to_string(MAX_TILE_PAGES))};
  }

  const CablePaths cables = cable_paths(doc, geo, g);
  const TileBuckets buckets = index_tiles(doc, geo, g, cables);
  Canvas c(path);
  TileWriter w(c, doc, geo, g, options, single_page_title(project_file.value_or(std::string())), cables);
  try {
    for (long long row = 0; row < g.n_rows; ++row)
      for (long long col = 0; col < g.n_cols; ++col) w.page(row, col, buckets);
    if (options.legend) draw_legend_page(c, g.page, options.dark_mode);
  } catch (const PageError& e) {
    return Error{e.what()};
  }

  if (Status st = c.save(path); !st) return Error{st.error};
  return TiledWriteResult{true, c.page_count()};
}

}  // namespace kolvera::pdf
