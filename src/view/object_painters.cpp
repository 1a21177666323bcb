/*
 * Turns zones, notes and pictures into display-list items. Each draw function maps the record's
 * world position to canvas pixels through the PaintContext, works out how far the object can
 * reach, and adds nothing when culling is on and that reach misses the visible area. Otherwise it
 * appends to c.out from back to front, the filled box or picture first and the handle last. Notes
 * lay their text out before that test, since their height depends on it.
 */
#include "view/object_painters.h"

#include <algorithm>

#include "common/text.h"

namespace kolvera {

namespace {

using namespace fixed_colors;

// Whole part of v, at least m; sizes from a file may be absurd, so v is held in int range first.
int at_least(int m, double v) {
  // Casting a double outside int's range is undefined, hence the clamp before the cast. The
  // fraction is dropped: 9 * 1.5 = 13.5 gives 13, while 9 * 0.5 = 4.5 gives way to a minimum of 7.
  return std::max(m, static_cast<int>(std::clamp(v, -1e9, 1e9)));
}

Color fill_or_bg(const std::optional<std::string>& bg, const Palette& pal) {
  if (!bg || bg->empty()) return pal.BG;
  return Color::parse_or(*bg, pal.BG);
}

}  // namespace

void draw_zone(PaintContext& c, const Zone& zone) {
  const double z = c.z();
  const double x = zone.x.value(), y = zone.y.value();
  const double x1 = c.cx(x), y1 = c.cy(y), x2 = c.cx(x + zone.w.value()), y2 = c.cy(y + zone.h.value());
  const int fs = at_least(7, 9 * z);
  if (c.cull) {
    // A label may stick out of a small zone, so the tested box includes it. Its size is estimated
    // from character and line counts without a layout; an estimate too small would make a label
    // vanish while part of it is still in view.
    const double label_w = static_cast<double>(width_chars(zone.label)) * font_pixel_size(fs) * 1.5 + 6 * z;
    const double label_h = (static_cast<double>(std::count(zone.label.begin(), zone.label.end(), '\n')) + 1) *
                           font_pixel_size(fs) * 2;
    // The min and max keep the box ordered when a negative width or height swaps the corners; the
    // 4 pixels leave room for the outline.
    const PixelBox box{std::min(x1, x2) - 4, std::min(y1, y2) - 4, std::max({x1, x2, x1 + label_w}) + 4,
                       std::max({y1, y2, y1 + label_h + 6 * z}) + 4};
    if (!box.intersects(c.visible)) return;
  }
  const bool selected = c.st.selected_zone && *c.st.selected_zone == zone.id;
  const Color colour = Color::parse_or(zone.color, ZONE_PREVIEW);
  Stroke outline{colour, selected ? 3.0 : 1.0, selected ? Dash{} : Dash{8, 4}, Cap::Butt};
  c.out.add(RectItem{{x1, y1}, {x2, y2}, fill_or_bg(zone.bg_color, c.pal), outline});
  const double pad = 6 * z;
  c.text({x1 + pad, y1 + pad}, zone.label, {fs, true, false}, Anchor::NW, colour);
  const int hs = at_least(6, 8 * z);
  c.out.add(RectItem{{x2 - hs, y2 - hs}, {x2, y2}, colour, {}});
}

NoteMetrics note_metrics(const TextBox& tb, double z) {
  const int fs = at_least(8, 10 * z);
  const double pad = 8 * z;
  const auto lines = split_lines(tb.text);
  std::size_t max_chars = 0;
  for (const auto& l : lines) max_chars = std::max(max_chars, cp_length(l));
  // At zoom 1 a longest line of 20 characters gives 20 * 10 * 0.62 + 16 = 140 pixels, of which 124
  // remain for wrapping; 5 characters give 47, raised to 80.
  const double bw =
      std::max(80 * z, static_cast<double>(max_chars * static_cast<std::size_t>(fs)) * 0.62 + 2 * pad);
  return {fs, pad, bw, std::max<std::size_t>(1, lines.size())};
}

void draw_textbox(PaintContext& c, const TextBox& tb) {
  const double z = c.z();
  const double x1 = c.cx(tb.x.value()), y1 = c.cy(tb.y.value());
  const NoteMetrics m = note_metrics(tb, z);
  const bool selected = c.st.selected_tb && *c.st.selected_tb == tb.id;
  const Color colour = Color::parse_or(tb.color, Color::of(0xfacc15));
  const Stroke outline{selected ? c.pal.SEL : colour, selected ? 2.0 : 1.0, Dash{4, 3}, Cap::Butt};

  // The box lies below the text, yet its height comes from the laid-out text: build the text first,
  // then put the box in front of it in the list.
  TextItem text;
  text.at = {x1 + m.pad, y1 + m.pad};
  text.text = tb.text;
  text.font = {m.fs, false, true};
  text.anchor = Anchor::NW;
  text.fill = colour;
  text.wrap = m.bw - 2 * m.pad;
  text.layout = c.caches.texts.layout(text.text, text.font, text.wrap);
  // A text without extent (the empty text) has no bounding box: its height is estimated instead.
  double bh = 0;
  if (const auto b = text_box(text); b && b->x2 > b->x1)
    bh = std::max(30 * z, b->y2 - b->y1 + 2 * m.pad);
  else
    bh = std::max(30 * z, static_cast<double>(m.lines) * (m.fs + 4) * z + 2 * m.pad);

  if (c.cull) {
    PixelBox box{x1 - 2, y1 - 2, x1 + m.bw + 2, y1 + bh + 2};
    // The width is only an estimate, so the laid-out text may reach past the box; joining both
    // extents keeps a note of which only the text is in view.
    if (const auto b = text_box(text))
      box = {std::min(box.x1, b->x1), box.y1, std::max(box.x2, b->x2), std::max(box.y2, b->y2)};
    if (!box.intersects(c.visible)) return;
  }
  c.out.add(RectItem{{x1, y1}, {x1 + m.bw, y1 + bh}, fill_or_bg(tb.bg_color, c.pal), outline});
  c.out.add(std::move(text));
}

void draw_canvas_image(PaintContext& c, const CanvasImage& img) {
  if (!PIL_OK) return;
  const double z = c.z();
  const double x1 = c.cx(img.x.value()), y1 = c.cy(img.y.value());
  const int pw = at_least(10, img.width.value() * z), ph = at_least(10, img.height.value() * z);
  // Only what can be seen is decoded.
  if (c.cull && !PixelBox{x1 - 10, y1 - 10, x1 + pw + 10, y1 + ph + 10}.intersects(c.visible)) return;
  const QImage photo = c.caches.pictures.get(img.id, img.data_b64, pw, ph, c.doc.revision());
  if (photo.isNull()) return;
  c.out.add(ImageItem{{x1, y1},
                      Anchor::NW,
                      photo,
                      static_cast<double>(pw),
                      static_cast<double>(ph),
                      "picture " + std::to_string(img.id)});
  // A border colour that cannot be read means no border, not a fallback colour.
  if (img.border_color && !img.border_color->empty()) {
    if (const auto bc = Color::parse(*img.border_color))
      c.out.add(RectItem{{x1, y1}, {x1 + pw, y1 + ph}, Color::none(), Stroke{*bc, 2}});
  }
  if (c.st.selected_cimg && *c.st.selected_cimg == img.id) {
    c.out.add(RectItem{
        {x1 - 2, y1 - 2}, {x1 + pw + 2, y1 + ph + 2}, Color::none(), Stroke{PICTURE_SEL, 2, Dash{4, 3}}});
    // The handle is centred on the lower-right corner and reaches 8 pixels beyond the picture,
    // which the 10-pixel margin of the visibility test covers.
    c.out.add(
        RectItem{{x1 + pw - 8, y1 + ph - 8}, {x1 + pw + 8, y1 + ph + 8}, PICTURE_SEL, Stroke{WHITE, 1}});
  }
}

}  // namespace kolvera
