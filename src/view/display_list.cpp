/*
 * Turns drawing items into short texts and reads colours from text. A list's dump runs from dump
 * through dump_at to dump_item, where a visitor picks the writer for the item's type and appends
 * to one string; coordinates and sizes pass through dump_num, so equal values read alike. Tags
 * live in a side list sorted by item index: lookups search it by halves, and moving items between
 * lists has to renumber them without breaking that order.
 */
#include "view/display_list.h"

#include <algorithm>

#include <QColor>
#include <QString>

#include "common/numbers.h"
#include "view/text_layout.h"

namespace kolvera {

namespace {

// Returns -1 for anything but a hex digit, which Color::parse takes as a reason to reject the
// text.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void put_pt(std::string& out, Pt p) {
  out += dump_num(p.x);
  out += ',';
  out += dump_num(p.y);
}

// The key tells a line's own colour ("fill") from a shape's border ("outline").
void put_stroke(std::string& out, const Stroke& s, std::string_view colour_key) {
  out += ' ';
  out += colour_key;
  out += '=';
  out += s.color.text();
  // Without a colour no line is drawn, so strokes differing only in width, dash or cap give the
  // same text here.
  if (!s.color.set) return;
  out += " w=";
  out += dump_num(s.width);
  if (!s.dash.empty()) {
    out += " dash=";
    for (std::uint8_t i = 0; i < s.dash.count; ++i) {
      if (i) out += ',';
      out += std::to_string(s.dash.len[i]);
    }
  }
  if (s.cap == Cap::Round) out += " cap=round";
  if (s.cap == Cap::Projecting) out += " cap=projecting";
}

// Backslashes are escaped too, so a real line feed (written \n) stays distinct from a typed
// backslash and n (written \\n).
void put_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  out += '"';
}

// Needs an overload for each alternative of DrawItem, or std::visit does not compile. It holds a
// reference to the caller's string and must not outlive it.
struct Dumper {
  std::string& out;
  void operator()(const LineItem& l) const {
    out += "line ";
    put_pt(out, l.a);
    out += ' ';
    put_pt(out, l.b);
    put_stroke(out, l.stroke, "fill");
  }
  void operator()(const PolylineItem& l) const {
    out += "polyline";
    for (const auto& p : l.points) {
      out += ' ';
      put_pt(out, p);
    }
    put_stroke(out, l.stroke, "fill");
    // The points above are the control points; the computed curve in `path` is not written.
    if (l.smooth_steps > 0) out += " smooth=" + std::to_string(l.smooth_steps);
  }
  void box(std::string_view name, Pt p1, Pt p2, Color fill, const Stroke& outline) const {
    out += name;
    out += ' ';
    put_pt(out, p1);
    out += ' ';
    put_pt(out, p2);
    out += " fill=" + fill.text();
    put_stroke(out, outline, "outline");
  }
  void operator()(const RectItem& r) const { box("rect", r.p1, r.p2, r.fill, r.outline); }
  void operator()(const RoundRectItem& r) const {
    box("rrect", r.p1, r.p2, r.fill, r.outline);
    out += " r=" + dump_num(r.radius);
  }
  void operator()(const OvalItem& r) const { box("oval", r.p1, r.p2, r.fill, r.outline); }
  void operator()(const PolygonItem& p) const {
    out += "polygon";
    for (const auto& q : p.points) {
      out += ' ';
      put_pt(out, q);
    }
    out += " fill=" + p.fill.text();
    put_stroke(out, p.outline, "outline");
  }
  void operator()(const TextItem& t) const {
    out += "text ";
    put_pt(out, t.at);
    out += ' ';
    out += anchor_name(t.anchor);
    out += " font=" + std::to_string(t.font.size);
    if (t.font.bold) out += " bold";
    if (t.font.italic) out += " italic";
    out += " fill=" + t.fill.text();
    if (t.wrap > 0) out += " wrap=" + dump_num(t.wrap);
    out += ' ';
    put_quoted(out, t.text);
  }
  void operator()(const ImageItem& i) const {
    out += "image ";
    put_pt(out, i.at);
    out += ' ';
    out += anchor_name(i.anchor);
    // Each axis falls back alone: w = 40, h = 0 with a 100 x 60 image gives 40x60.
    const double w = i.w > 0 ? i.w : i.image.width(), h = i.h > 0 ? i.h : i.image.height();
    out += ' ' + dump_num(w) + 'x' + dump_num(h);
    if (!i.key.empty()) out += ' ' + i.key;
  }
};

}  // namespace

