#include "view/text_layout.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>

#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include "common/text.h"

namespace kolvera {

struct CanvasFace {
  QFont font;
  QFontMetricsF metrics;
  QRawFont raw;  // the first face, which draws every plain text
  struct Cp {
    float advance = 0;
    std::uint32_t glyph = 0;
    bool plain = false;
    bool known = false;
  };
  std::vector<Cp> low;  // by code point below LOW
  std::unordered_map<char32_t, Cp> high;
  std::vector<std::int32_t> mask_index;  // by glyph × 4 + quarter; -1 not painted yet
  std::deque<GlyphMask> masks;

  static constexpr char32_t LOW = 0x800;
  explicit CanvasFace(const QFont& f) : font(f), metrics(f), raw(QRawFont::fromFont(f)), low(LOW) {
    // What most texts are made of is known from the start, so that threads drawing shares of a frame
    // can lay texts out in a face that was just made.
    for (char32_t c = 0x20; c < 0x7f; ++c) cp(c);
    for (char32_t c = 0xa0; c < 0x100; ++c) cp(c);
  }
  // Without classifying: null for a code point not met yet. Changes nothing, so threads may ask.
  const Cp* known(char32_t c) const {
    if (c < LOW) return low[c].known ? &low[c] : nullptr;
    const auto it = high.find(c);
    return it != high.end() ? &it->second : nullptr;
  }
  const Cp& cp(char32_t c) {
    // A hostile text may run through much of Unicode: what is known beyond the common range is kept
    // within bounds.
    if (c >= LOW && high.size() > 65536 && !high.count(c)) high.clear();
    Cp& e = c < LOW ? low[c] : high[c];
    if (!e.known) e = classify(c);
    return e;
  }

 private:
  // Whether a character is drawn as one glyph of the first face with its own advance whatever stands
  // around it: no marks, joiners, controls or tabs, no right-to-left text, no script that shapes.
  Cp classify(char32_t c) const {
    Cp out;
    out.known = true;
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0x10ffff) return out;
    switch (QChar::category(c)) {
      case QChar::Mark_NonSpacing:
      case QChar::Mark_SpacingCombining:
      case QChar::Mark_Enclosing:
      case QChar::Other_Control:
      case QChar::Other_Format:
      case QChar::Other_Surrogate:
      case QChar::Other_NotAssigned:
      case QChar::Separator_Line:
      case QChar::Separator_Paragraph:
        return out;
      default:
        break;
    }
    switch (QChar::script(c)) {
      case QChar::Script_Common:
      case QChar::Script_Latin:
      case QChar::Script_Greek:
      case QChar::Script_Cyrillic:
        break;
      default:
        return out;
    }
    switch (QChar::direction(c)) {
      case QChar::DirL:
      case QChar::DirEN:
      case QChar::DirES:
      case QChar::DirET:
      case QChar::DirCS:
      case QChar::DirWS:
      case QChar::DirON:
        break;
      default:
        return out;
    }
    // Emoji may take a colour face or a presentation of their own.
    if (c >= 0x2190 && c < 0x2c00) return out;
    if (!raw.isValid() || !raw.supportsCharacter(static_cast<uint>(c))) return out;
    const QString s = QString::fromUcs4(&c, 1);
    const QList<quint32> g = raw.glyphIndexesForString(s);
    if (g.size() != 1 || g[0] == 0) return out;
    out.glyph = g[0];
    out.advance = static_cast<float>(metrics.horizontalAdvance(s));
    out.plain = true;
    return out;
  }
};

namespace {

constexpr std::size_t MAX_CACHED = 200000;
// A drawn layout keeps its glyphs and their positions, some tens of bytes a character: past this many
// characters the cache starts afresh, so zooming through many sizes cannot grow it without end.
constexpr std::size_t MAX_CACHED_CHARS = 1'000'000;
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
    if (b < 0x80)
      ++i;
    else
      next_cp(text, i);
  }
  return text.substr(0, i);
}

