/*
 * Turns a document and the chosen export options into a display list that previews the PDF on a
 * canvas. draw_preview empties the list and then fills it with one page holding the whole plan, or
 * with a grid of tiles at the print scale. Within a page the order is sheet, cables, pictures,
 * notes, device boxes. For tiles, the optional clip list holds index ranges into the display list,
 * so the two belong together and are reset together. The layout functions work out page boxes in
 * pixels, and the text functions supply the titles, labels and page counts around them.
 */
#include "pdf/ui/preview_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/numbers.h"
#include "common/text.h"
#include "common/texts.h"
#include "view/image_cache.h"

namespace kolvera::pdf {

namespace {

constexpr Color PAGE_OUTLINE = Color::of(0x4fa3f7);
constexpr Color GREY_TEXT = Color::of(0x6b7280);
constexpr Color GREEN_TEXT = Color::of(0x52b788);
constexpr Color OFF_TEXT = Color::of(0x4b5563);
constexpr Color STATUS_FALLBACK = Color::of(0x22c55e);
constexpr Color DEVICE_OUTLINE = Color::of(0x4fa3f7);
constexpr Color LABEL_BLUE = Color::of(0x4fa3f7);
// Margin in pixels around the single page. preview_grid_layout writes the same margin as the
// literals 16 and 32, so a change here has to be made there too.
constexpr double CANVAS_PAD = 16;
// Picture boxes beyond this many pixels a side are drawn at this size; far past any screen.
constexpr double MAX_PICTURE_PX = 100000;

// The texts of the preview go through here, so each item carries its finished layout. The layout
// is made before the item is moved into the list.
void add_text(DisplayList& out, TextLayouter& texts, Pt at, std::string text, FontSpec font, Anchor anchor,
              Color fill) {
  TextItem t;
  t.at = at;
  t.text = std::move(text);
  t.font = font;
  t.anchor = anchor;
  t.fill = fill;
  t.layout = texts.layout(t.text, t.font, 0);
  out.add(std::move(t));
}

void draw_page(DisplayList& out, const PixelBox& b, bool dark) {
  // The shadow is the same box moved 3 pixels right and down. It is added before the sheet, which
  // leaves just its right and lower edges in sight.
  out.add(RectItem{{b.x + 3, b.y + 3},
                   {b.x + b.w + 3, b.y + b.h + 3},
                   Color::of(dark ? 0x0a1120 : 0xc8d4e8),
                   Stroke(Color::none(), 1)});
  out.add(RectItem{
      {b.x, b.y}, {b.x + b.w, b.y + b.h}, Color::of(dark ? 0x1a2736 : 0xf8fafc), Stroke(PAGE_OUTLINE, 1)});
}

Color device_fill(const Node& n, bool dark) {
  return Color::parse_or(n.bg_color, Color::of(dark ? 0x1e3a5f : 0xdbeafe));
}
Color device_outline(const Node& n) {
  return Color::parse_or(n.border_color, DEVICE_OUTLINE);
}
// The first table entry with the node's status gives the colour; a status that is not in the table
// gets the fallback.
Color status_colour(const Node& n) {
  for (const StatusColor& s : Node::STATUS_COLORS)
    if (s.status == n.status) return Color::parse_or(s.color, STATUS_FALLBACK);
  return STATUS_FALLBACK;
}

struct CableLook {
  Color colour;
  Dash dash;
};
CableLook cable_look(const Connection& c) {
  const CableType& t = cable_style(c.cable_type);
  // Whether the cable type has a dash pattern is all that counts here: any pattern is drawn as the
  // same 3, 2 dash.
  return {Color::parse_or(t.color, Color::of(0xf4a261)), t.dash.empty() ? Dash{} : Dash{3, 2}};
}

// Longest line (code points) and line count of a note; an empty text is one empty line.
std::pair<double, double> note_lines(const TextBox& t) {
  const std::vector<std::string> lines = split_lines(t.text);
  std::size_t longest = 0;
  // Counted in code points, because bytes would make lines with umlauts too wide: "Gerät" has 5
  // code points but 6 bytes in UTF-8.
  for (const std::string& l : lines) longest = std::max(longest, cp_length(l));
  return {static_cast<double>(longest), static_cast<double>(std::max<std::size_t>(1, lines.size()))};
}

// Draws the frame and fill of a note without its text. A note with no background colour, or one
// that cannot be read, stays unfilled.
void note_box(DisplayList& out, const TextBox& t, Pt at, double w, double h) {
  const Color fill = t.bg_color ? Color::parse_or(*t.bg_color, Color::none()) : Color::none();
  out.add(RectItem{
      at, {at.x + w, at.y + h}, fill, Stroke(Color::parse_or(t.color, Color::of(0xfacc15)), 1, {3, 2})});
}

void picture_item(DisplayList& out, PreviewPictures& pictures, const CanvasImage& im, Pt at, double sc) {
  const QImage& img = pictures.get(im);
  // A picture that could not be decoded leaves out its border as well.
  if (img.isNull()) return;
  // Rounded down to whole pixels but kept at 1 or more: a width of 300 at scale 0.002 gives 0.6,
  // then 0, and is drawn as 1.
  const double w = std::clamp(std::floor(im.width * sc), 1.0, MAX_PICTURE_PX);
  const double h = std::clamp(std::floor(im.height * sc), 1.0, MAX_PICTURE_PX);
  ImageItem item;
  item.at = at;
  item.image = img;
  item.w = w;
  item.h = h;
  item.key = "picture " + std::to_string(im.id);
  out.add(std::move(item));
  if (im.border_color && !im.border_color->empty())
    out.add(RectItem{
        at, {at.x + w, at.y + h}, Color::none(), Stroke(Color::parse_or(*im.border_color, PAGE_OUTLINE), 1)});
}

// The device box with its status dot; `dot` is the radius for the box's width.
void device_box(DisplayList& out, const Node& n, Pt at, double w, double h, double dot, bool dark) {
  out.add(RectItem{at, {at.x + w, at.y + h}, device_fill(n, dark), Stroke(device_outline(n), 1)});
  // The dot sits in the upper right corner, one pixel from the edges. For a box at x 100 with
  // width 40 and radius 2 it runs from x 135 to 139.
  out.add(OvalItem{{at.x + w - 2 * dot - 1, at.y + 1},
                   {at.x + w - 1, at.y + 1 + 2 * dot},
                   status_colour(n),
                   Stroke(Color::none(), 1)});
}

struct Extent {
  double min_x = 0, min_y = 0, dw = 1, dh = 1;
};

// Device cards and placed pictures, no margin.
Extent single_page_extent(const Document& doc, const Geometry& geo) {
  // Needs at least one card box; draw_preview returns early for a document without nodes.
  const auto& boxes = geo.cards().boxes;
  double x1 = boxes[0].x, y1 = boxes[0].y, x2 = x1 + boxes[0].w, y2 = y1 + boxes[0].h;
  for (const CardBox& b : boxes) {
    x1 = std::min(x1, b.x);
    y1 = std::min(y1, b.y);
    x2 = std::max(x2, b.x + b.w);
    y2 = std::max(y2, b.y + b.h);
  }
  for (const CanvasImage& im : doc.canvas_images) {
    x1 = std::min(x1, im.x.value());
    y1 = std::min(y1, im.y.value());
    x2 = std::max(x2, im.x + im.width);
    y2 = std::max(y2, im.y + im.height);
  }
  // The width and height are at least 1 because draw_single_page divides by both.
  return {x1, y1, std::max(x2 - x1, 1.0), std::max(y2 - y1, 1.0)};
}

void draw_single_page(DisplayList& out, const PreviewScene& s, CanvasPixels c) {
  const bool dark = s.options.dark_mode;
  const PixelBox page = single_page_box(c, page_ratio(s.options.fmt));
  if (page.w <= 0 || page.h <= 0) return;
  draw_page(out, page, dark);

  const Extent e = single_page_extent(s.doc, s.geo);
  // The legend strip takes 18 % of the page, at most 80 pixels: 54 for a page 300 wide, 80 for one
  // 600 wide. It is taken off the content width, so the plan is fitted beside the legend and not
  // beneath it. The 8 pixels below are a margin of 4 on both sides.
  const double leg_w = s.show_legend ? std::min(page.w * 0.18, 80.0) : 0;
  const double content_w = page.w - leg_w - 8, content_h = page.h - 8;
  if (content_w > 0 && content_h > 0) {
    // The tighter direction sets the scale, and the slack in the other is split evenly. A page of
    // 600 by 424 with legend leaves 512 by 416; a plan of 1024 by 600 gives 0.5 and 0.69, so 0.5
    // is used. It is drawn 512 by 300 and starts 4 + 58 = 62 pixels below the page's top.
    const double sc = std::min(content_w / e.dw, content_h / e.dh);
    const double ox = page.x + 4 + (content_w - e.dw * sc) / 2;
    const double oy = page.y + 4 + (content_h - e.dh * sc) / 2;
    auto map = [&](double x, double y) { return Pt{ox + (x - e.min_x) * sc, oy + (y - e.min_y) * sc}; };
    const CardBoxes& cards = s.geo.cards();

    for (const Connection& conn : s.doc.connections) {
      const std::size_t a = cards.index_of(s.doc, conn.src_id), b = cards.index_of(s.doc, conn.dst_id);
      // A cable with an end that has no card is left out.
      if (a == NO_INDEX || b == NO_INDEX) continue;
      const CableLook look = cable_look(conn);
      out.add(LineItem{map(cards.boxes[a].centre_x(), cards.boxes[a].centre_y()),
                       map(cards.boxes[b].centre_x(), cards.boxes[b].centre_y()),
                       Stroke(look.colour, 1, look.dash)});
    }
    for (const CanvasImage& im : s.doc.canvas_images) picture_item(out, s.pictures, im, map(im.x, im.y), sc);
    for (const TextBox& t : s.doc.textboxes) {
      // The size is estimated from the text, at 3.7 units a character and 9.6 a line, plus 4. Ten
      // characters in two lines at scale 0.5 give 20.5 by 11.6 pixels, above the minimum of 10 by
      // 4.
      const auto [longest, lines] = note_lines(t);
      note_box(out, t, map(t.x, t.y), std::max(20 * sc, longest * 3.7 * sc + 4 * sc),
               std::max(8 * sc, lines * 9.6 * sc + 4 * sc));
    }
    for (std::size_t i = 0; i < cards.boxes.size(); ++i) {
      const CardBox& b = cards.boxes[i];
      // Boxes keep at least 3 by 2 pixels, so devices remain visible when a large plan is shrunk.
      // The dot grows with the width between 1 and 2.5: a width of 30 gives 1.5, and 80 is held at
      // 2.5.
      const double w = std::max(3.0, b.w * sc), h = std::max(2.0, b.h * sc);
      device_box(out, s.doc.nodes.at_index(i), map(b.x, b.y), w, h, std::max(1.0, std::min(2.5, w * 0.05)),
                 dark);
    }
    if (s.show_legend) {
      // Three pixels narrower than the strip, so the thumbnail stays within it and keeps 3 pixels
      // from the page's right and lower edges.
      const double bw = leg_w - 3, bh = std::min(page.h * 0.4, 95.0);
      draw_legend_thumbnail(out, s.texts, page.x + page.w - bw - 3, page.y + page.h - bh - 3, bw, bh, dark);
    }
  }

  // Lies in the 20 pixels that single_page_box keeps free below the page. The captions are added
  // even when the page is too small for any content.
  const double cap_y = page.y + page.h + 6;
  add_text(out, s.texts, {page.x + 4, cap_y}, s.options.fmt + " Landscape  –  autom. skaliert", {7},
           Anchor::W, GREY_TEXT);
  add_text(out, s.texts, {page.x + page.w - 4, cap_y}, T(s.show_legend ? "pdf_legend_on" : "pdf_legend_off"),
           {7}, Anchor::E, s.show_legend ? GREEN_TEXT : OFF_TEXT);
}

// The tiles of the grid whose window meets the plan box (x1, y1)–(x2, y2): the step windows abut, and a
// box touching their common edge belongs to both.
template <class F>
void tiles_meeting(const TileGrid& g, double x1, double y1, double x2, double y2, F&& f) {
  // Finds the first and last window that the range from a to b meets, cut to the grid. With a step
  // of 100 and 3 windows, 150 to 200 gives windows 1 and 2, and 250 to 900 gives window 2 alone. A
  // range from 350 on starts at 3, beyond the last, and gives none. The test comes before the
  // conversion to integers, so a far-off start is turned away as a double.
  auto span = [](double a, double b, double step, long long n, long long& first, long long& last) {
    const double lo = std::max(0.0, std::floor(a / step));
    const double hi = std::min(static_cast<double>(n - 1), std::floor(b / step));
    if (!(lo <= hi)) return false;  // also for a box that is no number
    first = static_cast<long long>(lo);
    last = static_cast<long long>(hi);
    return true;
  };
  long long c1 = 0, c2 = -1, r1 = 0, r2 = -1;
  if (!span(x1, x2, g.step_w, g.n_cols, c1, c2) || !span(y1, y2, g.step_h, g.n_rows, r1, r2)) return;
  // Tiles are numbered row by row; draw_tile_grid works out the same index when it reads its
  // lists.
  for (long long r = r1; r <= r2; ++r)
    for (long long c = c1; c <= c2; ++c) f(static_cast<std::size_t>(r * g.n_cols + c));
}

// Works in two passes: objects are first sorted into lists per tile, then the tiles are drawn one
// after another from their lists. A tile therefore handles just the objects near it instead of the
// whole document. Without a grid nothing is added, not even the summary line.
void draw_tile_grid(DisplayList& out, const PreviewScene& s, CanvasPixels c,
                    std::vector<PreviewClip>* clips) {
  const bool dark = s.options.dark_mode;
  const std::optional<TileGrid> grid = tile_grid_for(s.doc, s.geo, s.options.fmt, s.options.scale);
  if (!grid) return;
  const TileGrid& g = *grid;
  // Limited so that a huge grid cannot ask for a huge number of lists. Beyond the limit no tiles
  // are drawn and the summary line at the end is the only output.
  const std::size_t tiles = static_cast<std::size_t>(std::min<long long>(g.total_pages(), MAX_TILE_PAGES));
  if (g.total_pages() <= MAX_TILE_PAGES) {
    const PreviewGridLayout L =
        preview_grid_layout(c, page_ratio(s.options.fmt), g.n_cols, g.n_rows, s.show_legend);
    // With a page 200 pixels wide for a step of 800 points, k is 0.25. At a print scale of 1.5 a
    // world unit is then 0.375 pixels, and px below is 4 points.
    const double k = L.page_pw / g.step_w;  // pixels per point of the joined plan
    const double sc = k * g.scale;          // pixels per world unit
    const CardBoxes& cards = s.geo.cards();

    // Each object goes to every tile whose window its drawing meets (a pixel more for outlines), and
    // each tile draws its part cut to its box.
    const double px = 1 / k;  // one pixel in plan points
    // Enters object i in the lists of the tiles its box meets. The corners may come in either
    // order, as a cable can run in any direction.
    auto file = [&](std::vector<std::vector<std::uint32_t>>& layer, std::size_t i, double x1, double y1,
                    double x2, double y2) {
      tiles_meeting(g, std::min(x1, x2) - px, std::min(y1, y2) - px, std::max(x1, x2) + px,
                    std::max(y1, y2) + px, [&](std::size_t t) {
                      // Objects are filed in rising order, so comparing with the last entry is
                      // enough to keep one from standing twice in a tile's list.
                      if (layer[t].empty() || layer[t].back() != i)
                        layer[t].push_back(static_cast<std::uint32_t>(i));
                    });
    };
    std::vector<std::vector<std::uint32_t>> cables(tiles), pictures(tiles), notes(tiles), devices(tiles);
    for (std::size_t i = 0; i < s.doc.connections.size(); ++i) {
      const Connection& conn = s.doc.connections.at_index(i);
      const std::size_t a = cards.index_of(s.doc, conn.src_id), b = cards.index_of(s.doc, conn.dst_id);
      // Cables without both cards are dropped here, which is why the drawing loop below can use
      // index_of without checking it.
      if (a == NO_INDEX || b == NO_INDEX) continue;
      // The box around the two centres stands for the cable, so a diagonal one is also filed in
      // tiles that its line does not cross.
      file(cables, i, g.plan_x(cards.boxes[a].centre_x()), g.plan_y(cards.boxes[a].centre_y()),
           g.plan_x(cards.boxes[b].centre_x()), g.plan_y(cards.boxes[b].centre_y()));
    }
    for (std::size_t i = 0; i < s.doc.canvas_images.size(); ++i) {
      const CanvasImage& im = s.doc.canvas_images.at_index(i);
      const double x = g.plan_x(im.x), y = g.plan_y(im.y);
      // The size has to follow picture_item: it is worked out in pixels with the same rounding and
      // limits, then turned into plan points with px. If the two differed, a tile could miss part
      // of a picture.
      file(pictures, i, x, y, x + std::clamp(std::floor(im.width * sc), 1.0, MAX_PICTURE_PX) * px,
           y + std::clamp(std::floor(im.height * sc), 1.0, MAX_PICTURE_PX) * px);
    }
    for (std::size_t i = 0; i < s.doc.textboxes.size(); ++i) {
      const TextBox& tb = s.doc.textboxes.at_index(i);
      const auto [longest, lines] = note_lines(tb);
      const double x = g.plan_x(tb.x), y = g.plan_y(tb.y);
      // The same formula as in the drawing loop below and to be changed with it. Unlike on the
      // single page, no 4 units are added.
      file(notes, i, x, y, x + std::max(20 * sc, longest * 3.7 * sc) * px,
           y + std::max(8 * sc, 9.6 * lines * sc) * px);
    }
    for (std::size_t i = 0; i < cards.boxes.size(); ++i) {
      const CardBox& b = cards.boxes[i];
      const double x = g.plan_x(b.x), y = g.plan_y(b.y);
      // Includes the minimum of 3 by 2 pixels, so a tiny device near an edge is also filed in the
      // tile its enlarged box reaches.
      file(devices, i, x, y, x + std::max(3.0, b.w * sc) * px, y + std::max(2.0, b.h * sc) * px);
    }

    for (long long r = 0; r < g.n_rows; ++r) {
      for (long long col = 0; col < g.n_cols; ++col) {
        const std::size_t t = static_cast<std::size_t>(r * g.n_cols + col);
        const PixelBox box = L.tile(r, col);
        draw_page(out, box, dark);
        // The clip range starts after the sheet, so the sheet's outline and shadow are not cut off
        // at the tile's box.
        const std::size_t part = out.size();
        auto map = [&](double x, double y) {
          // Takes the tile's own origin off the plan position. With a step of 800 and k 0.25, plan
          // x 1000 in column 1 with its box at 300 lands at 300 + 200 × 0.25 = 350. In column 0
          // with its box at 90 it lands at 340, past that page's right edge at 290, and is left to
          // the clip.
          return Pt{box.x + (g.plan_x(x) - static_cast<double>(col) * g.step_w) * k,
                    box.y + (g.plan_y(y) - static_cast<double>(r) * g.step_h) * k};
        };
        for (std::uint32_t i : cables[t]) {
          const Connection& conn = s.doc.connections.at_index(i);
          const CardBox& a = cards.boxes[cards.index_of(s.doc, conn.src_id)];
          const CardBox& b = cards.boxes[cards.index_of(s.doc, conn.dst_id)];
          const CableLook look = cable_look(conn);
          out.add(LineItem{map(a.centre_x(), a.centre_y()), map(b.centre_x(), b.centre_y()),
                           Stroke(look.colour, 1, look.dash)});
        }
        for (std::uint32_t i : pictures[t]) {
          const CanvasImage& im = s.doc.canvas_images.at_index(i);
          picture_item(out, s.pictures, im, map(im.x, im.y), sc);
        }
        for (std::uint32_t i : notes[t]) {
          const TextBox& tb = s.doc.textboxes.at_index(i);
          const auto [longest, lines] = note_lines(tb);
          note_box(out, tb, map(tb.x, tb.y), std::max(20 * sc, longest * 3.7 * sc),
                   std::max(8 * sc, 9.6 * lines * sc));
        }
        for (std::uint32_t i : devices[t]) {
          const CardBox& b = cards.boxes[i];
          const double w = std::max(3.0, b.w * sc), h = std::max(2.0, b.h * sc);
          // The radius has no upper limit here, unlike on the single page: a box 50 pixels wide
          // gets 3.
          device_box(out, s.doc.nodes.at_index(i), map(b.x, b.y), w, h, std::max(1.0, 0.06 * w), dark);
        }
        // A tile without objects gets no clip. The label is added after the range is closed, so
        // the clip does not touch it.
        if (clips && out.size() > part) clips->push_back({part, out.size(), box});
        add_text(out, s.texts, {box.x + 3, box.y + 3}, tile_label(r, col), {5}, Anchor::NW, LABEL_BLUE);
      }
    }

    if (s.show_legend) {
      // The legend has a cell of its own, for which preview_grid_layout counted one more column.
      const PixelBox lb = L.legend_box();
      draw_page(out, lb, dark);
      draw_legend_thumbnail(out, s.texts, lb.x + 4, lb.y + 4, lb.w - 8, lb.h - 8, dark);
      add_text(out, s.texts, {lb.x + lb.w / 2, lb.y + lb.h + 5}, T("pdf_legend_page"), {6, true},
               Anchor::Center, GREEN_TEXT);
    }
  }
  add_text(out, s.texts, {std::floor(c.w / 2), c.h - 12}, tile_summary(g.n_rows, g.n_cols, s.show_legend),
           {8, true}, Anchor::Center, GREEN_TEXT);
}

}  // namespace

// Width divided by height, so above 1 for a landscape page; about 1.41 for A4.
double page_ratio(const std::string& fmt) {
  const PageSize p = landscape_page(fmt);
  return p.w / p.h;
}

// Fits the largest page of the given ratio into the canvas, less the margins and 20 pixels for the
// captions. At ratio 1.5, a canvas of 800 by 600 leaves 768 by 548, which is narrower than the
// page, so the width decides: 768 by 512 at x 16. A canvas of 1000 by 600 is wide enough for the
// height to decide: 822 by 548 at x 89.
PixelBox single_page_box(CanvasPixels c, double ratio) {
  const double avail_w = c.w - 2 * CANVAS_PAD;
  const double avail_h = c.h - 2 * CANVAS_PAD - 20;
  // A canvas too small for margins and captions gives a default box, which draw_single_page
  // recognises by its size; it also keeps the division below away from zero.
  if (avail_w <= 0 || avail_h <= 0) return {};
  PixelBox b;
  if (avail_w / avail_h > ratio) {
    b.h = avail_h;
    b.w = b.h * ratio;
  } else {
    b.w = avail_w;
    b.h = b.w / ratio;
  }
  b.x = (c.w - b.w) / 2;
  b.y = CANVAS_PAD;
  return b;
}

// Gives all cells one size, first from the width and, if the rows are then too high, from the
// height. For a single page without legend at ratio 1.5, a canvas of 800 by 600 leaves 768 by 542
// and the page is 768 by 512. On 1000 by 600 the width would give a height of 645, so the page
// becomes 813 by 542. Columns and rows must be at least 1, since both are divisors.
PreviewGridLayout preview_grid_layout(CanvasPixels c, double ratio, long long n_cols, long long n_rows,
                                      bool legend) {
  PreviewGridLayout L;
  L.n_cols = n_cols;
  L.n_rows = n_rows;
  // The legend counts as one more column and so makes the plan pages smaller too.
  L.display_cols = n_cols + (legend ? 1 : 0);
  const double cols = static_cast<double>(L.display_cols), rows = static_cast<double>(n_rows);
  const double avail_w = c.w - 32 - (cols - 1) * L.gap;
  // The 26 pixels are kept free at the bottom for the summary line.
  const double avail_h = c.h - 32 - 26 - (rows - 1) * L.gap;
  L.page_pw = avail_w / cols;
  L.page_ph = L.page_pw / ratio;
  if (L.page_ph * rows + (rows - 1) * L.gap > avail_h) {
    L.page_ph = (avail_h - (rows - 1) * L.gap) / rows;
    L.page_pw = L.page_ph * ratio;
  }
  const double total_w = cols * L.page_pw + (cols - 1) * L.gap;
  const double total_h = rows * L.page_ph + (rows - 1) * L.gap;
  L.sx = (c.w - total_w) / 2;
  L.sy = 16 + (avail_h - total_h) / 2;
  return L;
}

std::string preview_window_title(const PdfExportOptions& o) {
  return T("pdf_preview_title") + " – " + o.fmt + " " + T("pdf_landscape");
}

std::string preview_header(const PdfExportOptions& o) {
  return T("pdf_preview_header") + "  –  " + o.fmt + " " + T("pdf_landscape");
}

// The scale is named for the tiled print alone and is limited first, so an option outside the
// range shows up as the limited value.
std::string preview_info_line(const PdfExportOptions& o) {
  std::string s = o.fmt + "  |  " + T("pdf_landscape") + "  |  ";
  if (o.multipage)
    s += T("pdf_multipage_lbl") + " " + format_real(clamp_print_scale(o.scale)) + "×";
  else
    s += T("pdf_single_lbl");
  return s;
}

// Row and column count from 0 in the code and from 1 in the label: row 0, column 2 becomes
// "Z1/S3".
std::string tile_label(long long row, long long col) {
  return "Z" + std::to_string(row + 1) + "/S" + std::to_string(col + 1);
}

// Two rows of three columns give "2 × 3 = 6" pages; with the legend, a second part adds one page
// and ends in 7.
std::string tile_summary(long long n_rows, long long n_cols, bool legend) {
  const std::string pages = T("pdf_pages_info");
  std::string s = std::to_string(n_rows) + " × " + std::to_string(n_cols) + " = " +
                  std::to_string(n_rows * n_cols) + " " + pages;
  if (legend) {
    s += "  +  1 " + T("pdf_legend_page") + " (" + T("pdf_legend_sep") +
         ")  =  " + std::to_string(n_rows * n_cols + 1) + " " + pages;
  }
  return s;
}

// A picture is decoded at its first request and kept under its id. A failed decode is kept too, as
// a null image, so broken data is not decoded again at each redraw. The data is read at that first
// request alone.
const QImage& PreviewPictures::get(const CanvasImage& image) {
  auto it = by_id_.find(image.id);
  if (it == by_id_.end()) it = by_id_.emplace(image.id, decode_picture(image.data_b64)).first;
  return it->second;
}

void draw_preview(DisplayList& out, const PreviewScene& scene, CanvasPixels canvas,
                  std::vector<PreviewClip>* clips) {
  out.clear();
  if (clips) clips->clear();
  // This check also protects single_page_extent, which reads the first card box without asking.
  if (scene.doc.nodes.empty()) {
    add_text(out, scene.texts, {std::floor(canvas.w / 2), std::floor(canvas.h / 2)},
             "(Keine Geräte vorhanden)", {10}, Anchor::Center, GREY_TEXT);
    return;
  }
  if (scene.options.multipage)
    draw_tile_grid(out, scene, canvas, clips);
  else
    draw_single_page(out, scene, canvas);
}

// Draws a small legend into the given box, used both inside the single page and on the legend's
// own page in the tiled preview; row height, dot and line length follow from the box size.
void draw_legend_thumbnail(DisplayList& out, TextLayouter& texts, double bx, double by, double bw, double bh,
                           bool dark) {
  struct Row {
    const char* text;
    std::uint32_t colour;
    int kind;  // 0 cable, 1 dashed cable, 2 separator, 3 state
  };
  // The table has its own names and colours and does not read the cable types or status colours,
  // so a change there has to be repeated here. The 7 in the row height and in the loop is the
  // number of entries.
  static constexpr Row rows[] = {
      {"CU", 0xf4a261, 0},    {"SM", 0x52b788, 1},      {"MM", 0x4fc3f7, 1},     {"", 0, 2},
      {"Aktiv", 0x22c55e, 3}, {"Inaktiv", 0xef4444, 3}, {"Geplant", 0xf59e0b, 3}};
  out.add(
      RectItem{{bx, by}, {bx + bw, by + bh}, Color::of(dark ? 0x1a2a3e : 0xf0f5ff), Stroke(LABEL_BLUE, 1)});
  add_text(out, texts, {bx + bw / 2, by + 6}, "Legende", {6, true}, Anchor::Center, LABEL_BLUE);
  // 16 pixels go to the title and the edge. A box 95 high gives rows of 79 / 7 = 11.3 pixels and a
  // dot radius of 3.2. Low boxes keep rows of 5 pixels and a radius of 2.
  const double row_h = std::max(5.0, (bh - 16) / 7);
  const double dot_r = std::max(2.0, std::min(4.0, row_h * 0.28));
  const double line_len = std::min(14.0, bw * 0.32);
  // One text column for lines and dots, so the labels stay aligned. A box 77 wide has lines of 14
  // pixels and its text 22 pixels from the left edge.
  const double text_x = bx + 3 + line_len + 5;
  for (int i = 0; i < 7; ++i) {
    const Row& r = rows[i];
    // The vertical centre of row i: the rows begin 14 pixels below the top, under the title.
    const double ry = by + 14 + i * row_h + row_h / 2;
    const Color colour = Color::of(r.colour);
    // The separator takes up a full row but has no label, hence the continue.
    if (r.kind == 2) {
      out.add(LineItem{{bx + 3, ry}, {bx + bw - 3, ry}, Stroke(Color::of(0x334155), 1)});
      continue;
    }
    if (r.kind == 3)
      out.add(
          OvalItem{{bx + 3, ry - dot_r}, {bx + 3 + 2 * dot_r, ry + dot_r}, colour, Stroke(Color::none(), 1)});
    else
      out.add(LineItem{
          {bx + 3, ry}, {bx + 3 + line_len, ry}, Stroke(colour, 2, r.kind == 1 ? Dash{3, 2} : Dash{})});
    add_text(out, texts, {text_x, ry}, r.text, {5}, Anchor::W, colour);
  }
}

}  // namespace kolvera::pdf