// A seven-character text starting with # is decided here alone, and one bad digit rejects it.
// Other forms, such as "#abc" or "white", go to QColor.
std::optional<Color> Color::parse(std::string_view text) {
  if (text.size() == 7 && text[0] == '#') {
    std::uint32_t v = 0;
    for (std::size_t i = 1; i < 7; ++i) {
      const int d = hex_digit(text[i]);
      if (d < 0) return std::nullopt;
      v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return Color::of(v);
  }
  if (text.empty()) return std::nullopt;
  const QColor c = QColor::fromString(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  if (!c.isValid()) return std::nullopt;
  // rgb() carries alpha in its top byte; the mask leaves 0xRRGGBB, so white's 0xffffffff becomes
  // 0xffffff.
  return Color::of(static_cast<std::uint32_t>(c.rgb()) & 0xffffffu);
}

Color Color::parse_or(std::string_view text, Color fallback) {
  auto c = parse(text);
  return c ? *c : fallback;
}

std::string Color::text() const {
  if (!set) return "none";
  static constexpr char digits[] = "0123456789abcdef";
  std::string s = "#000000";
  // Fills from the right: the lowest four bits go to s[6], the highest to s[1], and the # at s[0]
  // stays.
  for (int i = 0; i < 6; ++i) s[static_cast<std::size_t>(6 - i)] = digits[(rgb >> (4 * i)) & 0xf];
  return s;
}

// Values are clamped to 1..255 and those after the sixth dropped, as `from` does.
Dash::Dash(std::initializer_list<int> v) {
  *this = from(v);
}

std::string_view anchor_name(Anchor a) {
  switch (a) {
    case Anchor::NW:
      return "nw";
    case Anchor::N:
      return "n";
    case Anchor::NE:
      return "ne";
    case Anchor::W:
      return "w";
    case Anchor::Center:
      return "center";
    case Anchor::E:
      return "e";
    case Anchor::SW:
      return "sw";
    case Anchor::S:
      return "s";
    case Anchor::SE:
      return "se";
  }
  return "center";
}

std::string dump_num(double v) {
  std::string s = format_fixed(v, 2);
  // Only zeros after a decimal point may go: "12.50" becomes "12.5", while "100" without this test
  // would shrink to "1".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A small negative such as -0.001 can round to "-0.00" and be trimmed to "-0"; it must read like
  // plain zero.
  if (s == "-0") s = "0";
  return s;
}

std::string dump_item(const DrawItem& item) {
  std::string out;
  std::visit(Dumper{out}, item);
  return out;
}

// Empty when the item has no tag, as add stores no empty ones. The view points into tags_, so it
// holds only until that list changes.
std::string_view DisplayList::tag_at(std::size_t i) const {
  const auto at = std::lower_bound(tags_.begin(), tags_.end(), i,
                                   [](const auto& t, std::size_t k) { return t.first < k; });
  return at != tags_.end() && at->first == i ? std::string_view(at->second) : std::string_view();
}

// Must run before the items are appended, since items_.size() is still the index the first of them
// will get. With 3 items here and begin = 10, a tag at 12 moves to 5. New indices are not below
// the old size, so tags_ stays ascending.
void DisplayList::take_tags(const DisplayList& from, std::size_t begin, std::size_t end) {
  const auto first = std::lower_bound(from.tags_.begin(), from.tags_.end(), begin,
                                      [](const auto& t, std::size_t k) { return t.first < k; });
  for (auto t = first; t != from.tags_.end() && t->first < end; ++t)
    tags_.push_back({static_cast<std::uint32_t>(items_.size() + (t->first - begin)), t->second});
}

std::string DisplayList::dump_at(std::size_t i) const {
  // at() throws for an index past the end.
  std::string out = dump_item(items_.at(i));
  if (const std::string_view tag = tag_at(i); !tag.empty()) {
    out += " tag=";
    out += tag;
  }
  return out;
}

// Leaves out the background, so line i belongs to item i.
std::vector<std::string> DisplayList::dump_lines() const {
  std::vector<std::string> out;
  out.reserve(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) out.push_back(dump_at(i));
  return out;
}

std::string DisplayList::dump() const {
  std::string out = "background " + background.text() + "\n";
  for (std::size_t i = 0; i < items_.size(); ++i) {
    out += dump_at(i);
    out += '\n';
  }
  return out;
}

}  // namespace kolvera
