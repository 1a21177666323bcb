#pragma once
// Text blocks as the drawing canvas lays them out: lines break at line feeds and, with a wrap width,
// at the last blank that keeps a line within it (a word longer than the width is cut between
// characters); the block's width is its widest line, its height the number of lines times the font's
// line spacing; lines are left-aligned within the block; the anchor places the whole block. Canvas
// pixels throughout. Needs a QGuiApplication (font metrics).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <QStaticText>

#include "view/display_list.h"

namespace kolvera {

// What one canvas font knows of the code points drawn in it, and the coverage masks of its glyphs.
// Shared by the layouts made with it; filled on the user-interface thread, only read by the threads
// that draw bands of a frame.
struct CanvasFace;

// A glyph's coverage as the painter would paint it at a given quarter-pixel offset: `w` × `h` alpha
// values whose top-left corner lies `left`, `top` pixels from the pen position on the baseline.
struct GlyphMask {
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<std::uint8_t> alpha;
};

struct TextLayout {
  std::string text;                  // what was laid out: the text, cut to what a canvas text can show
  std::shared_ptr<CanvasFace> face;  // the font it is laid out in
  bool plain = false;
  double width = 0;        // widest line
  double line_height = 0;  // ascent + descent
  double ascent = 0;
  // Plain texts (every character one glyph of the font's first face, left to right, nothing joined)
  // are measured and broken by adding advances, with no shaping. Unwrapped, `runs` holds one line a
  // paragraph over `glyphs`, each glyph with its x offset from the paragraph's start; a wrapped
  // layout breaks the paragraphs of its `source`, and its lines point into the source's glyphs, their
  // x offsets less the line's own `x0`.
  struct Run {
    std::uint32_t first = 0, count = 0;
    std::uint32_t text_begin = 0, text_end = 0;  // bytes of the text
    float x0 = 0, width = 0;
  };
  struct Glyph {
    static constexpr std::uint32_t BLANK = 0x80000000u;  // set on the glyph of a blank
    std::uint32_t id = 0;
    float x = 0;
    std::uint32_t offset = 0;  // of its character in the text
    std::uint32_t index() const { return id & ~BLANK; }
    bool blank() const { return (id & BLANK) != 0; }
  };
  std::vector<Run> runs;
  std::vector<Glyph> glyphs;
  std::shared_ptr<const TextLayout> source;
  const std::vector<Glyph>& glyph_list() const { return source ? source->glyphs : glyphs; }
  const std::string& shown_text() const { return source ? source->text : text; }
  // Where the layouter last handed this layout out: frame and place, to find its place again after a
  // stretch of texts that changed.
  mutable std::uint64_t memo_frame = 0;
  mutable std::uint32_t memo_at = 0;
  // Any other text is shaped by Qt when first drawn, a line at a time.
  std::vector<QStaticText> lines;

  std::size_t line_count() const { return plain ? runs.size() : lines.size(); }
  double height() const { return line_height * static_cast<double>(line_count()); }
  std::vector<std::string> line_texts() const;
};

// The coverage of a glyph of the face at the given quarter-pixel offset (0 … 3), painted once and kept.
const GlyphMask& glyph_mask(CanvasFace& face, std::uint32_t glyph, int quarter);
// The same if it was painted before, else none; changes nothing, so threads may ask at once.
const GlyphMask* find_glyph_mask(const CanvasFace& face, std::uint32_t glyph, int quarter);
// The face the glyphs of plain texts are in, and the font of the others.
const QRawFont& glyph_font(const CanvasFace& face);
const QFont& face_font(const CanvasFace& face);

// Pixel size of a canvas font size: points at 96 dots per inch rounded to whole pixels; a negative size
// is pixels already.
int font_pixel_size(int size);

// The font the canvas draws a FontSpec with: "Segoe UI" where it exists, else stand-ins, with the emoji
// and symbol fonts behind it for glyphs such as 🔒 ⊕ 💬.
QFont canvas_font(const FontSpec& spec);
const QStringList& canvas_families();
// The faces behind every font of the program, in order: text, emoji, symbols, and the CJK marks
// ("〜", "＋") that no other installed face carries.
const QStringList& glyph_fallback_families();

// How many characters a text counts as when its width is bounded at 1.5 em per character: its code
// points, a tab as four (a tab stop may be that far).
std::size_t width_chars(std::string_view text);

// Top-left corner of a block of w × h pixels placed at `at` by its anchor.
Pt anchor_origin(Pt at, Anchor anchor, double w, double h);

// The block of a laid-out text item, or none when it has no layout.
std::optional<PixelBox> text_box(const TextItem& t);

// Lays out texts and keeps the results across frames, so an unchanged text is measured once.
class TextLayouter {
  struct Memo;

