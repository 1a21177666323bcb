#pragma once
// A frame of the diagram as plain drawing commands in canvas pixels, in stacking order (a later item
// lies above an earlier one). The painters build it from the model and the geometry results; the canvas
// widget only replays it (replay.h). Every item has a stable one-line text form, so tests compare dumps.
//
// The commands follow the drawing canvas the program was first written for: dash lengths are pixels
// whatever the line width, line ends are cut off flat, texts are placed by an anchor of their whole
// block, and font sizes are points (a negative size means pixels).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <QImage>

namespace kolvera {

// An opaque colour, or none (nothing is painted).
struct Color {
  std::uint32_t rgb = 0;  // 0xRRGGBB
  bool set = false;

  static constexpr Color none() { return {}; }
  static constexpr Color of(std::uint32_t rgb) { return {rgb, true}; }
  // "#rrggbb", "#rgb" or a colour name ("white"); none for an empty or unknown text.
  static std::optional<Color> parse(std::string_view text);
  // parse(text), else `fallback`: a colour from a file that cannot be read never stops a redraw.
  static Color parse_or(std::string_view text, Color fallback);
  std::string text() const;  // "#rrggbb", or "none"
  bool operator==(const Color&) const = default;
};

// A dash pattern in canvas pixels: dash, gap, dash, gap … ; empty for a solid line.
struct Dash {
  std::array<std::uint8_t, 6> len{};
  std::uint8_t count = 0;

  Dash() = default;
  Dash(std::initializer_list<int> v);
  template <class C>
  static Dash from(const C& v) {
    Dash d;
    for (int x : v)
      if (d.count < d.len.size()) d.len[d.count++] = static_cast<std::uint8_t>(x < 1 ? 1 : x > 255 ? 255 : x);
    return d;
  }
  bool empty() const { return count == 0; }
  bool operator==(const Dash&) const = default;
};

enum class Cap : std::uint8_t { Butt, Round, Projecting };
enum class Anchor : std::uint8_t { NW, N, NE, W, Center, E, SW, S, SE };
std::string_view anchor_name(Anchor a);  // "nw", "center", …

struct Stroke {
  Stroke() = default;
  Stroke(Color c, double w, Dash d = {}, Cap k = Cap::Butt) : color(c), width(w), dash(d), cap(k) {}
  Color color;         // none: no line
  double width = 1.0;  // canvas pixels as given; the replay draws max(1, round(width)) like the original
  Dash dash;
  Cap cap = Cap::Butt;
  bool operator==(const Stroke&) const = default;
};

struct Pt {
  double x = 0, y = 0;
  bool operator==(const Pt&) const = default;
};

// A rectangle in canvas pixels, its edges included: the visible area, what an item may reach.
struct PixelBox {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool intersects(const PixelBox& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
};

// A text's font: the family is always "Segoe UI" (with stand-ins where it is missing).
struct FontSpec {
  int size = 10;  // points; negative: pixels
  bool bold = false;
  bool italic = false;
  bool operator==(const FontSpec&) const = default;
};

struct TextLayout;  // text_layout.h

struct LineItem {
  Pt a, b;
  Stroke stroke;
};
// An open polyline; with smooth_steps > 0 `points` are the control points of a smoothed curve and
// `path` holds the curve as drawn.
struct PolylineItem {
  std::vector<Pt> points;
  Stroke stroke;
  int smooth_steps = 0;
  std::vector<Pt> path;
};
struct RectItem {
  Pt p1, p2;
  Color fill;
  Stroke outline;
};
struct RoundRectItem {
  Pt p1, p2;
  double radius = 0;
  Color fill;
  Stroke outline;
};
struct OvalItem {
  Pt p1, p2;  // bounding box
  Color fill;
  Stroke outline;
};
struct PolygonItem {
  std::vector<Pt> points;
  Color fill;
  Stroke outline;
};
struct TextItem {
  Pt at;
  std::string text;
  FontSpec font;
  Anchor anchor = Anchor::Center;
  Color fill = Color::of(0x000000);          // the canvas draws a text without a colour in black
  double wrap = 0;                           // wrap width in pixels; 0: lines break only at line feeds
  std::shared_ptr<const TextLayout> layout;  // set by the builder; null draws nothing
};
struct ImageItem {
  Pt at;
  Anchor anchor = Anchor::NW;
  QImage image;         // drawn at its own pixel size, or stretched to w × h when those are set
  double w = 0, h = 0;  // pixels; 0: the image's own size (a clamped decode is drawn stretched)
  std::string key;      // what the image shows, for the text form
};

using DrawItem =
    std::variant<LineItem, PolylineItem, RectItem, RoundRectItem, OvalItem, PolygonItem, TextItem, ImageItem>;

class DisplayList {
 public:
  Color background = Color::none();

  // `tag` names an item for tests; few items have one, so tags are kept beside the items.
  template <class T>
  T& add(T item, std::string tag = {}) {
    if (!tag.empty()) tags_.push_back({static_cast<std::uint32_t>(items_.size()), std::move(tag)});
    items_.push_back(std::move(item));
    return std::get<T>(items_.back());
  }
  void reserve(std::size_t n) { items_.reserve(n); }
  // The storage handed over emptied, for a later list to fill without allocating and touching new
  // memory; and taken on by an empty list.
  std::vector<DrawItem> take_storage() {
    clear();
    return std::move(items_);
  }
  void adopt_storage(std::vector<DrawItem>&& storage) {
    if (!items_.empty()) return;
    items_ = std::move(storage);
    items_.clear();
  }
  void clear() {
    items_.clear();
    tags_.clear();
    background = Color::none();
  }
  const std::vector<DrawItem>& items() const { return items_; }
  // For bringing a kept list up to date in place.
  DrawItem& item_at(std::size_t i) { return items_[i]; }
  // Moves items [begin, end) of `from` to the end of this list; they stay behind in `from` emptied.
  void take(DisplayList& from, std::size_t begin, std::size_t end) {
    take_tags(from, begin, end);
    items_.insert(items_.end(),
                  std::make_move_iterator(from.items_.begin() + static_cast<std::ptrdiff_t>(begin)),
                  std::make_move_iterator(from.items_.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  std::size_t size() const { return items_.size(); }
  std::size_t capacity() const { return items_.capacity(); }

  // One line per item (and a first line for the background); numbers with at most two decimals.
  std::string dump() const;
  // The line of item i, with its tag.
  std::string dump_at(std::size_t i) const;
  std::vector<std::string> dump_lines() const;

 private:
  void take_tags(const DisplayList& from, std::size_t begin, std::size_t end);
  std::string_view tag_at(std::size_t i) const;

  std::vector<DrawItem> items_;
  std::vector<std::pair<std::uint32_t, std::string>> tags_;  // by item, ascending
};

// The line of an item without its tag.
std::string dump_item(const DrawItem& item);
// A canvas number as the text form writes it: at most two decimals, no trailing zeros ("12.5", "-3").
std::string dump_num(double v);

}  // namespace kolvera