// Lays out a plain text unwrapped, a line a paragraph; false (and nothing written) when a character of
// it is not plain in the face, or not known to it with `known_only`.
bool lay_out_plain(std::string_view text, CanvasFace& face, TextLayout& out, bool known_only = false) {
  thread_local std::vector<TextLayout::Glyph> glyphs;  // spares an allocation
  glyphs.clear();
  glyphs.reserve(text.size());
  std::size_t lines = 1;
  for (std::size_t i = 0; i < text.size();) {
    const auto at = static_cast<std::uint32_t>(i);
    const auto b = static_cast<unsigned char>(text[i]);
    const char32_t c = b < 0x80 ? (++i, static_cast<char32_t>(b)) : next_cp(text, i);
    if (c == U'\n') {
      ++lines;
      continue;
    }
    const CanvasFace::Cp* e = known_only ? face.known(c) : &face.cp(c);
    if (!e || !e->plain) return false;
    glyphs.push_back({e->glyph | (c == U' ' ? TextLayout::Glyph::BLANK : 0u), e->advance, at});
  }
  out.glyphs.assign(glyphs.begin(), glyphs.end());
  out.runs.reserve(lines);
  std::uint32_t begin = 0, first = 0;
  double x = 0;
  std::size_t k = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n') continue;
    // The glyphs of this paragraph are those up to its end; their advances become offsets.
    const auto end = static_cast<std::uint32_t>(i);
    x = 0;
    for (; k < out.glyphs.size() && out.glyphs[k].offset < end; ++k) {
      const double advance = out.glyphs[k].x;
      out.glyphs[k].x = static_cast<float>(x);
      x += advance;
    }
    TextLayout::Run r;
    r.first = first;
    r.count = static_cast<std::uint32_t>(k) - first;
    r.text_begin = begin;
    r.text_end = end;
    r.width = static_cast<float>(x);
    out.runs.push_back(r);
    out.width = std::max(out.width, x);
    first = static_cast<std::uint32_t>(k);
    begin = end + 1;
  }
  return true;
}

// Breaks the paragraphs of an unwrapped plain layout as wrap_paragraph does, by differences of offsets.
void lay_out_wrapped(const TextLayout& src, double wrap, TextLayout& out) {
  out.runs.reserve(src.runs.size() * 2);
  for (const TextLayout::Run& para : src.runs) {
    const TextLayout::Glyph* g = src.glyphs.data() + para.first;
    const std::size_t n = para.count;
    const auto x_at = [&](std::size_t i) -> double { return i < n ? g[i].x : para.width; };
    const auto offset_at = [&](std::size_t i) { return i < n ? g[i].offset : para.text_end; };
    const auto width = [&](std::size_t a, std::size_t b) { return x_at(b) - x_at(a); };
    const auto add_line = [&](std::size_t a, std::size_t b) {
      TextLayout::Run r;
      r.first = para.first + static_cast<std::uint32_t>(a);
      r.count = static_cast<std::uint32_t>(b - a);
      r.text_begin = a < n ? g[a].offset : para.text_end;
      r.text_end = offset_at(b);
      r.x0 = static_cast<float>(x_at(a));
      r.width = static_cast<float>(width(a, b));
      out.width = std::max(out.width, width(a, b));
      out.runs.push_back(r);
    };
    if (para.width <= wrap) {
      add_line(0, n);
      continue;
    }
    std::size_t pos = 0;
    while (pos < n) {
      std::size_t best = 0;
      bool found = false;
      for (std::size_t i = pos; i < n;) {
        std::size_t j = i;
        while (j < n && g[j].blank()) ++j;
        while (j < n && !g[j].blank()) ++j;
        if (width(pos, j) > wrap) break;
        best = j, found = true;
        i = j;
      }
      if (!found) {
        // Not even the first word fits: cut it between characters, keeping at least one.
        std::size_t j = pos + 1;
        best = j;
        while (j < n && width(pos, j + 1) <= wrap) best = ++j;
      }
      std::size_t e = best;
      while (e > pos && g[e - 1].blank()) --e;
      add_line(pos, e);
      pos = best;
      while (pos < n && g[pos].blank()) ++pos;
    }
  }
}

}  // namespace

