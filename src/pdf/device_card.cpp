/*
 * Paints a device card in layers: the body, the icon with its separator, the text block centred in
 * the space above the patch area, and last the lower part. Page y grows upwards, so boxes are
 * placed by their bottom edge and rows advance by subtracting from y. The patch area's height is
 * worked out once from the entries and moves both the text block and the lower part up. Colours,
 * line widths and fonts stay set on the canvas, so each step sets what it needs before drawing.
 */
#include "pdf/device_card.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "common/theme.h"
#include "geometry/constants.h"
#include "pdf/design.h"

namespace kolvera::pdf {

namespace {

constexpr Rgb SEPARATOR{0.18, 0.29, 0.41};
constexpr Rgb BRIDGE_ORANGE{0.96, 0.64, 0.28};
constexpr Rgb BADGE_AN{0.32, 0.72, 0.53}, BADGE_AB{0.96, 0.64, 0.38};
constexpr Rgb BADGE_TEXT{0.07, 0.1, 0.15};
constexpr Rgb KAT_BADGE{0.22, 0.28, 0.38}, KAT_TEXT{0.58, 0.64, 0.75};
constexpr Rgb IP_BLUE{0.12, 0.6, 0.87};

// The fallback stands in only for an absent key; a stored empty string stays empty. Values of
// other types come out as JSON text, so the number 7 reads "7".
std::string extra_text(const PatchEntry& e, const char* key, std::string fallback) {
  auto it = e.rest.extra.find(key);
  if (it == e.rest.extra.end()) return fallback;
  if (it->is_string()) return it->get_ref<const std::string&>();
  return it->dump();
}

// A row whose direction was never stored reads as incoming.
bool incoming(const PatchEntry& e) {
  // An empty richtung alone is not enough: when `rest` does not report the key as lacking, the row
  // counts as outgoing, like one with any other word.
  return e.richtung == "ankommend" || (e.richtung.empty() && e.rest.lacks("richtung"));
}

// Works in two directions from the top of the patch area, y_bot + patch_h: rows are stacked
// downwards from it, the note and the category badge sit above it. With patch_h at 0 that line is
// the card's bottom edge.
void draw_lower_part(Canvas& c, const Node& node, double x1, double w, double y_bot, double patch_h,
                     double scale, bool dark) {
  const double y_bot_text = y_bot + patch_h;
  if (!node.patch_entries.empty()) {
    const double sep_y = y_bot + patch_h;
    c.set_stroke(SEPARATOR);
    c.set_line_width(std::max(0.2, 0.5 * scale));
    c.line(x1 + 4, sep_y, x1 + w - 4, sep_y);
    double top = sep_y;
    for (const PatchEntry& e : node.patch_entries) {
      if (e.is_legacy_bridge()) {
        const double brow_h = 8 * scale;
        const double row_cy = top - brow_h / 2;
        const std::string lbl = one_run(extra_text(e, "label", "Brücke"));
        const double cx_n = x1 + w / 2;
        // The gap left in the line for the arc, at most 35 % of the card's width: at scale 1 a
        // card 70 wide gets 24.5 instead of 30, so the line stops 12.25 either side of the centre.
        const double bw2 = std::min(30 * scale, 0.35 * w);
        c.set_stroke(BRIDGE_ORANGE);
        c.set_line_width(0.8);
        c.line(x1 + 4, row_cy, cx_n - bw2 / 2, row_cy);
        c.line(cx_n + bw2 / 2, row_cy, x1 + w - 4, row_cy);
        // Upper half of the ellipse in the box (cx_n ± bw2/2, row_cy - 0.7 brow_h … row_cy + 0.3 brow_h).
        c.arc_path(cx_n, row_cy - 0.2 * brow_h, bw2 / 2, brow_h / 2, 0, 180, true);
        c.paint(true, false);
        c.set_font(Font::HelveticaBold, std::max(2.0, 5 * scale));
        c.set_fill(BRIDGE_ORANGE);
        c.draw_centred_string(cx_n, row_cy + 0.35 * brow_h, lbl);
        top -= brow_h;
        continue;
      }
      // This height and the bridge row's 8 are the ones patch_area_units counts; changing one side
      // alone makes the rows miss the reserved area.
      const double row_h = 10 * scale;
      const bool an = incoming(e);
      const double row_cy = top - row_h / 2;
      const double bw2 = 13 * scale, bh2 = 0.75 * row_h;
      c.set_fill(an ? BADGE_AN : BADGE_AB);
      c.rect(x1 + 4, row_cy - bh2 / 2, bw2, bh2, true, false);
      c.set_fill(BADGE_TEXT);
      c.set_font(Font::HelveticaBold, std::max(2.0, 5.5 * scale));
      // The baseline lies a fixed 1.5 points under the row's middle, whatever the scale, as does
      // the text beside the badge.
      c.draw_centred_string(x1 + 4 + bw2 / 2, row_cy - 1.5, an ? "AN" : "AB");
      std::string rest;
      // Skips empty parts so no separator is left dangling: patch field "3", no port and target
      // "SW1" give "PF3 / SW1".
      auto add = [&rest](const std::string& part) {
        if (part.empty()) return;
        if (!rest.empty()) rest += " / ";
        rest += part;
      };
      add(e.patchfeld.empty() ? std::string() : "PF" + e.patchfeld);
      add(e.port);
      add(e.ziel);
      c.set_fill(pick(dark, {0.75, 0.82, 0.91}, {0.2, 0.28, 0.4}));
      c.set_font(Font::Helvetica, std::max(2.0, 5.5 * scale));
      c.draw_string(x1 + 4 + bw2 + 3, row_cy - 1.5, one_run(rest));
      top -= row_h;
    }
  }
  if (!node.info.empty()) {
    const auto lines = split_lines(node.info);
    std::string note;
    // At most three lines are taken, and the joined note is then cut to 60 code points, so a long
    // first line can push out the others.
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) {
      if (i) note += "  ";
      note += lines[i];
    }
    c.set_fill(pick(dark, {0.12, 0.72, 0.53}, {0.05, 0.47, 0.42}));
    c.set_font(Font::HelveticaOblique, 6 * scale);
    c.draw_centred_string(x1 + w / 2, y_bot_text + 4 * scale, cp_left(note, 60));
  }
  if (!node.kategorie.empty()) {
    const std::string kat = one_run(node.kategorie);
    const double fsize_kat = std::max(4.0, 5 * scale);
    // The width is estimated from the number of characters, not measured: at scale 1 a six-letter
    // category gives 6 * 5 * 0.65 + 6 = 25.5.
    const double kw = static_cast<double>(cp_length(kat)) * fsize_kat * 0.65 + 6 * scale;
    const double kh = 1.6 * fsize_kat;
    const double kx = x1 + 4 * scale, ky = y_bot + patch_h + 2 * scale;
    c.set_fill(KAT_BADGE);
    c.round_rect(kx, ky, kw, kh, 0.3 * kh, true, false);
    c.set_fill(KAT_TEXT);
    c.set_font(Font::HelveticaBold, fsize_kat);
    c.draw_centred_string(kx + kw / 2, ky + 0.22 * kh, kat);
  }
}

}  // namespace

