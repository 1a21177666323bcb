/*
 * Draws a device card from top to bottom with a running y position, cy_cur, that each block moves
 * past what it drew. draw_node adds the body, then takes one of two layouts: icon at the left with
 * text beside it, or centred text when there is no icon image. Both leave cy_cur below their
 * content, and the category badge and the patch rows continue from there, while the status dot and
 * the lock hang from the top right corner. Distances scale with the zoom and font sizes come from
 * CardFonts::at. Cards may be drawn in parallel, so the icon cache is locked when a shared mutex
 * is given.
 */
#include "view/card_painter.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/text.h"
#include "geometry/card_size.h"

namespace kolvera {

namespace {

using namespace fixed_colors;

// Cuts to a whole number first, then applies the bound: at_least(5, 7 * 1.5) is 10, at_least(5, 7
// * 0.5) is 5.
int at_least(int m, double v) {
  return std::max(m, static_cast<int>(v));
}

Stroke line_of(Color c, double w) {
  return Stroke{c, w};
}

// An empty direction counts as missing only when e.rest lacks the key as well; a key that is
// present but empty does not.
bool richtung_missing(const PatchEntry& e) {
  return e.richtung.empty() && e.rest.lacks("richtung");
}

// Works in two passes: the first notes the middle of each row, the second draws the rows, and the
// bridges then join the noted middles. Both passes have to advance by the same lh_p + 2 * z per
// row, or the brackets miss their rows. With fsp 7 at zoom 1, lh_p is 11 and the middles are 13 px
// apart.
void draw_patch_section(PaintContext& c, const Node& node, double x1, double x2, double cy_cur, int fsp) {
  const double z = c.z();
  cy_cur += 3 * z;
  c.out.add(LineItem{{x1 + 8 * z, cy_cur}, {x2 - 8 * z, cy_cur}, line_of(c.pal.SEP, 1)});
  cy_cur += 5 * z;
  const double lh_p = fsp + 4 * z;

  // Keyed by the position in patch_entries, because bridges refer to that. Legacy bridge entries
  // get no row but still use up an index.
  std::map<std::size_t, double> row_cy_positions;
  double temp_y = cy_cur;
  for (std::size_t idx = 0; idx < node.patch_entries.size(); ++idx) {
    if (node.patch_entries[idx].is_legacy_bridge()) continue;
    row_cy_positions[idx] = temp_y + lh_p / 2;
    temp_y += lh_p + 2 * z;
  }
  std::vector<std::int64_t> bridge_idxs;
  for (const auto& b : node.patch_bridges) bridge_idxs.push_back(b.idx_a), bridge_idxs.push_back(b.idx_b);

  for (std::size_t idx = 0; idx < node.patch_entries.size(); ++idx) {
    const PatchEntry& e = node.patch_entries[idx];
    if (e.is_legacy_bridge()) continue;
    const bool incoming = patch_row_incoming(e);
    const Color badge = incoming ? GREEN : ORANGE;
    cy_cur += lh_p / 2;
    // The strip marks each row that a bridge names, even if that bridge is skipped below because
    // its other end has no row.
    if (std::find(bridge_idxs.begin(), bridge_idxs.end(), static_cast<std::int64_t>(idx)) !=
        bridge_idxs.end()) {
      const double ind_h = lh_p * 0.85;
      c.out.add(RectItem{{x1 + 2 * z, cy_cur - ind_h / 2}, {x1 + 4 * z, cy_cur + ind_h / 2}, ORANGE, {}});
    }
    const double badge_x = x1 + 6 * z, badge_w = 18 * z, badge_h = lh_p * 0.85;
    c.out.add(
        RectItem{{badge_x, cy_cur - badge_h / 2}, {badge_x + badge_w, cy_cur + badge_h / 2}, badge, {}});
    c.text({badge_x + badge_w / 2, cy_cur}, incoming ? "AN" : "AB", {fsp, true, false}, Anchor::Center,
           c.pal.BADGE_TXT);
    // The text starts 28 units from the left edge and wraps at NODE_W - 34, so it ends 6 units
    // before NODE_W. The width follows NODE_W, not the card's own width.
    c.text({badge_x + badge_w + 4 * z, cy_cur}, patch_row_text(e), {fsp, false, false}, Anchor::W,
           c.pal.PATCH_TXT, (NODE_W - 34) * z);
    cy_cur += lh_p / 2 + 2 * z;
  }

  if (node.patch_bridges.empty()) return;
  const int bm_px = bridge_margin(node);
  // All bridges share this x, so those with overlapping row ranges run on the same vertical line
  // and are told apart by stubs and labels.
  const double spine_x = x2 - at_least(3, 4 * z);
  // The stubs take 35% of the bridge margin: a margin of 40 at zoom 1 gives 14 px, and they stay
  // at least 8 px long.
  const int stub_w = at_least(8, bm_px * z * 0.35);
  const int lbl_fs = at_least(5, fsp * 0.85);
  const int spine_w = at_least(2, 2 * z), stub_lw = at_least(1, 1.5 * z), lbl_gap = at_least(2, 2 * z);
  for (const auto& b : node.patch_bridges) {
    if (b.idx_a < 0 || b.idx_b < 0) continue;
    auto a = row_cy_positions.find(static_cast<std::size_t>(b.idx_a));
    auto bb = row_cy_positions.find(static_cast<std::size_t>(b.idx_b));
    // An index past the end, or one of a legacy entry, has no noted row, and the bridge is left
    // out.
    if (a == row_cy_positions.end() || bb == row_cy_positions.end()) continue;
    const double ya = a->second, yb = bb->second;
    c.out.add(LineItem{{spine_x, ya}, {spine_x, yb}, line_of(ORANGE, spine_w)});
    c.out.add(LineItem{{spine_x - stub_w, ya}, {spine_x, ya}, line_of(ORANGE, stub_lw)});
    c.out.add(LineItem{{spine_x - stub_w, yb}, {spine_x, yb}, line_of(ORANGE, stub_lw)});
    c.text({spine_x - stub_w - lbl_gap, (ya + yb) / 2}, b.label, {lbl_fs, true, false}, Anchor::E, ORANGE);
  }
}

// The separator, the first three note lines and the cursor below them.
double draw_notes(PaintContext& c, const Node& node, double x1, double x2, double mid_x, double cy_cur,
                  int nw, int fsp) {
  const double z = c.z();
  c.out.add(LineItem{{x1 + 8 * z, cy_cur}, {x2 - 8 * z, cy_cur}, line_of(c.pal.NODE_SEP, 1)});
  cy_cur += 6 * z;
  std::vector<std::string> lines = split_lines(node.info);
  if (lines.size() > 3) lines.resize(3);
  std::string note_text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) note_text += '\n';
    note_text += lines[i];
  }
  cy_cur += (fsp + 2 * z) / 2;
  c.text({mid_x, cy_cur}, std::move(note_text), {fsp, false, true}, Anchor::Center, c.pal.NOTE,
         (nw - 14) * z);
  // The text is placed by its middle, so the cursor moves on by half the block: three lines of 9
  // px add 13.5.
  cy_cur += (fsp + 2 * z) / 2 * static_cast<double>(lines.size());
  return cy_cur;
}

