#include "view/replay.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPen>
#include <QPolygonF>

#include "view/band_painter.h"
#include "view/raster_pixels.h"
#include "view/replay_rects.h"
#include "view/replay_tiles.h"
#include "view/sprite_cache.h"
#include "view/text_layout.h"

namespace kolvera {

namespace {

QColor qcolor(Color c) {
  return QColor::fromRgb(static_cast<QRgb>(0xff000000u | c.rgb));
}

}  // namespace

// Halved differences, so that points far apart (up to the largest doubles) never overflow; the ratios
// are the same.
bool clip_segment(Pt a, Pt b, const PixelBox& box, double& t0, double& t1) {
  t0 = 0, t1 = 1;
  const double dx = b.x / 2 - a.x / 2, dy = b.y / 2 - a.y / 2;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x / 2 - box.x1 / 2, box.x2 / 2 - a.x / 2, a.y / 2 - box.y1 / 2,
                       box.y2 / 2 - a.y / 2};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

namespace {

// Rounded rectangles up to this size and ovals up to this size are drawn as sprites; corners below
// this radius in device pixels are square.
constexpr double SPRITE_ROUND_W = 640, SPRITE_ROUND_H = 400, SPRITE_OVAL = 64, ROUND_FROM = 1.5;

// Replays onto a painter; when the target is a raster image it also writes straight into its pixels
// for what is plain there (axis-parallel lines and rectangles without antialiasing, as the original
// canvas draws them), which is many times faster than the painter's general path.
class Replayer {
 public:
  // `whole`: for a band, the clip of the whole image, which every line is cut and dashed against, so
  // that each band writes exactly the pixels drawing alone would.
  Replayer(QPainter& p, const QRectF& clip, const ImagePixels* raster, ReplayMode mode = ReplayMode::Draw,
           const QRectF* whole = nullptr)
      : p_(p),
        mode_(mode),
        clip_{clip.left(), clip.top(), clip.right(), clip.bottom()},
        whole_{whole ? PixelBox{whole->left(), whole->top(), whole->right(), whole->bottom()} : clip_},
        far_{whole_.x1 - reach_margin::FAR, whole_.y1 - reach_margin::FAR, whole_.x2 + reach_margin::FAR,
             whole_.y2 + reach_margin::FAR} {
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    p_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dpr_ = p_.device() ? p_.device()->devicePixelRatioF() : 1.0;
    if (raster && raster->bits && (p_.transform().isIdentity() || mode_ == ReplayMode::Band)) {
      px_.bits = raster->bits;
      px_.stride = static_cast<std::ptrdiff_t>(raster->bytes_per_line / 4);
      px_.dpr = dpr_;
      const int dev_w = raster->w, dev_h = raster->h;
      // Device pixels of the clip.
      px_.cx1 = std::max(0, static_cast<int>(std::floor(clip_.x1 * dpr_)));
      px_.cy1 = std::max(0, static_cast<int>(std::floor(clip_.y1 * dpr_)));
      px_.cx2 = std::min(dev_w, static_cast<int>(std::ceil(clip_.x2 * dpr_)));
      px_.cy2 = std::min(dev_h, static_cast<int>(std::ceil(clip_.y2 * dpr_)));
      px_.wx1 = std::max(0, static_cast<int>(std::floor(whole_.x1 * dpr_)));
      px_.wy1 = std::max(0, static_cast<int>(std::floor(whole_.y1 * dpr_)));
      px_.wx2 = std::min(dev_w, static_cast<int>(std::ceil(whole_.x2 * dpr_)));
      px_.wy2 = std::min(dev_h, static_cast<int>(std::ceil(whole_.y2 * dpr_)));
      // Glyphs keep to the painter's own clip, which rounds a fractional edge to the nearest pixel.
      px_.tx1 = std::clamp(px_floor(clip_.x1 * dpr_), 0, dev_w);
      px_.ty1 = std::clamp(px_floor(clip_.y1 * dpr_), 0, dev_h);
      px_.tx2 = std::clamp(px_floor(clip_.x2 * dpr_), 0, dev_w);
      px_.ty2 = std::clamp(px_floor(clip_.y2 * dpr_), 0, dev_h);
    }
  }

  void operator()(const LineItem& l) {
    if (!l.stroke.color.set) return;
    const double m = l.stroke.width + 1;
    if (!visible({std::min(l.a.x, l.b.x) - m, std::min(l.a.y, l.b.y) - m, std::max(l.a.x, l.b.x) + m,
                  std::max(l.a.y, l.b.y) + m}))
      return;
    double offset = 0;
    segment(l.a, l.b, l.stroke, offset);
  }