double patch_area_units(const Node& node) {
  if (node.patch_entries.empty()) return 0;
  const auto bridges =
      static_cast<double>(std::count_if(node.patch_entries.begin(), node.patch_entries.end(),
                                        [](const PatchEntry& e) { return e.is_legacy_bridge(); }));
  const double normal = static_cast<double>(node.patch_entries.size()) - bridges;
  // The last 8 units are room beyond the rows: two normal entries and one bridge give 20 + 8 + 8 =
  // 36.
  return normal * 10 + bridges * 8 + 8;
}

void draw_device_card(Canvas& c, const Node& node, const CardBox& box, double x1, double y_top, double scale,
                      const CardStyle& style) {
  const bool dark = style.dark_mode;
  const double w = box.w * scale, h = box.h * scale;
  // Capped at half the height, so the corners of a very flat card do not overlap.
  const double rr = std::min(6 * scale, h / 2);
  // Only an empty colour takes the theme's; an unreadable one gives FALLBACK_RGB, as hex_rgb does
  // not report failure.
  const Rgb fill = !node.bg_color.empty() ? hex_rgb(node.bg_color)
                                          : hex_rgb(dark ? DARK_THEME.NODE_FILL : LIGHT_THEME.NODE_FILL);
  const Rgb border = !node.border_color.empty()
                         ? hex_rgb(node.border_color)
                         : hex_rgb(dark ? DARK_THEME.NODE_BORD : LIGHT_THEME.NODE_BORD);
  const double y_bot = y_top - h;
  c.set_fill(fill);
  c.set_stroke(border);
  c.set_line_width(std::max(0.3, style.border_factor * scale));
  if (style.fill_then_stroke) {
    c.round_rect(x1, y_bot, w, h, rr, true, false);
    c.round_rect(x1, y_bot, w, h, rr, false, true);
  } else {
    c.round_rect(x1, y_bot, w, h, rr, true, true);
  }

  const double patch_h = style.reserve_patch_area ? patch_area_units(node) * scale : 0;
  const double y_bot_text = y_bot + patch_h;
  const double text_area_h = h - patch_h;
  const double pad = 5 * scale;
  const double fsize_name = 9 * scale, fsize_sub = 7 * scale;
  const double NAME_H = fsize_name * 1.5, SUB_H = fsize_sub * 1.6;
  const double GAP_NAME = 2 * scale, GAP_IP = 2 * scale;

  // Building, room and IP lines; the IP line, when present, is the last.
  std::vector<std::pair<bool, std::string>> sub_lines;  // (is_ip, text)
  if (!node.haus.empty()) sub_lines.emplace_back(false, one_run(node.haus));
  if (!node.raum.empty()) sub_lines.emplace_back(false, one_run(node.raum));
  if (!node.ip.empty()) sub_lines.emplace_back(true, "IP:" + one_run(node.ip));
  // This sum has to follow the same gaps and steps as the drawing loop further down, otherwise the
  // block is no longer centred.
  double total_txt_h = NAME_H;
  if (!sub_lines.empty()) {
    total_txt_h += GAP_NAME;
    for (std::size_t i = 0; i < sub_lines.size(); ++i)
      total_txt_h += (sub_lines[i].first && i > 0 ? GAP_IP : 0) + SUB_H;
  }
  // Text is placed by its baseline, here a quarter of NAME_H below the block's top. At scale 1, a
  // name with just an IP line is 13.5 + 2 + 11.2 = 26.7 high, so the name's baseline lies 13.35 -
  // 3.375 = 9.975 above the middle.
  const double start_y = y_bot_text + text_area_h / 2 + total_txt_h / 2 - NAME_H * 0.25;

  bool icon_layout = false;
  double text_x = 0;
  if (!node.icon_b64.empty() && PIL_OK) {
    const double icon_size = std::min(30 * scale, 0.4 * h);
    const double icon_x = x1 + pad, icon_y = y_bot_text + text_area_h / 2 - icon_size / 2;
    // The call both draws and reports success; the separator and the left-aligned layout follow
    // only once the icon is on the page.
    if (icon_size > 0 && c.draw_image_b64(node.icon_b64, icon_x, icon_y, icon_size, icon_size)) {
      icon_layout = true;
      const double sep_x = icon_x + icon_size + 3 * scale;
      c.set_stroke(SEPARATOR);
      c.set_line_width(style.separator_width >= 0 ? style.separator_width : std::max(0.2, 0.4 * scale));
      c.line(sep_x, y_bot_text + pad, sep_x, y_top - pad);
      text_x = sep_x + 3 * scale;
    }
  }
  const double cx_node = x1 + w / 2;
  // Name and detail lines share this choice: left-aligned beside the separator with an icon,
  // centred on the whole card without one.
  auto put = [&](double y, const std::string& text) {
    if (icon_layout)
      c.draw_string(text_x, y, text);
    else
      c.draw_centred_string(cx_node, y, text);
  };
  double pdf_ty = start_y;
  c.set_fill(pick(dark, {0.89, 0.91, 0.94}, {0.08, 0.1, 0.15}));
  c.set_font(Font::HelveticaBold, fsize_name);
  put(pdf_ty, one_run(node.name));
  pdf_ty -= NAME_H;
  if (!sub_lines.empty()) {
    pdf_ty -= GAP_NAME;
    for (std::size_t i = 0; i < sub_lines.size(); ++i) {
      const auto& [is_ip, text] = sub_lines[i];
      // An IP line directly under the name already has GAP_NAME above it, so the extra gap applies
      // only after a building or room line.
      if (is_ip && i > 0) pdf_ty -= GAP_IP;
      c.set_fill(is_ip ? IP_BLUE : pick(dark, {0.42, 0.46, 0.55}, {0.35, 0.4, 0.5}));
      c.set_font(Font::Helvetica, fsize_sub);
      put(pdf_ty, text);
      pdf_ty -= SUB_H;
    }
  }
  if (style.lower_part) draw_lower_part(c, node, x1, w, y_bot, patch_h, scale, dark);
}

}  // namespace kolvera::pdf