 public:
  // With `shape_all`, every text goes through Qt's shaping, as texts that are not plain do.
  explicit TextLayouter(bool shape_all = false) : shape_all_(shape_all) {}
  // One share of a frame's texts asked for on a thread of its own: it finds them in the order of the
  // frame before by a cursor of its own. While lanes are in use the layouter is only read: a text
  // that is not laid out yet is left to the user-interface thread.
  class Lane {
    friend class TextLayouter;

   public:
    // Set by a painter that placed items by a text the lane left without a layout: the share must
    // be drawn again on the user-interface thread, where every text gets its layout.
    bool needs_ui_thread = false;

   private:
    struct Made {
      FontSpec font;
      std::size_t text_hash;
      std::shared_ptr<const TextLayout> layout;
    };
    std::vector<Memo> cur_;
    std::vector<Made> made_;  // laid out here, for the cache
    std::size_t cursor_ = 0;
  };
  std::shared_ptr<const TextLayout> layout(std::string_view text, const FontSpec& font, double wrap,
                                           Lane* lane = nullptr);
  // The lanes' texts, in this order, come next in the frame's order, as if asked for here.
  void join(std::vector<Lane*> lanes);
  const QFontMetricsF& metrics(const FontSpec& font);
  // A new frame begins: texts asked for in the order of the frame before are found there, next to
  // each other in memory, without a search of the cache. Returns what the layouter held for the frame
  // before that one, for the caller to free when it suits (none when it was little).
  std::shared_ptr<const void> next_frame();
  // The frame begun moved most of its texts over from the frame before instead of asking for them.
  void moved_over() { moved_over_ = true; }
  void clear() {
    cache_.clear();
    cached_chars_ = 0;
  }
  std::size_t size() const { return cache_.size(); }

 private:
  // The text is viewed in the layout the entry holds.
  struct Key {
    std::string_view text;
    FontSpec font;
    double wrap;
    std::size_t text_hash;
    bool operator==(const Key& o) const {
      return text_hash == o.text_hash && wrap == o.wrap && font == o.font && text == o.text;
    }
  };
  struct Hash {
    std::size_t operator()(const Key& k) const;
  };
  struct Fonts {
    FontSpec spec;
    std::shared_ptr<CanvasFace> face;  // the font and its metrics
    double ascent, line_height;        // asked of the metrics once: each time costs a lock in Qt
  };
  struct Memo {
    std::size_t text_hash;
    FontSpec font;
    double wrap;
    std::shared_ptr<const TextLayout> plain, result;
  };
  std::shared_ptr<const TextLayout> cached(std::string_view text, const FontSpec& font, double wrap,
                                           std::size_t text_hash,
                                           const std::shared_ptr<const TextLayout>& source, Lane* lane);
  const Fonts& fonts(const FontSpec& spec);
  const Fonts* find_fonts(const FontSpec& spec) const;  // none: not made yet
  // A layout of `text` in the font, with nothing laid out yet.
  static std::shared_ptr<TextLayout> unlaid(const Fonts& f, std::string_view text);
  // `source`: the unwrapped plain layout of the same text, for a wrapped one.
  std::shared_ptr<const TextLayout> lookup(const Key& key,
                                           const std::shared_ptr<const TextLayout>& source = {});
  std::shared_ptr<const TextLayout> make(const Key& key, const std::shared_ptr<const TextLayout>& source);
  // A wrapped plain layout of `source` with the lines of `lines`.
  static std::shared_ptr<const TextLayout> wrapped(const std::shared_ptr<const TextLayout>& source,
                                                   const TextLayout& lines);
  void remember(const Memo& m);

  std::unordered_map<Key, std::shared_ptr<const TextLayout>, Hash> cache_;
  std::vector<Memo> prev_, cur_;  // the layouts of the frame before and of this one, in order asked
  std::size_t cursor_ = 0;        // where this frame has got to in prev_
  std::uint64_t frame_ = 0;       // frames begun; 0: none, the layouter is not used frame by frame
  std::uint64_t prev_frame_ = 0;  // the frame prev_ was asked in
  bool moved_over_ = false;
  std::vector<std::unique_ptr<Fonts>> fonts_;
  std::size_t cached_chars_ = 0;  // UTF-8 bytes of the cached texts
  bool shape_all_ = false;
};

}  // namespace kolvera