  void operator()(const PolylineItem& l) {
    if (!l.stroke.color.set) return;
    const auto& pts = l.smooth_steps > 0 ? l.path : l.points;
    if (pts.size() < 2) return;
    PixelBox b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const auto& q : pts) {
      b.x1 = std::min(b.x1, q.x), b.y1 = std::min(b.y1, q.y);
      b.x2 = std::max(b.x2, q.x), b.y2 = std::max(b.y2, q.y);
    }
    const double m = l.stroke.width + 1;
    if (!visible({b.x1 - m, b.y1 - m, b.x2 + m, b.y2 + m})) return;
    if (b.x1 >= far_.x1 && b.y1 >= far_.y1 && b.x2 <= far_.x2 && b.y2 <= far_.y2) {
      antialias(true);
      pen(l.stroke);
      QPolygonF poly;
      poly.reserve(static_cast<qsizetype>(pts.size()));
      for (const auto& q : pts) poly << QPointF(q.x, q.y);
      p_.drawPolyline(poly);
      return;
    }
    // A polyline reaching far beyond the area is drawn piece by piece, its dash pattern carried on.
    double offset = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) segment(pts[i], pts[i + 1], l.stroke, offset);
  }

  void operator()(const RectItem& r) {
    if (!shape_visible(r.p1, r.p2, r.outline)) return;
    const double x1 = std::min(r.p1.x, r.p2.x), y1 = std::min(r.p1.y, r.p2.y);
    const double x2 = std::max(r.p1.x, r.p2.x), y2 = std::max(r.p1.y, r.p2.y);
    if (r.fill.set) fill_rect(x1, y1, x2, y2, r.fill);
    if (r.outline.color.set) rect_outline(x1, y1, x2, y2, r.outline);
  }

