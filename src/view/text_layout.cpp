#include "view/text_layout.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QFontDatabase>

#include <QString>
#include <QStringList>
#include "common/text.h"

namespace kolvera {

namespace {

constexpr std::size_t MAX_CACHED = 200000;
// A drawn layout keeps its glyphs and their positions, some tens of bytes a character: past this many
// characters the cache starts afresh, so zooming through many sizes cannot grow it without end.
constexpr std::size_t MAX_CACHED_CHARS = 2'000'000;
// No canvas text shows more than this, at any zoom: a longer text (a name pasted by mistake, a hostile
// file) is cut before it is laid out, so time and memory stay bounded by what can be seen.
constexpr std::size_t LAYOUT_MAX_CHARS = 4096;
constexpr std::size_t LAYOUT_MAX_LINES = 256;

bool is_blank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Length in UTF-16 units of the code point starting at i.
qsizetype cp_units(const QString& s, qsizetype i) {
  return (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
}

// Greedy breaking of one paragraph (no line feeds) into lines no wider than `wrap`.
void wrap_paragraph(const QString& para, const QFontMetricsF& fm, double wrap, std::vector<QString>& out) {
  if (wrap <= 0 || fm.horizontalAdvance(para) <= wrap) {
    out.push_back(para);
    return;
  }
  const qsizetype n = para.size();
  qsizetype pos = 0;
  while (pos < n) {
    // Whole words first: the longest run of words (with the blanks between them) that fits.
    qsizetype best = -1;
    for (qsizetype i = pos; i < n;) {
      qsizetype j = i;
      while (j < n && is_blank(para[j])) ++j;
      while (j < n && !is_blank(para[j])) ++j;
      if (fm.horizontalAdvance(para.mid(pos, j - pos)) > wrap) break;
      best = j;
      i = j;
    }
    if (best < 0) {
      // Not even the first word fits: cut it between characters, keeping at least one.
      qsizetype j = pos + cp_units(para, pos);
      best = j;
      while (j < n) {
        const qsizetype k = j + cp_units(para, j);
        if (fm.horizontalAdvance(para.mid(pos, k - pos)) > wrap) break;
        best = k;
        j = k;
      }
    }
    QString line = para.mid(pos, best - pos);
    while (!line.isEmpty() && is_blank(line.back())) line.chop(1);
    out.push_back(line);
    pos = best;
    while (pos < n && is_blank(para[pos])) ++pos;
  }
}

// The part of a text that is laid out: at most LAYOUT_MAX_CHARS code points and LAYOUT_MAX_LINES lines.
std::string_view layout_part(std::string_view text) {
  std::size_t chars = 0, lines = 1, i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\n' && ++lines > LAYOUT_MAX_LINES) break;
    if (++chars > LAYOUT_MAX_CHARS) break;
    if (b < 0x80) ++i;
    else next_cp(text, i);
  }
  return text.substr(0, i);
}

}  // namespace

int font_pixel_size(int size) {
  if (size < 0) return -size;
  return std::max(1, static_cast<int>(std::floor(size * 96.0 / 72.0 + 0.5)));
}

const QStringList& canvas_families() {
  // Where "Segoe UI" is missing, a face of about its width stands in, so that texts fill the cards
  // and notes as the width estimates expect; the first found is taken directly, past any substitution.
  static const QStringList families = [] {
    QStringList out;
    for (const char* f : {"Segoe UI", "Nimbus Sans", "Liberation Sans", "Arial", "DejaVu Sans"}) {
      if (QFontDatabase::hasFamily(QString::fromLatin1(f))) {
        out << QString::fromLatin1(f);
        break;
      }
    }
    out << glyph_fallback_families();
    return out;
  }();
  return families;
}

const QStringList& glyph_fallback_families() {
  static const QStringList families = {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Color Emoji"),
                                       QStringLiteral("Noto Sans Symbols2"), QStringLiteral("Droid Sans Fallback")};
  return families;
}

QFont canvas_font(const FontSpec& spec) {
  QFont f;
  f.setFamilies(canvas_families());
  f.setPixelSize(font_pixel_size(spec.size));
  f.setBold(spec.bold);
  f.setItalic(spec.italic);
  f.setKerning(false);
  return f;
}

std::size_t width_chars(std::string_view text) {
  // The culling counts every text of the model on each change: ASCII bytes are counted without
  // decoding.
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      n += b == '\t' ? 4 : 1;
      continue;
    }
    const char32_t c = next_cp(text, i);
    n += c == U'\t' ? 4 : 1;
  }
  return n;
}