std::vector<std::string> TextLayout::line_texts() const {
  std::vector<std::string> out;
  if (plain) {
    const std::string& t = shown_text();
    for (const Run& r : runs)
      out.emplace_back(t.substr(std::min<std::size_t>(r.text_begin, t.size()), r.text_end - r.text_begin));
  } else {
    for (const QStaticText& l : lines) out.push_back(l.text().toStdString());
  }
  return out;
}

namespace {
std::size_t mask_key(std::uint32_t glyph, int quarter) {
  return static_cast<std::size_t>(glyph) * 4 + static_cast<std::size_t>(quarter & 3);
}
}  // namespace

const GlyphMask& glyph_mask(CanvasFace& face, std::uint32_t glyph, int quarter) {
  const std::size_t key = mask_key(glyph, quarter);
  if (key >= face.mask_index.size()) face.mask_index.resize((static_cast<std::size_t>(glyph) + 1) * 4, -1);
  if (const std::int32_t i = face.mask_index[key]; i >= 0) return face.masks[static_cast<std::size_t>(i)];
  // Painted by the painter itself, white on nothing, so its alpha is exactly the coverage the painter
  // would blend with; then cut to the pixels it covers.
  const int px = std::max(1, face.font.pixelSize());
  const int margin = px + 4;
  const int ascent = static_cast<int>(std::ceil(face.metrics.ascent()));
  const int descent = static_cast<int>(std::ceil(face.metrics.descent()));
  QImage img(margin * 2 + 3 * px, margin * 2 + ascent + descent, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(Qt::white);
    QGlyphRun run;
    run.setRawFont(face.raw);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(0, 0)});
    p.drawGlyphRun(QPointF(margin + quarter / 4.0, margin + ascent), run);
  }
  int x1 = img.width(), y1 = img.height(), x2 = -1, y2 = -1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(row[x]))
        x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
  }
  GlyphMask m;
  if (x2 >= x1) {
    m.left = x1 - margin;
    m.top = y1 - (margin + ascent);
    m.w = x2 - x1 + 1;
    m.h = y2 - y1 + 1;
    m.alpha.resize(static_cast<std::size_t>(m.w) * static_cast<std::size_t>(m.h));
    for (int y = 0; y < m.h; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y1 + y));
      for (int x = 0; x < m.w; ++x)
        m.alpha[static_cast<std::size_t>(y * m.w + x)] = static_cast<std::uint8_t>(qAlpha(row[x1 + x]));
    }
  }
  face.mask_index[key] = static_cast<std::int32_t>(face.masks.size());
  face.masks.push_back(std::move(m));
  return face.masks.back();
}

const GlyphMask* find_glyph_mask(const CanvasFace& face, std::uint32_t glyph, int quarter) {
  const std::size_t key = mask_key(glyph, quarter);
  if (key >= face.mask_index.size() || face.mask_index[key] < 0) return nullptr;
  return &face.masks[static_cast<std::size_t>(face.mask_index[key])];
}

const QRawFont& glyph_font(const CanvasFace& face) {
  return face.raw;
}

const QFont& face_font(const CanvasFace& face) {
  return face.font;
}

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
                                       QStringLiteral("Noto Sans Symbols2"),
                                       QStringLiteral("Droid Sans Fallback")};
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

std::optional<PixelBox> text_box(const TextItem& t) {
  if (!t.layout) return std::nullopt;
  const Pt o = anchor_origin(t.at, t.anchor, t.layout->width, t.layout->height());
  return PixelBox{o.x, o.y, o.x + t.layout->width, o.y + t.layout->height()};
}

std::size_t TextLayouter::Hash::operator()(const Key& k) const {
  std::size_t h = k.text_hash;
  const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(static_cast<std::size_t>(k.font.size) * 4 + (k.font.bold ? 2 : 0) + (k.font.italic ? 1 : 0));
  mix(std::hash<double>{}(k.wrap));
  return h;
}

const TextLayouter::Fonts* TextLayouter::find_fonts(const FontSpec& spec) const {
  for (const auto& f : fonts_)
    if (f->spec == spec) return f.get();
  return nullptr;
}