  void operator()(const RoundRectItem& r) {
    if (!shape_visible(r.p1, r.p2, r.outline)) return;
    const double x1 = std::min(r.p1.x, r.p2.x), y1 = std::min(r.p1.y, r.p2.y);
    const double x2 = std::max(r.p1.x, r.p2.x), y2 = std::max(r.p1.y, r.p2.y);
    if (r.radius * dpr_ < ROUND_FROM) {
      // Corners this small are square on screen.
      (*this)(RectItem{r.p1, r.p2, r.fill, r.outline});
      return;
    }
    if (x2 - x1 <= SPRITE_ROUND_W && y2 - y1 <= SPRITE_ROUND_H &&
        sprite(1, r.radius, x1, y1, x2, y2, r.fill, r.outline))
      return;
    antialias(true);
    brush(r.fill);
    pen(r.outline);
    p_.drawRoundedRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)), r.radius, r.radius);
  }

  void operator()(const OvalItem& o) {
    if (!shape_visible(o.p1, o.p2, o.outline)) return;
    const double x1 = std::min(o.p1.x, o.p2.x), y1 = std::min(o.p1.y, o.p2.y);
    const double x2 = std::max(o.p1.x, o.p2.x), y2 = std::max(o.p1.y, o.p2.y);
    if (x2 - x1 <= SPRITE_OVAL && y2 - y1 <= SPRITE_OVAL && sprite(0, 0, x1, y1, x2, y2, o.fill, o.outline))
      return;
    antialias(true);
    brush(o.fill);
    pen(o.outline);
    p_.drawEllipse(QRectF(QPointF(x1, y1), QPointF(x2, y2)));
  }

  void operator()(const PolygonItem& g) {
    if (g.points.size() < 2) return;
    antialias(true);
    brush(g.fill);
    pen(g.outline);
    QPolygonF poly;
    for (const auto& q : g.points) poly << QPointF(q.x, q.y);
    p_.drawPolygon(poly);
  }

  void operator()(const TextItem& t) {
    const auto box = text_box(t);
    if (!box || !visible(*box) || t.layout->line_count() == 0) return;
    // Whole pixels, as the original canvas placed its texts.
    const double x = std::floor(box->x1 + 0.5), y = std::floor(box->y1 + 0.5);
    const TextLayout& l = *t.layout;
    if (l.plain) {
      plain_text(l, x, y, t.fill);
      return;
    }
    // Drawn straight from the prepared lines: the painter's glyph cache is shared by every text of a
    // font size, where an image per text cost a raster pass and its memory at every new zoom.
    if (!has_font_ || !(font_ == t.font)) {
      p_.setFont(face_font(*l.face));
      font_ = t.font;
      has_font_ = true;
    }
    pen_valid_ = false;
    p_.setPen(qcolor(t.fill));
    double ly = y;
    for (const auto& line : l.lines) {
      p_.drawStaticText(QPointF(x, ly), line);
      ly += l.line_height;
    }
  }

  void operator()(const ImageItem& i) {
    if (i.image.isNull()) return;
    const double w = i.w > 0 ? i.w : i.image.width(), h = i.h > 0 ? i.h : i.image.height();
    const Pt o = anchor_origin(i.at, i.anchor, w, h);
    if (!visible({o.x, o.y, o.x + w, o.y + h})) return;
    const QPointF at(std::floor(o.x + 0.5), std::floor(o.y + 0.5));
    if (i.w > 0 && i.h > 0 && (i.w != i.image.width() || i.h != i.image.height())) {
      p_.setRenderHint(QPainter::SmoothPixmapTransform, true);
      p_.drawImage(QRectF(at, QSizeF(i.w, i.h)), i.image);
      p_.setRenderHint(QPainter::SmoothPixmapTransform, false);
      return;
    }
    p_.drawImage(at, i.image);
  }

 private:
  bool visible(const PixelBox& b) const { return b.intersects(clip_); }
  bool shape_visible(Pt p1, Pt p2, const Stroke& s) const {
    const double m = (s.color.set ? s.width : 0) + 1;
    return visible({std::min(p1.x, p2.x) - m, std::min(p1.y, p2.y) - m, std::max(p1.x, p2.x) + m,
                    std::max(p1.y, p2.y) + m});
  }

  // A plain text: its glyphs' coverage blended straight into the pixels, as the painter blends them;
  // through the painter where there are no pixels to write to.
  void plain_text(const TextLayout& l, double x, double y, Color fill) {
    const std::uint32_t argb = 0xff000000u | fill.rgb;
    const std::vector<TextLayout::Glyph>& g = l.glyph_list();
    double top = y;
    if (!px_.bits || dpr_ != 1) {
      pen_valid_ = false;
      p_.setPen(qcolor(fill));
      for (const auto& r : l.runs) {
        if (r.count && top + l.line_height >= clip_.y1 && top <= clip_.y2) {
          QList<quint32> glyphs;
          QList<QPointF> at;
          glyphs.reserve(r.count);
          at.reserve(r.count);
          for (std::uint32_t k = r.first; k < r.first + r.count; ++k) {
            glyphs.append(g[k].index());
            at.append(QPointF(static_cast<double>(g[k].x - r.x0), 0));
          }
          QGlyphRun run;
          run.setRawFont(glyph_font(*l.face));
          run.setGlyphIndexes(glyphs);
          run.setPositions(at);
          p_.drawGlyphRun(QPointF(x, top + l.ascent), run);
        }
        top += l.line_height;
      }
      return;
    }
    for (const auto& r : l.runs) {
      if (top > clip_.y2) break;
      if (top + l.line_height >= clip_.y1) {
        const int baseline = px_floor(top + l.ascent);
        for (std::uint32_t k = r.first; k < r.first + r.count; ++k) {
          const double gx = x + static_cast<double>(g[k].x - r.x0);
          if (gx > clip_.x2 + 1) break;
          // The painter's choice of pre-rendered offset: the fraction, raised by 1/64, down to quarters.
          double fx = std::floor(gx);
          int quarter = static_cast<int>(std::floor((gx - fx + 1.0 / 64) * 4));
          if (quarter == 4) fx += 1, quarter = 0;
          const GlyphMask* m = mode_ == ReplayMode::Draw ? &glyph_mask(*l.face, g[k].index(), quarter)
                                                         : find_glyph_mask(*l.face, g[k].index(), quarter);
          if (!m)
            missing_.glyphs.push_back({l.face.get(), g[k].index(), quarter});
          else if (m->w)
            px_.blend_mask(*m, static_cast<int>(fx) + m->left, baseline + m->top, px_.coverage_table(argb));
        }
      }
      top += l.line_height;
    }
  }

  void fill_rect(double x1, double y1, double x2, double y2, Color c) {
    if (px_.bits) {
      px_.span(px_floor(x1 * dpr_), px_floor(x2 * dpr_), px_floor(y1 * dpr_), px_floor(y2 * dpr_),
               0xff000000u | c.rgb);
      return;
    }
    antialias(false);
    p_.fillRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)), qcolor(c));
  }

  void rect_outline(double x1, double y1, double x2, double y2, const Stroke& s) {
    // Four sides round the rectangle, the dash pattern running on from one to the next.
    double offset = 0;
    const double h = stroke_pixels(s.width) / 2.0;
    segment({x1 - (s.dash.empty() ? h : 0), y1}, {x2, y1}, s, offset);
    segment({x2, y1 - (s.dash.empty() ? h : 0)}, {x2, y2}, s, offset);
    segment({x2 + (s.dash.empty() ? h : 0), y2}, {x1, y2}, s, offset);
    segment({x1, y2 + (s.dash.empty() ? h : 0)}, {x1, y1}, s, offset);
  }

  // Draws a–b, cut to the area around the clip (the dasher would otherwise walk the whole length);
  // `offset` is the length drawn before along the same dash pattern, and grows by this segment's.
  void segment(Pt a, Pt b, const Stroke& s, double& offset) {
    // A point that is not finite (a far record times the zoom) cannot be drawn.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const double m = s.width + 2;
    const PixelBox area{whole_.x1 - m, whole_.y1 - m, whole_.x2 + m, whole_.y2 + m};
    double t0 = 0, t1 = 1;
    const bool hit = clip_segment(a, b, area, t0, t1);
    double start = offset + t0 * len;
    offset += len;
    // Past the range of doubles the dash phase is lost, not the line.
    if (!std::isfinite(start)) start = 0;
    if (!std::isfinite(offset)) offset = 0;
    if (!hit) return;
    // Weighted sums, which stay finite where the difference of far points would not.
    const Pt ca{a.x * (1 - t0) + b.x * t0, a.y * (1 - t0) + b.y * t0};
    const Pt cb{a.x * (1 - t1) + b.x * t1, a.y * (1 - t1) + b.y * t1};
    if (px_.bits && (a.x == b.x || a.y == b.y)) {
      px_.axis_line(ca, cb, s, start);
      return;
    }
    if (px_.bits) {
      px_.slanted_line(ca, cb, s, start);
      return;
    }
    antialias(a.x != b.x && a.y != b.y);
    pen(s, start);
    p_.drawLine(QPointF(ca.x, ca.y), QPointF(cb.x, cb.y));
  }

  // A small antialiased shape, painted once per size, colours and sub-pixel offset and reused, so the
  // same shape looks the same wherever it is drawn. Always true.
  bool sprite(int kind, double radius, double x1, double y1, double x2, double y2, Color fill,
              const Stroke& outline) {
    const int ow = outline.color.set ? stroke_pixels(outline.width) : 0;
    const double pad = ow + 2;
    const double ox = std::floor(x1), oy = std::floor(y1);
    const SpriteKey key{kind,
                        static_cast<int>(std::lround(radius * 4)),
                        static_cast<int>(std::lround((x2 - x1) * 4)),
                        static_cast<int>(std::lround((y2 - y1) * 4)),
                        static_cast<int>(std::lround((x1 - ox) * 4)),
                        static_cast<int>(std::lround((y1 - oy) * 4)),
                        fill.set ? (0xff000000u | fill.rgb) : 0u,
                        outline.color.set ? (0xff000000u | outline.color.rgb) : 0u,
                        ow,
                        static_cast<int>(std::lround(dpr_ * 4))};
    const QImage* image = find_sprite(key);
    if (!image) {
      // The bands only read the cache: what is missing is painted after them, and the bands again.
      if (mode_ == ReplayMode::Band) {
        missing_.sprites.push_back(key);
        return true;
      }
      image = &add_sprite(key);
    }
    p_.drawImage(QPointF(ox - pad, oy - pad), *image);
    return true;
  }

 public:
  ReplayMisses missing_;  // what a band found missing

 private:
  // ---- painter state

  void antialias(bool on) {
    if (on == aa_) return;
    p_.setRenderHint(QPainter::Antialiasing, on);
    aa_ = on;
  }
  void pen(const Stroke& s, double dash_start = 0) {
    if (s.dash.empty()) dash_start = 0;
    if (pen_valid_ && s == pen_stroke_ && dash_start == pen_offset_) return;
    pen_valid_ = true;
    pen_stroke_ = s;
    pen_offset_ = dash_start;
    if (!s.color.set) {
      p_.setPen(Qt::NoPen);
      return;
    }
    const int w = stroke_pixels(s.width);
    QPen pen(qcolor(s.color), w);
    pen.setCapStyle(s.cap == Cap::Butt ? Qt::FlatCap : s.cap == Cap::Round ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (!s.dash.empty()) {
      // Qt measures dashes in line widths; the canvas in pixels. An odd pattern repeats as a whole.
      QList<qreal> pattern;
      for (std::uint8_t i = 0; i < s.dash.count; ++i) pattern << static_cast<qreal>(s.dash.len[i]) / w;
      if (pattern.size() % 2) pattern += pattern;
      pen.setDashPattern(pattern);
      if (dash_start > 0) pen.setDashOffset(dash_start / w);
    }
    p_.setPen(pen);
  }
  void brush(Color c) {
    if (brush_valid_ && c == brush_) return;
    brush_valid_ = true;
    brush_ = c;
    if (c.set)
      p_.setBrush(qcolor(c));
    else
      p_.setBrush(Qt::NoBrush);
  }

  QPainter& p_;
  ReplayMode mode_;
  PixelBox clip_, whole_, far_;
  qreal dpr_ = 1;
  RasterPixels px_;  // without bits when the target is no raster image of ours
  bool aa_ = false;
  bool pen_valid_ = false, brush_valid_ = false, has_font_ = false;
  Stroke pen_stroke_;
  double pen_offset_ = 0;
  Color brush_;
  FontSpec font_;
};