// A name wider than its line breaks into more. Its block is placed by its middle, so the lines would
// climb over the card's top border: they go down from where a single line sits instead. Returns the
// height the name takes beyond one line, for what follows it.
double lines_go_down(PaintContext& c, TextItem& name) {
  // Without a layout the number of lines is not known here. A lane is flagged as needing the UI
  // thread, and the name counts as one line for now.
  if (!name.layout && c.lane) c.lane->needs_ui_thread = true;
  if (!name.layout || name.layout->line_count() < 2) return 0;
  const double extra = name.layout->height() - name.layout->line_height;
  // Three lines of 14 px are 28 px taller than one; moving the middle down by 14 keeps the first
  // line where a single line would be. This holds for anchors centred vertically, which both
  // callers use.
  name.at.y += extra / 2;
  return extra;
}

}  // namespace

// The lower bounds take over when zoomed out: at zoom 0.5 the first size would be 5 and becomes 7.
// make_card_fonts and draw_node both take their sizes from here, so they agree.
CardFonts CardFonts::at(double z) {
  return {at_least(7, 11 * z), at_least(6, 10 * z), at_least(5, 7 * z), at_least(6, 8 * z),
          at_least(5, 6 * z)};
}

void make_card_fonts(PaintContext& c) {
  // The result is dropped; the call is for its effect on the text cache, with the size and weight
  // draw_node uses for names.
  c.caches.texts.metrics({CardFonts::at(c.z()).name, true, false});
}

// Empty parts leave no separator behind: patchfeld "3" and port "12" without a ziel give "PF3 /
// 12".
std::string patch_row_text(const PatchEntry& e) {
  std::string rest;
  const auto add = [&rest](std::string_view part) {
    if (part.empty()) return;
    if (!rest.empty()) rest += " / ";
    rest += part;
  };
  if (!e.patchfeld.empty()) add("PF" + e.patchfeld);
  add(e.port);
  add(e.ziel);
  return rest;
}