Pt anchor_origin(Pt at, Anchor anchor, double w, double h) {
  double x = at.x, y = at.y;
  switch (anchor) {
    case Anchor::NW:
      break;
    case Anchor::N:
      x -= w / 2;
      break;
    case Anchor::NE:
      x -= w;
      break;
    case Anchor::W:
      y -= h / 2;
      break;
    case Anchor::Center:
      x -= w / 2, y -= h / 2;
      break;
    case Anchor::E:
      x -= w, y -= h / 2;
      break;
    case Anchor::SW:
      y -= h;
      break;
    case Anchor::S:
      x -= w / 2, y -= h;
      break;
    case Anchor::SE:
      x -= w, y -= h;
      break;
  }
  return {x, y};
}

std::optional<Box> text_box(const TextItem& t) {
  if (!t.layout) return std::nullopt;
  const Pt o = anchor_origin(t.at, t.anchor, t.layout->width, t.layout->height());
  return Box{o.x, o.y, o.x + t.layout->width, o.y + t.layout->height()};
}

std::size_t TextLayouter::Hash::operator()(const KeyView& k) const {
  std::size_t h = std::hash<std::string_view>{}(k.text);
  const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(static_cast<std::size_t>(k.font.size) * 4 + (k.font.bold ? 2 : 0) + (k.font.italic ? 1 : 0));
  mix(std::hash<double>{}(k.wrap));
  return h;
}

const TextLayouter::Fonts& TextLayouter::fonts(const FontSpec& spec) {
  for (const auto& f : fonts_)
    if (f->spec == spec) return *f;
  QFont font = canvas_font(spec);
  fonts_.push_back(std::make_unique<Fonts>(Fonts{spec, font, QFontMetricsF(font)}));
  return *fonts_.back();
}

const QFontMetricsF& TextLayouter::metrics(const FontSpec& font) {
  return fonts(font).metrics;
}

std::shared_ptr<const TextLayout> TextLayouter::layout(std::string_view text, const FontSpec& font,
                                                       double wrap) {
  // The original canvas takes a wrap width in whole pixels.
  wrap = wrap > 0 && std::isfinite(wrap) ? std::floor(wrap + 0.5) : 0;
  text = layout_part(text);
  if (cache_.size() >= MAX_CACHED || cached_chars_ > MAX_CACHED_CHARS) clear();
  // A text narrower than its wrap width is laid out as without one, whatever the width: the same
  // layout (and its painted image) then serves every zoom at which the font size stays.
  std::shared_ptr<const TextLayout> plain = lookup(text, font, 0);
  if (wrap == 0 || plain->width <= wrap) return plain;
  return lookup(text, font, wrap);
}

std::shared_ptr<const TextLayout> TextLayouter::lookup(std::string_view text, const FontSpec& font,
                                                       double wrap) {
  if (auto it = cache_.find(KeyView{text, font, wrap}); it != cache_.end()) return it->second;
  const Fonts& f = fonts(font);
  auto out = std::make_shared<TextLayout>();
  out->font = f.font;
  out->line_height = f.metrics.ascent() + f.metrics.descent();

  std::vector<QString> lines;
  const QString all = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (const QString& para : all.split(QLatin1Char('\n'))) wrap_paragraph(para, f.metrics, wrap, lines);

  out->lines.reserve(lines.size());
  for (const QString& l : lines) {
    out->width = std::max(out->width, f.metrics.horizontalAdvance(l));
    QStaticText st(l);
    st.setTextFormat(Qt::PlainText);
    st.setPerformanceHint(QStaticText::AggressiveCaching);
    // Not prepared here: the first draw lays it out, so texts built but never shown cost no shaping.
    out->lines.push_back(std::move(st));
  }
  auto shared = std::shared_ptr<const TextLayout>(std::move(out));
  cache_.emplace(Key{std::string(text), font, wrap}, shared);
  cached_chars_ += text.size();
  return shared;
}

}  // namespace kolvera