void run(const DisplayList& list, QPainter& painter, const QRectF& clip, QImage* raster) {
  painter.save();
  painter.setClipRect(clip);
  if (list.background.set) painter.fillRect(clip, qcolor(list.background));
  const ImagePixels pixels = raster ? ImagePixels::of(*raster) : ImagePixels{};
  Replayer r(painter, clip, &pixels);
  for (const auto& item : list.items()) std::visit(r, item);
  painter.restore();
}

}  // namespace

void paint_rects(const DisplayList& list, const std::vector<ItemReach>& reach, const ImagePixels& image,
                 const std::vector<std::uint32_t>& mine, const std::vector<QRect>& rects, ReplayMode mode,
                 ReplayMisses& missing) {
  // What is painted here may be painted again: only the background makes that harmless.
  assert(list.background.set && "a list painted by rectangles has a background");
  const QRectF whole(0, 0, image.w, image.h);
  QImage view = image.view();
  QPainter painter(&view);
  const DrawItem* items = list.items().data();
  std::vector<std::uint32_t> reached;
  reached.reserve(mine.size());
  for (const QRect& rect : rects) {
    const QRectF clip(rect);
    constexpr float M = reach_margin::PICK;
    const float x1 = static_cast<float>(rect.left()) - M, x2 = static_cast<float>(rect.right() + 1) + M;
    const float y1 = static_cast<float>(rect.top()) - M, y2 = static_cast<float>(rect.bottom() + 1) + M;
    reached.clear();
    for (std::uint32_t i : mine) {
      const ItemReach& r = reach[i];
      if (r.x2() >= x1 && r.x1() <= x2 && r.y2() >= y1 && r.y1() <= y2) reached.push_back(i);
    }
    painter.setClipRect(clip);
    painter.fillRect(clip, qcolor(list.background));
    Replayer r(painter, clip, &image, mode, &whole);
    // The items lie scattered through the list: each is asked for from memory a few items ahead, and
    // a text's layout once its item is there.
    constexpr std::size_t ITEM_AHEAD = 16, LAYOUT_AHEAD = 8;
    for (std::size_t j = 0; j < reached.size(); ++j) {
      if (j + ITEM_AHEAD < reached.size()) {
        const char* next = reinterpret_cast<const char*>(items + reached[j + ITEM_AHEAD]);
        __builtin_prefetch(next);
        __builtin_prefetch(next + 64);
      }
      if (j + LAYOUT_AHEAD < reached.size())
        if (const auto* t = std::get_if<TextItem>(&items[reached[j + LAYOUT_AHEAD]]); t && t->layout)
          __builtin_prefetch(t->layout.get());
      std::visit(r, items[reached[j]]);
    }
    missing.glyphs.insert(missing.glyphs.end(), r.missing_.glyphs.begin(), r.missing_.glyphs.end());
    missing.sprites.insert(missing.sprites.end(), r.missing_.sprites.begin(), r.missing_.sprites.end());
  }
}