// A missing direction counts as incoming; any other value than "ankommend", including one present
// but empty, makes the row outgoing.
bool patch_row_incoming(const PatchEntry& e) {
  return e.richtung == "ankommend" || richtung_missing(e);
}

// Returns a null image when the device has no icon or PIL_OK is false, and draw_node then uses the
// centred layout. The size follows the same formula as icon_size there, so the separator beside
// the icon fits.
QImage get_icon_image(PaintContext& c, const Node& node, int icon_px) {
  if (node.icon_b64.empty() || !PIL_OK) return {};
  const int size = at_least(8, icon_px * c.z());
  std::unique_lock<std::mutex> lock;
  // Held until the cache has returned the image, so lanes sharing the mutex take turns in the icon
  // cache.
  if (c.shared) lock = std::unique_lock<std::mutex>(*c.shared);
  return c.caches.icons.get(node.id, node.icon_b64, size, c.doc.revision());
}

RoundRectItem card_body(const PaintContext& c, const Node& node, const CardBox& card, bool dimmed) {
  const double z = c.z();
  const double x = node.x.value(), y = node.y.value();
  const double x1 = c.cx(x), y1 = c.cy(y), x2 = c.cx(x + card.w), y2 = c.cy(y + card.h);
  const bool selected = c.st.selected_node && *c.st.selected_node == node.id;
  Color bord = selected                    ? c.pal.SEL
               : node.border_color.empty() ? c.pal.NODE_BORD
                                           : Color::parse_or(node.border_color, c.pal.NODE_BORD);
  // Dimming replaces the selection's border colour, but a selected card keeps its width of 3.
  // Border widths do not scale with the zoom.
  if (dimmed) bord = DIM_BORDER;
  const int bw = selected ? 3 : 2;
  // The cap keeps the corners from overlapping on a low card: at zoom 1 a card 10 px high gets a
  // radius of 5 instead of 8.
  const double r = std::min(8 * z, (y2 - y1) / 2);
  const Color fill = dimmed                  ? DIM_FILL
                     : node.bg_color.empty() ? c.pal.NODE_FILL
                                             : Color::parse_or(node.bg_color, c.pal.NODE_FILL);
  return RoundRectItem{{x1, y1}, {x2, y2}, r, fill, line_of(bord, bw)};
}

