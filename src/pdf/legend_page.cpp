/*
 * Draws a complete legend page on the caller's canvas, working down from the top with one running
 * y. The rows come straight from CABLE_TYPES and Node::STATUS_COLORS, so a new table entry gets
 * its row without a change here. There is no page break, so both tables have to fit the given
 * page.
 */
#include "pdf/legend_page.h"

#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "pdf/design.h"

namespace kolvera::pdf {

namespace {

std::string_view status_label(std::string_view key) {
  if (key == "aktiv") return "Aktiv";
  if (key == "inaktiv") return "Inaktiv";
  if (key == "geplant") return "Geplant";
  // An unknown key is its own label; the view then still points at the caller's text.
  return key;
}

}  // namespace

void draw_legend_page(Canvas& c, PageSize size, bool dark_mode) {
  const double M = mm(20);
  const double lh = mm(7);
  const double sample = mm(25);
  const Rgb heading = pick(dark_mode, {0.55, 0.63, 0.75}, {0.2, 0.28, 0.42});
  const Rgb footer = pick(dark_mode, {0.42, 0.46, 0.55}, {0.5, 0.55, 0.65});

  c.begin_page(size);
  c.set_fill(pick(dark_mode, PAGE_BG_DARK, PAGE_BG_LIGHT));
  c.rect(0, 0, size.w, size.h, true, false);

  c.set_font(Font::HelveticaBold, 14);
  c.set_fill(HEADING_BLUE);
  c.draw_string(M, size.h - M - mm(5), "Legende");

  c.set_stroke({0.18, 0.29, 0.41});
  c.set_line_width(0.5);
  c.line(M, size.h - M - mm(9), size.w - M, size.h - M - mm(9));

  const double x = M;
  double y = size.h - M - mm(22);
  c.set_font(Font::HelveticaBold, 10);
  c.set_fill(heading);
  c.draw_string(x, y, "Kabeltypen:");
  y -= lh;
  for (const CableType& t : CABLE_TYPES) {
    const Rgb col = hex_rgb(t.color);
    c.set_stroke(col);
    c.set_line_width(1.8);
    // The dash stays in force until set_solid, which must follow the sample line.
    c.set_dash(std::vector<double>(t.dash.begin(), t.dash.end()));
    c.line(x, y + 0.4 * lh, x + sample, y + 0.4 * lh);
    c.set_solid();
    c.set_font(Font::HelveticaBold, 9);
    c.set_fill(col);
    c.draw_string(x + sample + mm(3), y + 0.15 * lh, std::string(t.label) + "  –  " + std::string(t.name));
    y -= lh;
  }

  // y is already one row down; another 5.6 mm separates the blocks.
  y -= 0.8 * lh;
  c.set_font(Font::HelveticaBold, 10);
  c.set_fill(heading);
  c.draw_string(x, y, "Status:");
  y -= lh;
  for (const StatusColor& s : Node::STATUS_COLORS) {
    const Rgb col = hex_rgb(s.color);
    c.set_fill(col);
    // Centre offset and radius are equal, so the dot's left edge meets the margin.
    c.circle(x + mm(2.5), y + 0.4 * lh, mm(2.5), true, false);
    c.set_font(Font::Helvetica, 9);
    c.draw_string(x + sample + mm(3), y + 0.15 * lh, status_label(s.status));
    y -= lh;
  }

  c.set_font(Font::Helvetica, 7);
  c.set_fill(footer);
  c.draw_centred_string(size.w / 2, M / 2, "Legende – Kolvera");
}

}  // namespace kolvera::pdf