namespace {

std::atomic<std::uint64_t> banded_replays{0}, topmost_replays{0};

// Whether an item may reach a rectangle of the image, as paint_rects picks the items of a rectangle. A
// line reaches it only along itself, as the tile fingerprints count it: a long line's box covers much
// that the line does not come near.
class PartReach {
 public:
  PartReach(const QRect& part, const DisplayList& list, const std::vector<ItemReach>& reach)
      : x1_(static_cast<float>(part.left()) - reach_margin::PICK),
        x2_(static_cast<float>(part.right() + 1) + reach_margin::PICK),
        y1_(static_cast<float>(part.top()) - reach_margin::PICK),
        y2_(static_cast<float>(part.bottom() + 1) + reach_margin::PICK),
        items_(list.items().data()),
        reach_(reach) {}

  bool operator()(std::size_t i) const {
    const ItemReach& r = reach_[i];
    if (!(r.x2() >= x1_ && r.x1() <= x2_ && r.y2() >= y1_ && r.y1() <= y2_)) return false;
    if (const auto* l = std::get_if<LineItem>(&items_[i])) {
      const double m = l->stroke.width + reach_margin::LINE;
      double t0, t1;
      if (!clip_segment(l->a, l->b, PixelBox{x1_ - m, y1_ - m, x2_ + m, y2_ + m}, t0, t1)) return false;
    }
    return true;
  }