void draw_node(PaintContext& c, const Node& node, const CardBox& card, bool dimmed) {
  const double z = c.z();
  const int nw = card.w;
  const double x = node.x.value(), y = node.y.value();
  const double x1 = c.cx(x), y1 = c.cy(y), x2 = c.cx(x + nw);
  const double mid_x = (x1 + x2) / 2;
  const CardFonts f = CardFonts::at(z);

  c.out.add(card_body(c, node, card, dimmed));

  double cy_cur = 0;
  const QImage icon = get_icon_image(c, node, ICON_PX);
  if (!icon.isNull()) {
    const int icon_size = at_least(8, ICON_PX * z);
    const double pad = 8 * z;
    const double NAME_H = 15 * z, SUB_H = 13 * z, GAP_NAME = 6 * z, GAP_IP = 6 * z;
    const bool has_sub = !node.haus.empty() || !node.raum.empty() || !node.ip.empty();
    // This sum has to mirror the steps ty takes below, or the block sits off centre beside the
    // icon. Name, haus and ip at zoom 1 give 15 + 6 + 13 + 13 + 6 = 53, and the area is then at
    // least 61 high.
    double text_h = NAME_H;
    if (has_sub) text_h += GAP_NAME;
    if (!node.haus.empty()) text_h += SUB_H;
    if (!node.raum.empty()) text_h += SUB_H;
    if (!node.ip.empty()) text_h += SUB_H;
    if (!node.ip.empty() && (!node.haus.empty() || !node.raum.empty())) text_h += GAP_IP;
    const double icon_area = std::max<double>(icon_size, text_h + 8 * z);

    c.out.add(ImageItem{{x1 + pad, y1 + pad}, Anchor::NW, icon, 0, 0, "icon " + std::to_string(node.id)});
    const double sep_x = x1 + pad + icon_size + 5 * z;
    c.out.add(LineItem{{sep_x, y1 + 6 * z}, {sep_x, y1 + icon_area + pad}, line_of(c.pal.SEP, 1)});
    const double text_x = sep_x + 6 * z;
    // text_x lies 19 units plus the icon from the left edge, so this width ends 5 units before the
    // right border.
    const double text_w = nw * z - icon_size - pad - 16 * z;
    double ty = y1 + pad + (icon_area - text_h) / 2 + NAME_H / 2;
    const double name_extra = lines_go_down(
        c, c.text({text_x, ty}, node.name, {f.name, true, false}, Anchor::W, c.pal.TEXT, text_w));
    // Extra name lines are not part of text_h, so they are added here for the lines below and
    // again to cy_cur for what follows the block.
    ty += NAME_H / 2 + name_extra;
    if (has_sub) {
      ty += GAP_NAME;
      const auto sub = [&](std::string text, Color colour) {
        ty += SUB_H / 2;
        c.text({text_x, ty}, std::move(text), {f.sub, false, false}, Anchor::W, colour, text_w);
        ty += SUB_H / 2;
      };
      if (!node.haus.empty()) sub(node.haus, c.pal.MUTED);
      if (!node.raum.empty()) sub(node.raum, c.pal.MUTED);
      if (!node.ip.empty()) {
        if (!node.haus.empty() || !node.raum.empty()) ty += GAP_IP;
        sub("IP:" + node.ip, c.pal.IP);
      }
    }
    cy_cur = y1 + pad + icon_area + 4 * z + name_extra;
    if (!node.info.empty()) cy_cur = draw_notes(c, node, x1, x2, mid_x, cy_cur, nw, f.small);
  } else {
    const double wrap = (nw - 12) * z;
    // Texts are placed by their middle, so each one moves the cursor half a line before drawing
    // and half a line plus a gap after.
    cy_cur = y1 + 10 * z + (f.name + 5 * z) / 2;
    cy_cur += lines_go_down(
        c, c.text({mid_x, cy_cur}, node.name, {f.name, true, false}, Anchor::Center, c.pal.TEXT, wrap));
    cy_cur += (f.name + 5 * z) / 2 + 2 * z;
    if (!node.haus.empty() || !node.raum.empty() || !node.ip.empty() || !node.info.empty()) cy_cur += 5 * z;
    for (const std::string* loc : {&node.haus, &node.raum}) {
      if (loc->empty()) continue;
      cy_cur += (f.sub + 4 * z) / 2;
      c.text({mid_x, cy_cur}, *loc, {f.sub, false, false}, Anchor::Center, c.pal.MUTED, wrap);
      cy_cur += (f.sub + 4 * z) / 2 + 2 * z;
    }
    if (!node.ip.empty()) {
      cy_cur += 5 * z;
      cy_cur += (f.sub + 3 * z) / 2;
      c.text({mid_x, cy_cur}, "IP:" + node.ip, {f.sub, false, false}, Anchor::Center, c.pal.IP, wrap);
      cy_cur += (f.sub + 3 * z) / 2 + 2 * z;
    }
    if (!node.info.empty()) {
      cy_cur += 6 * z;
      cy_cur = draw_notes(c, node, x1, x2, mid_x, cy_cur, nw, f.small);
    }
  }

  // At zoom 1 the radius is 6 and the dot spans x2 - 14 to x2 - 2; zoomed out it stays at 5 px.
  // The lock's position below is derived from it.
  const double sr = std::max(5.0, 6 * z);
  const Color status = Color::parse_or(Node::status_color(node.status), STATUS_DEFAULT);
  c.out.add(OvalItem{{x2 - 2 * sr - 2 * z, y1 + 2 * z}, {x2 - 2 * z, y1 + 2 * sr + 2 * z}, status, {}},
            "status");

  if (c.st.locked_nodes.count(node.id))
    c.text({x2 - 2 * sr - 4 * z, y1 + 2 * sr + 4 * z}, "🔒", {f.lock, false, false}, Anchor::NE,
           Color::of(0));

  if (!node.kategorie.empty()) {
    // The width is estimated at 0.55 of the font size per code point rather than measured: six
    // characters at size 6 and zoom 1 give 19.8 + 8 = 27.8 px.
    const double kw =
        static_cast<double>(cp_length(node.kategorie) * static_cast<std::size_t>(f.badge)) * 0.55 + 8 * z;
    const double kh = f.badge * 1.6;
    const double kx = x1 + 4 * z, ky = cy_cur + 2 * z;
    c.out.add(RectItem{{kx, ky}, {kx + kw, ky + kh}, HANDLE_GREY, {}}, "kat");
    c.text({kx + kw / 2, ky + kh / 2}, node.kategorie, {f.badge, false, false}, Anchor::Center, BADGE_TEXT);
    cy_cur += kh + 4 * z;
  }

  // Has to come last, since cy_cur is passed by value and the height of the rows does not come
  // back.
  if (!node.patch_entries.empty()) draw_patch_section(c, node, x1, x2, cy_cur, f.small);
}

}  // namespace kolvera
