/*
 * Adds up card sizes from code-point counts and from which fields are filled. Every width goes
 * through text_lines_width for the common lines and base_width for rounding and the minimum. A
 * full width also lets the patch rows compete for the widest line before base_width, and adds the
 * bridge margin after it. The height is summed block by block from top to bottom and does not
 * depend on the width.
 */
#include "geometry/card_size.h"

#include <algorithm>

#include "common/numbers.h"
#include "common/text.h"
#include "geometry/constants.h"

namespace kolvera {

namespace {

constexpr double PAD = 28;
constexpr double ICON_EXTRA = 56;
constexpr double PATCH_EXTRA = 30;

double measure_count(std::size_t chars, int font_size, bool bold) {
  // Multiplied in this order so that the result matches to the last bit wherever it is computed.
  return (static_cast<double>(chars) * font_size) * (bold ? 0.65 : 0.6);
}

// The lines that every card has: name, building, room, IP. Returns the widest estimate.
double text_lines_width(std::string_view name, std::string_view haus, std::string_view raum,
                        std::string_view ip, bool has_icon) {
  const double extra = has_icon ? ICON_EXTRA : 0.0;
  // The name counts even when empty, so the result is at least 28, or 84 with an icon. Thirty
  // characters beside an icon give 30 * 11 * 0.65 + 28 + 56 = 298.5.
  double widest = measure_text_width(name, 11, true) + PAD + extra;
  if (!haus.empty()) widest = std::max(widest, measure_text_width(haus, 10) + PAD + extra);
  if (!raum.empty()) widest = std::max(widest, measure_text_width(raum, 10) + PAD + extra);
  // The IP line reads "IP:" directly followed by the address.
  if (!ip.empty()) widest = std::max(widest, measure_count(3 + cp_length(ip), 10, false) + PAD + extra);
  return widest;
}

// The fraction is cut before the 10 is added, so 298.5 becomes 308; anything below 211 ends at
// NODE_W.
int base_width(double widest) {
  return static_cast<int>(std::max<std::int64_t>(NODE_W, trunc_to_int(widest) + 10));
}

// Code points of a patch row's line: "PF<panel> / <port> / <target>", empty parts left out.
std::size_t patch_line_length(const PatchEntry& e) {
  // "PF" counts 2 and each " / " between filled parts counts 3: panel "A1" with port "12" and no
  // target is 4 + 2 + 3 = 9.
  std::size_t len = 0, parts = 0;
  if (!e.patchfeld.empty()) len += 2 + cp_length(e.patchfeld), ++parts;
  if (!e.port.empty()) len += cp_length(e.port), ++parts;
  if (!e.ziel.empty()) len += cp_length(e.ziel), ++parts;
  if (parts > 1) len += 3 * (parts - 1);
  return len;
}

// The view points into the string held by `d`, so it must not outlive `d` or a change to that
// member.
std::string_view text_member(const Json& d, const char* key) {
  auto it = d.find(key);
  if (it == d.end() || !it->is_string()) return {};
  return it->get_ref<const std::string&>();
}

std::string_view text_member(JsonElement d, const char* key) {
  std::string_view s;
  // A value that is not an object yields empty texts here, so the callers need no check of their
  // own.
  if (!d.is_object()) return {};
  if (d[key].get(s) != simdjson::SUCCESS) return {};
  return s;
}

template <class D>
int width_from_dict(const D& d) {
  return base_width(text_lines_width(text_member(d, "name"), text_member(d, "haus"), text_member(d, "raum"),
                                     text_member(d, "ip"), !text_member(d, "icon_b64").empty()));
}

}  // namespace

double measure_text_width(std::string_view text, int font_size, bool bold) {
  return measure_count(cp_length(text), font_size, bold);
}

int bridge_margin(const Node& node) {
  std::size_t max_lbl = 0;
  bool any = false;
  for (const auto& b : node.patch_bridges) {
    if (!b.usable()) continue;  // kept for the file only, never drawn
    any = true;
    max_lbl = std::max(max_lbl, cp_length(b.label));
  }
  // Kept apart from an empty label: a usable bridge without text still needs 14 + 8 + 6 = 28, and
  // a label of 9 characters makes it 35 + 28 = 63.
  if (!any) return 0;
  const auto lbl_px = trunc_to_int((static_cast<double>(max_lbl) * 6) * 0.65);
  constexpr int stub_px = 14, spine_px = 8;
  return static_cast<int>(lbl_px + stub_px + spine_px + 6);
}

int calc_node_width(const Node& node) {
  double widest = text_lines_width(node.name, node.haus, node.raum, node.ip, !node.icon_b64.empty());
  for (const auto& e : node.patch_entries) {
    // Legacy bridge entries are not drawn as rows; node_height skips them too, and both must agree
    // on what a row is.
    if (e.is_legacy_bridge()) continue;
    widest = std::max(widest, measure_count(patch_line_length(e), 8, false) + PAD + PATCH_EXTRA);
  }
  // The margin is added after the minimum, so a narrow card with an unlabelled bridge is 248 wide,
  // not 220.
  return base_width(widest) + bridge_margin(node);
}

int node_height(const Node& node, bool images_available) {
  const bool has_haus = !node.haus.empty(), has_raum = !node.raum.empty(), has_ip = !node.ip.empty();
  const bool has_info = !node.info.empty();
  int h = 0;
  if (!node.icon_b64.empty() && images_available) {
    constexpr int icon_px = 48, NAME_H = 15, SUB_H = 13, GAP_NAME = 6, GAP_IP = 6;
    int text_h = NAME_H;
    // One gap separates the name from whatever follows, however many lines that is.
    if (has_haus || has_raum || has_ip) text_h += GAP_NAME;
    if (has_haus) text_h += SUB_H;
    if (has_raum) text_h += SUB_H;
    if (has_ip) {
      if (has_haus || has_raum) text_h += GAP_IP;
      text_h += SUB_H;
    }
    // The taller of icon and text block decides. A name alone gives 8 + 48 + 8 = 64; with
    // building, room and IP the text needs 66 + 8, which makes 90.
    h = 8 + std::max(icon_px, text_h + 8) + 8;
  } else {
    h = 40;
    if (has_haus || has_raum || has_ip || has_info) h += 8;
    if (has_haus) h += 18;
    if (has_raum) h += 18;
    if (has_ip) h += 26;
  }
  if (has_info) {
    // A non-empty text has at least one line, also when it is a single line break.
    const std::size_t lines = std::max<std::size_t>(1, split_lines(node.info).size());
    // At most three lines of the info text add height, so this block adds between 28 and 56.
    h += 14 + 14 * static_cast<int>(std::min<std::size_t>(lines, 3));
  }
  const auto real_rows = std::count_if(node.patch_entries.begin(), node.patch_entries.end(),
                                       [](const PatchEntry& e) { return !e.is_legacy_bridge(); });
  if (real_rows > 0) {
    h += 12;
    if (!node.kategorie.empty()) h += 14;
    h += 16 * static_cast<int>(real_rows);
  }
  h += 10;
  // A bare text card sums to 40 + 10 = 50 and is raised to NODE_H.
  return std::max(NODE_H, h);
}

int calc_node_width_from_dict(const Json& d) {
  if (!d.is_object()) return NODE_W;
  return width_from_dict(d);
}

// No object check is needed: empty texts give a widest line of 28, and base_width turns that into
// NODE_W.
int calc_node_width_from_dict(JsonElement d) {
  return width_from_dict(d);
}

int calc_node_width_from_dict(const Node& d) {
  return base_width(text_lines_width(d.name, d.haus, d.raum, d.ip, !d.icon_b64.empty()));
}

}  // namespace kolvera