 private:
  float x1_, x2_, y1_, y2_;
  const DrawItem* items_;
  const std::vector<ItemReach>& reach_;
};

// Lines and rectangles are written straight into a raster image's pixels, each pixel in an opaque
// colour over whatever it held: where such items are drawn, a pixel shows the last one that wrote it.
bool writes_over(const DrawItem& item) {
  return std::holds_alternative<LineItem>(item) || std::holds_alternative<RectItem>(item);
}

// Whether the item may write a pixel in colour c: a line or a rectangle writes its own colours, any
// other item may blend any colour.
bool may_write(const DrawItem& item, Color c) {
  if (const auto* l = std::get_if<LineItem>(&item))
    return l->stroke.color.set && l->stroke.color.rgb == c.rgb;
  if (const auto* r = std::get_if<RectItem>(&item))
    return (r->fill.set && r->fill.rgb == c.rgb) || (r->outline.color.set && r->outline.color.rgb == c.rgb);
  return true;
}

// Paints the part of a raster image (device pixel ratio 1) that holds the list painted before the
// items `changed` (ascending) were replaced, as paint_rects paints it, without going through every item
// that reaches the part:
// - With `bare_shows_background` (no item of the list painted before writes the background's colour),
//   a pixel that shows the background was written by no item: of the items, only the changed ones may
//   write it now.
// - Going back from the list's end, a group of items at a time is painted in order into pixels of its
//   own: a pixel takes the colour of the last group that wrote it. Items before are looked at only while
//   pixels are left that no later item wrote, and only those that may reach the box round them. In a
//   crowded overview map the devices drawn last cover the part after a few thousand items of over a
//   million.
// False, with pixels of the part perhaps written, when an item other than a line or a rectangle may
// reach a pixel that is left: the caller then paints the part as paint_rects does.
// How far past a line's axis its pixels may lie.
double line_margin(const LineItem& line) {
  return stroke_pixels(line.stroke.width) + 2;
}

// The pixels (inclusive) a line or a rectangle may write. A rectangle's pixels are those of its sides
// and its fill, rounded as the replay rounds them; a line's lie within its width and two pixels of it.
// Any other item, or one with coordinates off every grid, may write anywhere.
struct WrittenPixels {
  bool anywhere = true;
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};
WrittenPixels written_pixels(const DrawItem& item) {
  WrittenPixels p;
  if (const LineItem* line = std::get_if<LineItem>(&item)) {
    if (!std::isfinite(line->a.x) || !std::isfinite(line->a.y) || !std::isfinite(line->b.x) ||
        !std::isfinite(line->b.y))
      return p;
    const double m = line_margin(*line);
    p.x1 = px_floor(std::min(line->a.x, line->b.x) - m), p.x2 = px_floor(std::max(line->a.x, line->b.x) + m);
    p.y1 = px_floor(std::min(line->a.y, line->b.y) - m), p.y2 = px_floor(std::max(line->a.y, line->b.y) + m);
  } else if (const RectItem* r = std::get_if<RectItem>(&item)) {
    if (!std::isfinite(r->p1.x) || !std::isfinite(r->p1.y) || !std::isfinite(r->p2.x) ||
        !std::isfinite(r->p2.y))
      return p;
    // The sides are as wide as the outline, the top and bottom ones half that longer; the fill stops
    // short of the far corner.
    const int w = r->outline.color.set ? stroke_pixels(r->outline.width) : 0;
    const double h = w / 2.0;
    const auto first = [&](double lo) { return px_floor(lo - h); };
    const auto last = [&](double hi) {
      return std::max({px_floor(hi - h) + w - 1, px_floor(hi + h) - 1, px_floor(hi) - 1});
    };
    p.x1 = first(std::min(r->p1.x, r->p2.x)), p.x2 = last(std::max(r->p1.x, r->p2.x));
    p.y1 = first(std::min(r->p1.y, r->p2.y)), p.y2 = last(std::max(r->p1.y, r->p2.y));
  } else {
    return p;
  }
  p.anywhere = false;
  return p;
}

// Makes the block hold the pixels the item may write too.
void widen(KeptReach::Block& b, const DrawItem& item) {
  const WrittenPixels w = written_pixels(item);
  if (w.anywhere) {
    b.x1 = b.y1 = INT_MIN, b.x2 = b.y2 = INT_MAX;
    return;
  }
  b.x1 = std::min(b.x1, w.x1), b.y1 = std::min(b.y1, w.y1);
  b.x2 = std::max(b.x2, w.x2), b.y2 = std::max(b.y2, w.y2);
}

bool paint_topmost(const DisplayList& list, const KeptReach& kept, bool bare_shows_background,
                   const std::vector<std::uint32_t>& changed, QImage& image, const QRect& part) {
  const int pw = part.width(), ph = part.height();
  const std::size_t area = static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph);
  // Each group costs a pass over the pixels left.
  const std::size_t group = std::clamp<std::size_t>(area / 8, 32, 1024);
  QImage own(image.width(), image.height(), image.format());
  if (own.isNull()) return false;
  const ImagePixels to = ImagePixels::of(image), from = ImagePixels::of(own);
  const QRectF whole(0, 0, image.width(), image.height());
  const std::uint32_t bg = 0xff000000u | list.background.rgb;
  QPainter painter(&own);
  std::vector<char> done(area, 0);
  QRect left = part;  // round the pixels not yet known
  // Of the pixels not yet known, how many lie above and left of each corner of a pixel of the part.
  std::vector<int> sums(static_cast<std::size_t>(pw + 1) * static_cast<std::size_t>(ph + 1), 0);
  for (int y = 0; y <= ph; ++y)
    for (int x = 0; x <= pw; ++x)
      sums[static_cast<std::size_t>(y) * static_cast<std::size_t>(pw + 1) + static_cast<std::size_t>(x)] =
          x * y;
  const auto row = [](const ImagePixels& px, int y) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(px.bits) + y * px.bytes_per_line);
  };
  // Whether the pixel (x, y) of the part is known.
  const auto known = [&](int x, int y) -> char& {
    return done[static_cast<std::size_t>(y - part.top()) * static_cast<std::size_t>(pw) +
                static_cast<std::size_t>(x - part.left())];
  };
  // Paints the items (indices, in the order given) into the own pixels of `left`, cleared before; an
  // untouched pixel keeps its alpha of 0, as every pixel these items write is opaque.
  const auto paint_own = [&](auto first, auto last) {
    for (int y = left.top(); y <= left.bottom(); ++y)
      std::memset(row(from, y) + left.left(), 0, static_cast<std::size_t>(left.width()) * 4);
    const QRectF clip(left);
    painter.setClipRect(clip);
    Replayer r(painter, clip, &from, ReplayMode::Draw, &whole);
    for (; first != last; ++first) std::visit(r, list.items()[*first]);
  };
  // Takes over what the own pixels hold where nothing is known yet (`bare`: only where the pixel
  // showed the background before, also where they hold nothing), and narrows `left` to what is still
  // unknown.
  const auto take = [&](bool bare) {
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
    for (int y = left.top(); y <= left.bottom(); ++y) {
      const std::uint32_t* src = row(from, y);
      std::uint32_t* dst = row(to, y);
      for (int x = left.left(); x <= left.right(); ++x) {
        if (known(x, y)) continue;
        const bool written = (src[x] >> 24) != 0;
        if (bare ? dst[x] == bg : written) {
          dst[x] = written ? src[x] : bg, known(x, y) = 1;
          continue;
        }
        x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
      }
    }
    left = x1 <= x2 ? QRect(QPoint(x1, y1), QPoint(x2, y2)) : QRect();
    for (int y = 0; y < ph; ++y) {
      const char* d = done.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pw);
      int* above = sums.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pw + 1);
      int* here = above + pw + 1;
      for (int x = 0, run = 0; x < pw; ++x) {
        run += d[x] ? 0 : 1;
        here[x + 1] = above[x + 1] + run;
      }
    }
  };
  // Whether a pixel of these (inclusive) is not yet known.
  const auto any_unknown = [&](int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, left.left()) - part.left(), x2 = std::min(x2, left.right()) - part.left();
    y1 = std::max(y1, left.top()) - part.top(), y2 = std::min(y2, left.bottom()) - part.top();
    if (x1 > x2 || y1 > y2) return false;
    const auto sum = [&](int x, int y) {
      return sums[static_cast<std::size_t>(y) * static_cast<std::size_t>(pw + 1) +
                  static_cast<std::size_t>(x)];
    };
    return sum(x2 + 1, y2 + 1) - sum(x1, y2 + 1) - sum(x2 + 1, y1) + sum(x1, y1) != 0;
  };
  // Whether a line or a rectangle may write a pixel not yet known.
  const auto writes_unknown = [&](const DrawItem& item) {
    const WrittenPixels w = written_pixels(item);
    if (w.anywhere) return true;
    if (!any_unknown(w.x1, w.y1, w.x2, w.y2)) return false;
    const LineItem* line = std::get_if<LineItem>(&item);
    if (!line) return true;
    const double m = line_margin(*line);
    double t0, t1;
    return clip_segment(
        line->a, line->b,
        PixelBox{left.left() - m, left.top() - m, left.right() + 1 + m, left.bottom() + 1 + m}, t0, t1);
  };
  if (bare_shows_background) {
    for (std::uint32_t i : changed)
      if (!writes_over(list.items()[i])) return false;
    paint_own(changed.begin(), changed.end());
    take(true);
  }
  std::vector<std::uint32_t> items;
  std::optional<PartReach> reaches;
  if (!left.isEmpty()) reaches.emplace(left, list, kept.reach);
  const auto block_writes_unknown = [&](const KeptReach::Block& b) {
    return any_unknown(b.x1, b.y1, b.x2, b.y2);
  };
  const bool blocked = kept.blocks.size() == (kept.reach.size() + KeptReach::BLOCK - 1) / KeptReach::BLOCK;
  for (std::size_t i = kept.reach.size(); i-- > 0 && !left.isEmpty();) {
    // A run of items none of which can write a pixel still unknown is passed over whole.
    if (blocked && (i + 1) % KeptReach::BLOCK == 0 &&
        !block_writes_unknown(kept.blocks[i / KeptReach::BLOCK])) {
      i -= KeptReach::BLOCK - 1;
      continue;
    }
    if (!(*reaches)(i)) continue;
    if (!writes_over(list.items()[i])) return false;
    if (!writes_unknown(list.items()[i])) continue;
    items.push_back(static_cast<std::uint32_t>(i));
    if (items.size() < group) continue;
    paint_own(items.rbegin(), items.rend());
    items.clear();
    take(false);
    if (!left.isEmpty()) reaches.emplace(left, list, kept.reach);
  }
  if (!items.empty() && !left.isEmpty()) {
    paint_own(items.rbegin(), items.rend());
    take(false);
  }
  // What no item writes shows the background.
  for (int y = left.top(); y <= left.bottom(); ++y) {
    std::uint32_t* dst = row(to, y);
    for (int x = left.left(); x <= left.right(); ++x)
      if (!known(x, y)) dst[x] = bg;
  }
  return true;
}

}  // namespace