const TextLayouter::Fonts& TextLayouter::fonts(const FontSpec& spec) {
  if (const Fonts* f = find_fonts(spec)) return *f;
  auto face = std::make_shared<CanvasFace>(canvas_font(spec));
  const double ascent = face->metrics.ascent(), descent = face->metrics.descent();
  fonts_.push_back(std::make_unique<Fonts>(Fonts{spec, std::move(face), ascent, ascent + descent}));
  return *fonts_.back();
}

const QFontMetricsF& TextLayouter::metrics(const FontSpec& font) {
  return fonts(font).face->metrics;
}

std::shared_ptr<const void> TextLayouter::next_frame() {
  ++frame_;
  // A frame that moved its items over from the one before asked only for the texts that changed: the
  // order of the frame before stays the one to follow.
  if (!moved_over_) {
    prev_.swap(cur_);
    prev_frame_ = frame_ - 1;
  }
  moved_over_ = false;
  cursor_ = 0;
  // A few layouts are freed here; many go with the frame, their storage made anew for this one.
  if (cur_.size() < 4096) {
    cur_.clear();
    return nullptr;
  }
  auto retired = std::make_shared<std::vector<Memo>>(std::move(cur_));
  cur_ = {};
  cur_.reserve(prev_.size());
  return retired;
}

std::shared_ptr<const TextLayout> TextLayouter::layout(std::string_view text, const FontSpec& font,
                                                       double wrap, Lane* lane) {
  // The original canvas takes a wrap width in whole pixels.
  wrap = wrap > 0 && std::isfinite(wrap) ? std::floor(wrap + 0.5) : 0;
  text = layout_part(text);
  if (!lane && (cache_.size() >= MAX_CACHED || cached_chars_ > MAX_CACHED_CHARS)) clear();
  const std::size_t text_hash = std::hash<std::string_view>{}(text);
  std::size_t& cursor = lane ? lane->cursor_ : cursor_;
  const auto note = [&](const Memo& m) {
    if (!lane)
      remember(m);
    else if (lane->cur_.size() < MAX_CACHED)
      lane->cur_.push_back(m);
  };

  // Most texts of a frame come in the order of the frame before; a few may have gone in between.
  std::shared_ptr<const TextLayout> plain, before;
  if (frame_) {
    const std::size_t end = std::min(prev_.size(), cursor + 8);
    for (std::size_t j = cursor; j < end; ++j) {
      const Memo& m = prev_[j];
      if (m.text_hash != text_hash || !(m.font == font) || m.plain->text != text) continue;
      cursor = j + 1;
      if (m.wrap == wrap) {
        note(m);
        return m.result;
      }
      plain = m.plain;  // a new wrap width, at a new zoom
      before = m.result;
      break;
    }
  }
  // A text narrower than its wrap width is laid out as without one, whatever the width: the same
  // layout then serves every zoom at which the font size stays.
  if (!plain) {
    plain = cached(text, font, 0, text_hash, {}, lane);
    if (!plain) return nullptr;
    // Past a stretch that changed, the order of the frame before goes on from here.
    if (frame_ && prev_frame_ && plain->memo_frame == prev_frame_) cursor = plain->memo_at + 1;
  }
  std::shared_ptr<const TextLayout> result = plain;
  if (wrap > 0 && plain->width > wrap) {
    // Broken by addition, a plain text is laid out anew for each new wrap width (at each zoom) rather
    // than kept: the frame before keeps the one in use.
    if (frame_ && plain->plain) {
      // Often the lines break where they broke at the zoom before: that layout serves again.
      thread_local TextLayout scratch;
      scratch.runs.clear();
      scratch.width = 0;
      lay_out_wrapped(*plain, wrap, scratch);
      if (before && before->source == plain && before->runs.size() == scratch.runs.size() &&
          std::equal(before->runs.begin(), before->runs.end(), scratch.runs.begin(),
                     [](const TextLayout::Run& a, const TextLayout::Run& b) {
                       return a.first == b.first && a.count == b.count;
                     }))
        result = before;
      else
        result = wrapped(plain, scratch);
    } else {
      result = cached(text, font, wrap, text_hash, plain, lane);
      if (!result) return nullptr;
    }
  }
  if (frame_) note(Memo{text_hash, font, wrap, plain, result});
  return result;
}

