/*
 * Parses a theme's colour strings into a Palette and gives painters one way to append text that
 * already carries its layout.
 */
#include "view/paint_context.h"

namespace kolvera {

Palette Palette::of(const ThemeColors& t) {
  const auto c = [](const std::string& text, const std::string& dark) {
    return Color::parse_or(text, Color::parse_or(dark, Color::of(0)));
  };
  const ThemeColors& d = DARK_THEME;
  // The values are matched to Palette's members by position and share one type, so a changed order
  // would compile and swap colours.
  return {c(t.BG, d.BG),
          c(t.GRID, d.GRID),
          c(t.NODE_FILL, d.NODE_FILL),
          c(t.NODE_BORD, d.NODE_BORD),
          c(t.TEXT, d.TEXT),
          c(t.MUTED, d.MUTED),
          c(t.SEL, d.SEL),
          c(t.SEP, d.SEP),
          c(t.NODE_SEP, d.NODE_SEP),
          c(t.NOTE, d.NOTE),
          c(t.IP, d.IP),
          c(t.PATCH_TXT, d.PATCH_TXT),
          c(t.BADGE_TXT, d.BADGE_TXT)};
}

TextItem& PaintContext::text(Pt at, std::string text, FontSpec font, Anchor anchor, Color fill, double wrap,
                             std::string tag) {
  TextItem t;
  t.at = at;
  // The layout reads the string, so it must come before the move below.
  t.layout = caches.texts.layout(text, font, wrap, lane);
  t.text = std::move(text);
  t.font = font;
  t.anchor = anchor;
  t.fill = fill;
  t.wrap = wrap;
  return out.add(std::move(t), std::move(tag));
}

}  // namespace kolvera