std::uint64_t replays_in_bands() {
  return banded_replays.load(std::memory_order_relaxed);
}

std::uint64_t replaced_parts_from_the_top() {
  return topmost_replays.load(std::memory_order_relaxed);
}

int stroke_pixels(double w) {
  return std::max(1, static_cast<int>(std::floor(w + 0.5)));
}

void replay(const DisplayList& list, QPainter& painter, const QRectF& clip) {
  run(list, painter, clip, nullptr);
}

void replay(const DisplayList& list, QImage& image, const QRectF& clip) {
  if (clip == QRectF(0, 0, image.width(), image.height()))
    if (const int threads = band_threads(list, image); threads > 1) {
      std::vector<ItemReach> reach;
      if (paint_in_bands(list, ImagePixels::of(image), threads, nullptr, reach)) {
        banded_replays.fetch_add(1, std::memory_order_relaxed);
        return;
      }
    }
  QPainter painter(&image);
  run(list, painter, clip, &image);
}

void replay_keeping_reach(const DisplayList& list, QImage& image, KeptReach& kept) {
  std::vector<ItemReach>& reach = kept.reach;
  reach.clear();
  kept.background_unwritten = list.background.set;
  for (const DrawItem& item : list.items())
    if (kept.background_unwritten && may_write(item, list.background)) kept.background_unwritten = false;
  const int threads = band_threads(list, image);
  if (threads > 1 && paint_in_bands(list, ImagePixels::of(image), threads, nullptr, reach)) {
    banded_replays.fetch_add(1, std::memory_order_relaxed);
  } else {
    QPainter painter(&image);
    run(list, painter, QRectF(0, 0, image.width(), image.height()), &image);
  }
  if (reach.size() != list.size()) {
    reach.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) reach[i] = ItemReach::of(list.items()[i]);
  } else {
    // The bands leave out of the measures the lines they found covered by later ones: a later change
    // may take away what covers them.
    for (std::size_t i = 0; i < reach.size(); ++i)
      if (reach[i].empty() && std::holds_alternative<LineItem>(list.items()[i]))
        reach[i] = ItemReach::of(list.items()[i]);
  }
  kept.blocks.assign((reach.size() + KeptReach::BLOCK - 1) / KeptReach::BLOCK, KeptReach::Block{});
  for (std::size_t i = 0; i < reach.size(); ++i) widen(kept.blocks[i / KeptReach::BLOCK], list.items()[i]);
}