std::shared_ptr<const TextLayout> TextLayouter::cached(std::string_view text, const FontSpec& font,
                                                       double wrap, std::size_t text_hash,
                                                       const std::shared_ptr<const TextLayout>& source,
                                                       Lane* lane) {
  const Key key{text, font, wrap, text_hash};
  if (!lane) return lookup(key, source);
  // A lane finds what is kept, and lays out a plain text in a face that knows its characters; the
  // rest (fonts, faces and shaping belong to the user-interface thread) is left to that thread.
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  if (wrap != 0 || shape_all_) return nullptr;
  const Fonts* f = find_fonts(font);
  if (!f) return nullptr;
  auto out = unlaid(*f, text);
  if (!lay_out_plain(out->text, *f->face, *out, true)) return nullptr;
  out->plain = true;
  lane->made_.push_back({font, text_hash, out});
  return out;
}

void TextLayouter::join(std::vector<Lane*> lanes) {
  for (Lane* lane : lanes) {
    // What the lane laid out is kept; where two lanes laid out the same text, the first one's.
    for (const Lane::Made& m : lane->made_)
      if (cache_.try_emplace(Key{m.layout->text, m.font, 0, m.text_hash}, m.layout).second)
        cached_chars_ += m.layout->text.size();
    lane->made_.clear();
    for (const Memo& m : lane->cur_) remember(m);
    lane->cur_.clear();
    lane->cursor_ = 0;
  }
}

void TextLayouter::remember(const Memo& m) {
  if (cur_.size() >= MAX_CACHED) return;
  m.plain->memo_frame = frame_;
  m.plain->memo_at = static_cast<std::uint32_t>(cur_.size());
  cur_.push_back(m);
}

std::shared_ptr<const TextLayout> TextLayouter::lookup(const Key& key,
                                                       const std::shared_ptr<const TextLayout>& source) {
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto shared = make(key, source);
  cache_.emplace(Key{shared->shown_text(), key.font, key.wrap, key.text_hash}, shared);
  cached_chars_ += key.text.size();
  return shared;
}

std::shared_ptr<const TextLayout> TextLayouter::wrapped(const std::shared_ptr<const TextLayout>& source,
                                                        const TextLayout& lines) {
  auto out = std::make_shared<TextLayout>();
  out->face = source->face;
  out->line_height = source->line_height;
  out->ascent = source->ascent;
  out->plain = true;
  out->source = source;
  out->runs.assign(lines.runs.begin(), lines.runs.end());
  out->width = lines.width;
  return out;
}

std::shared_ptr<TextLayout> TextLayouter::unlaid(const Fonts& f, std::string_view text) {
  auto out = std::make_shared<TextLayout>();
  out->face = f.face;
  out->line_height = f.line_height;
  out->ascent = f.ascent;
  out->text = std::string(text);
  return out;
}

std::shared_ptr<const TextLayout> TextLayouter::make(const Key& key,
                                                     const std::shared_ptr<const TextLayout>& source) {
  if (source && source->plain && key.wrap > 0) {
    TextLayout lines;
    lay_out_wrapped(*source, key.wrap, lines);
    return wrapped(source, lines);
  }
  const Fonts& f = fonts(key.font);
  const QFontMetricsF& metrics = f.face->metrics;
  auto out = unlaid(f, key.text);
  if (!shape_all_ && key.wrap == 0 && lay_out_plain(out->text, *f.face, *out)) {
    out->plain = true;
  } else {
    std::vector<QString> lines;
    const QString all = QString::fromUtf8(out->text.data(), static_cast<qsizetype>(out->text.size()));
    for (const QString& para : all.split(QLatin1Char('\n'))) wrap_paragraph(para, metrics, key.wrap, lines);
    out->lines.reserve(lines.size());
    for (const QString& l : lines) {
      out->width = std::max(out->width, metrics.horizontalAdvance(l));
      QStaticText st(l);
      st.setTextFormat(Qt::PlainText);
      st.setPerformanceHint(QStaticText::AggressiveCaching);
      // Not prepared here: the first draw lays it out, so texts built but never shown cost no shaping.
      out->lines.push_back(std::move(st));
    }
  }
  return out;
}

}  // namespace kolvera