void replay_replaced(const DisplayList& list, QImage& image, KeptReach& kept,
                     const std::vector<std::uint32_t>& changed) {
  std::vector<ItemReach>& reach = kept.reach;
  const int w = image.width(), h = image.height();
  if (reach.size() != list.size() || image.devicePixelRatio() != 1 || !raster_format(image) ||
      !list.background.set || image.isNull()) {
    replay_keeping_reach(list, image, kept);
    return;
  }
  std::vector<std::uint32_t> sorted = changed;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (!sorted.empty() && sorted.back() >= list.size()) {
    replay_keeping_reach(list, image, kept);
    return;
  }
  // The part to paint: where each changed item was and is now, in whole pixels. One rectangle: in a
  // crowded map the parts overlap, and each part goes through every item near it.
  QRect part;
  const auto add = [&](const ItemReach& r) {
    if (r.empty()) return;
    const auto px = [](float v, int size) { return static_cast<int>(std::clamp(v, -1.0f, float(size))); };
    part |=
        QRect(QPoint(px(r.x1(), w), px(r.y1(), h)), QPoint(px(r.x2(), w), px(r.y2(), h))) & QRect(0, 0, w, h);
  };
  for (std::uint32_t i : sorted) {
    add(reach[i]);
    reach[i] = ItemReach::of(list.items()[i]);
    add(reach[i]);
    if (i / KeptReach::BLOCK < kept.blocks.size()) widen(kept.blocks[i / KeptReach::BLOCK], list.items()[i]);
  }
  // Of the picture as it is; for the list as it is now unless a new item writes the background's colour.
  const bool bare_shows_background = kept.background_unwritten;
  for (std::uint32_t i : sorted)
    if (kept.background_unwritten && may_write(list.items()[i], list.background))
      kept.background_unwritten = false;
  if (part.isEmpty()) return;
  // Past a quarter of the image, painting it whole on the frame threads is sooner done.
  if (static_cast<std::int64_t>(part.width()) * part.height() * 4 > static_cast<std::int64_t>(w) * h) {
    replay_keeping_reach(list, image, kept);
    return;
  }
  if (paint_topmost(list, kept, bare_shows_background, sorted, image, part)) {
    topmost_replays.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  const PartReach reaches(part, list, reach);
  std::vector<std::uint32_t> mine;
  for (std::size_t i = 0; i < reach.size(); ++i)
    if (reaches(i)) mine.push_back(static_cast<std::uint32_t>(i));
  ReplayMisses unused;
  paint_rects(list, reach, ImagePixels::of(image), mine, {part}, ReplayMode::Draw, unused);
}

void replay_changes(const DisplayList& list, QImage& image, ReplayTiles& tiles,
                    const std::vector<QRect>& force) {
  if (image.devicePixelRatio() != 1 || !raster_format(image) || !list.background.set || image.isNull()) {
    tiles.forget();
    replay(list, image, QRectF(0, 0, image.width(), image.height()));
    return;
  }
  TileChanges changes;
  changes.grid = ReplayTiles::grid_of(image.width(), image.height(), list.background);
  if (tiles.valid() && tiles.grid() == changes.grid) changes.before = &tiles;
  changes.force = &force;
  changes.sigs.resize(static_cast<std::size_t>(changes.grid.cols) *
                      static_cast<std::size_t>(changes.grid.rows));
  const int threads = band_threads(list, image);
  const ImagePixels pixels = ImagePixels::of(image);
  std::vector<ItemReach> reach;
  if (threads > 1 && paint_in_bands(list, pixels, threads, &changes, reach))
    banded_replays.fetch_add(1, std::memory_order_relaxed);
  else
    paint_changes_alone(list, pixels, changes, reach);
  tiles.keep(changes.grid, std::move(changes.sigs));
}

}  // namespace kolvera
