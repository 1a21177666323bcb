#include "view/replay.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPen>
#include <QPolygonF>

#include "view/frame_workers.h"
#include "view/raster_pixels.h"
#include "view/replay_tiles.h"
#include "view/text_layout.h"

namespace kolvera {

namespace {

QColor qcolor(Color c) {
  return QColor::fromRgb(static_cast<QRgb>(0xff000000u | c.rgb));
}

// The part of segment a–b inside the box, as parameters t0 ≤ t1 along it; false when it misses the box.
// Halved differences, so that points far apart (up to the largest doubles) never overflow; the ratios
// are the same.
bool clip_segment(Pt a, Pt b, const Box& box, double& t0, double& t1) {
  t0 = 0, t1 = 1;
  const double dx = b.x / 2 - a.x / 2, dy = b.y / 2 - a.y / 2;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x / 2 - box.x1 / 2, box.x2 / 2 - a.x / 2, a.y / 2 - box.y1 / 2, box.y2 / 2 - a.y / 2};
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

// Small antialiased shapes (status dots, handles) painted once and reused: a frame has thousands.
struct SpriteKey {
  int kind;              // 0 oval, 1 rounded rectangle
  int r4;                // corner radius in quarter pixels
  int w4, h4, fx4, fy4;  // size and sub-pixel offset in quarter pixels
  std::uint32_t fill, outline;
  int outline_px;
  int dpr4;
  bool operator==(const SpriteKey&) const = default;
};
struct SpriteHash {
  std::size_t operator()(const SpriteKey& k) const {
    std::size_t h = 1469598103934665603ull;
    for (int v : {k.kind, k.r4, k.w4, k.h4, k.fx4, k.fy4, static_cast<int>(k.fill),
                  static_cast<int>(k.outline), k.outline_px, k.dpr4})
      h = (h ^ static_cast<std::size_t>(v)) * 1099511628211ull;
    return h;
  }
};
struct Sprites {
  std::unordered_map<SpriteKey, QImage, SpriteHash> images;
  std::size_t bytes = 0;
};
// User-interface thread only, like all painting.
Sprites& sprites() {
  static Sprites cache;
  return cache;
}
constexpr std::size_t SPRITE_BUDGET = 16u * 1024 * 1024;
// Rounded rectangles up to this size and ovals up to this size are drawn as sprites; corners below
// this radius in device pixels are square.
constexpr double SPRITE_ROUND_W = 640, SPRITE_ROUND_H = 400, SPRITE_OVAL = 64, ROUND_FROM = 1.5;

// How a replayer works: drawing alone, or drawing one band of the image beside other threads, only
// reading the shared caches.
enum class Mode { Draw, Band };

// The pixel formats the replay writes into directly.
bool raster_format(const QImage& image) {
  return image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32 ||
         image.format() == QImage::Format_ARGB32;
}

// Replays onto a painter; when the target is a raster image it also writes straight into its pixels
// for what is plain there (axis-parallel lines and rectangles without antialiasing, as the original
// canvas draws them), which is many times faster than the painter's general path.
class Replayer {
 public:
  // `whole`: for a band, the clip of the whole image, which every line is cut and dashed against, so
  // that each band writes exactly the pixels drawing alone would.
  Replayer(QPainter& p, const QRectF& clip, QImage* raster, Mode mode = Mode::Draw, const QRectF* whole = nullptr)
      : p_(p),
        mode_(mode),
        clip_{clip.left(), clip.top(), clip.right(), clip.bottom()},
        whole_{whole ? Box{whole->left(), whole->top(), whole->right(), whole->bottom()} : clip_},
        far_{whole_.x1 - 2000, whole_.y1 - 2000, whole_.x2 + 2000, whole_.y2 + 2000} {
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    p_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dpr_ = p_.device() ? p_.device()->devicePixelRatioF() : 1.0;
    if (raster && raster_format(*raster) && (p_.transform().isIdentity() || mode_ == Mode::Band)) {
      px_.bits = reinterpret_cast<std::uint32_t*>(raster->bits());
      px_.stride = static_cast<std::ptrdiff_t>(raster->bytesPerLine() / 4);
      px_.dpr = dpr_;
      const int dev_w = raster->width(), dev_h = raster->height();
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
    Box b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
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
    if (x2 - x1 <= SPRITE_OVAL && y2 - y1 <= SPRITE_OVAL && sprite(0, 0, x1, y1, x2, y2, o.fill, o.outline)) return;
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
  bool visible(const Box& b) const { return b.intersects(clip_); }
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
          const GlyphMask* m = mode_ == Mode::Draw ? &glyph_mask(*l.face, g[k].index(), quarter)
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
    const Box area{whole_.x1 - m, whole_.y1 - m, whole_.x2 + m, whole_.y2 + m};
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
    Sprites& cache = sprites();
    auto it = cache.images.find(key);
    if (it == cache.images.end()) {
      // The bands only read the cache: what is missing is painted after them, and the bands again.
      if (mode_ == Mode::Band) {
        missing_.sprites.push_back(key);
        return true;
      }
      it = add_sprite(key);
    }
    p_.drawImage(QPointF(ox - pad, oy - pad), it->second);
    return true;
  }

 public:
  static std::unordered_map<SpriteKey, QImage, SpriteHash>::iterator add_sprite(const SpriteKey& key) {
    Sprites& cache = sprites();
    if (cache.images.size() > 8192 || cache.bytes > SPRITE_BUDGET) {
      cache.images.clear();
      cache.bytes = 0;
    }
    const double dpr = key.dpr4 / 4.0;
    const double pad = key.outline_px + 2;
    const double w = key.w4 / 4.0, h = key.h4 / 4.0, r = key.r4 / 4.0;
    QImage img(static_cast<int>(std::ceil((w + 1 + 2 * pad) * dpr)),
               static_cast<int>(std::ceil((h + 1 + 2 * pad) * dpr)), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
      QPainter ip(&img);
      ip.setRenderHint(QPainter::Antialiasing, true);
      ip.setBrush(key.fill ? QBrush(QColor::fromRgb(key.fill)) : QBrush(Qt::NoBrush));
      if (key.outline)
        ip.setPen(QPen(QColor::fromRgb(key.outline), key.outline_px));
      else
        ip.setPen(Qt::NoPen);
      const QRectF rect(pad + key.fx4 / 4.0, pad + key.fy4 / 4.0, w, h);
      if (key.kind == 0)
        ip.drawEllipse(rect);
      else
        ip.drawRoundedRect(rect, r, r);
    }
    cache.bytes += static_cast<std::size_t>(img.sizeInBytes());
    return cache.images.emplace(key, std::move(img)).first;
  }

  // What a band found missing: glyph masks and sprites.
  struct MissingGlyph {
    CanvasFace* face;
    std::uint32_t glyph;
    int quarter;
  };
  struct Missing {
    std::vector<MissingGlyph> glyphs;
    std::vector<SpriteKey> sprites;
  };
  Missing missing_;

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
  Mode mode_;
  Box clip_, whole_, far_;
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
  Replayer r(painter, clip, raster);
  for (const auto& item : list.items()) std::visit(r, item.item);
  painter.restore();
}

// From how many items on a whole image a replay draws in bands side by side.
constexpr std::size_t BANDED_ITEMS = 1024;
// Bands of at least 16 rows: the overview map's 112 rows of 150,000 items are worth the threads too.
constexpr int BAND_ROWS = 16;

// How many threads a whole image is drawn with side by side; 1: drawn alone. A long list on a large
// image is worth the threads: every band goes through the items that reach its rows.
int band_threads(const DisplayList& list, const QImage& image) {
  if (list.size() < BANDED_ITEMS || image.devicePixelRatio() != 1 || image.height() < 4 * BAND_ROWS ||
      !raster_format(image))
    return 1;
  return std::clamp(std::min(frame_threads(), image.height() / BAND_ROWS), 1, 16);
}

// A band of the image drawn on a thread of its own: its pixel rows, and its rows of tiles when the
// replay paints only what changed.
struct Band {
  int y0 = 0, y1 = 0;
  int row0 = 0, row1 = 0;
};

// What a replay into pixels that hold the list replayed before them paints: the tiles whose
// fingerprints changed, and those under `force`.
struct Changes {
  const ReplayTiles* before = nullptr;  // null: nothing is known of the pixels
  ReplayTiles::Grid grid;
  const std::vector<QRect>* force = nullptr;
  std::vector<std::uint64_t> sigs;  // the list's own, filled band by band
};

// The parts of a band to paint: all of it, or the runs of its changed tiles, a run of rows with the
// same columns in one rectangle. A single unchanged tile between changed ones is painted with them.
std::vector<QRect> band_rects(const DisplayList& list, const std::vector<Reach>& reach,
                              const std::vector<std::uint32_t>& mine, const Band& band, int width,
                              Changes* ch) {
  if (!ch) return {QRect(0, band.y0, width, band.y1 - band.y0)};
  const ReplayTiles::Grid& g = ch->grid;
  const int T = ReplayTiles::TILE;
  const std::size_t first = static_cast<std::size_t>(band.row0) * static_cast<std::size_t>(g.cols);
  const std::size_t count =
      static_cast<std::size_t>(band.row1 - band.row0) * static_cast<std::size_t>(g.cols);
  std::uint64_t* sigs = ch->sigs.data() + first;
  ReplayTiles::fold(list, reach, mine, g, band.row0, band.row1, sigs);
  std::vector<char> dirty(count, 1);
  if (ch->before) {
    const std::uint64_t* old = ch->before->sigs().data() + first;
    for (std::size_t k = 0; k < count; ++k) dirty[k] = old[k] != sigs[k];
    if (ch->force)
      for (const QRect& f : *ch->force) {
        const int c1 = std::max(0, f.left() / T), c2 = std::min(g.cols - 1, f.right() / T);
        const int r1 = std::max(band.row0, f.top() / T), r2 = std::min(band.row1 - 1, f.bottom() / T);
        for (int r = r1; r <= r2; ++r)
          for (int c = c1; c <= c2; ++c) dirty[static_cast<std::size_t>((r - band.row0) * g.cols + c)] = 1;
      }
  }
  // A band mostly changed is painted whole: cutting it up would draw what reaches several parts again
  // for each.
  if (std::count(dirty.begin(), dirty.end(), 1) * 5 >= static_cast<std::ptrdiff_t>(count) * 3)
    return {QRect(0, band.y0, width, band.y1 - band.y0)};
  std::vector<QRect> out;
  struct Open {
    int c1, c2;
    std::size_t at;
  };
  std::vector<Open> above, here;
  for (int r = band.row0; r < band.row1; ++r) {
    const char* row = dirty.data() + static_cast<std::ptrdiff_t>(r - band.row0) * g.cols;
    here.clear();
    for (int c = 0; c < g.cols;) {
      if (!row[c]) {
        ++c;
        continue;
      }
      const int c1 = c;
      while (c + 1 < g.cols && (row[c + 1] || (c + 2 < g.cols && row[c + 2]))) ++c;
      const int c2 = c++;
      const int y = r * T, h = std::min(T, band.y1 - y);
      auto same =
          std::find_if(above.begin(), above.end(), [&](const Open& o) { return o.c1 == c1 && o.c2 == c2; });
      if (same != above.end()) {
        out[same->at].setBottom(y + h - 1);
        here.push_back(*same);
      } else {
        out.emplace_back(c1 * T, y, std::min((c2 + 1) * T, width) - c1 * T, h);
        here.push_back({c1, c2, out.size() - 1});
      }
    }
    std::swap(above, here);
  }
  return out;
}

// Paints the rectangles of a band: the background, then every item that may reach a rectangle, cut
// to it. Each keeps to a view of the whole image, so that it writes exactly the pixels drawing the
// whole image would.
void paint_rects(const DisplayList& list, const std::vector<Reach>& reach, QImage& image,
                 const std::vector<std::uint32_t>& mine, const std::vector<QRect>& rects, Mode mode,
                 Replayer::Missing& missing) {
  const QRectF whole(0, 0, image.width(), image.height());
  QImage view(image.bits(), image.width(), image.height(), image.bytesPerLine(), image.format());
  QPainter painter(&view);
  const Item* items = list.items().data();
  std::vector<std::uint32_t> reached;
  reached.reserve(mine.size());
  for (const QRect& rect : rects) {
    const QRectF clip(rect);
    const float x1 = static_cast<float>(rect.left()) - 2, x2 = static_cast<float>(rect.right() + 1) + 2;
    const float y1 = static_cast<float>(rect.top()) - 2, y2 = static_cast<float>(rect.bottom() + 1) + 2;
    reached.clear();
    for (std::uint32_t i : mine) {
      const Reach& r = reach[i];
      if (r.x2() >= x1 && r.x1() <= x2 && r.y2() >= y1 && r.y1() <= y2) reached.push_back(i);
    }
    painter.setClipRect(clip);
    if (list.background.set) painter.fillRect(clip, qcolor(list.background));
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
        if (const auto* t = std::get_if<TextItem>(&items[reached[j + LAYOUT_AHEAD]].item); t && t->layout)
          __builtin_prefetch(t->layout.get());
      std::visit(r, items[reached[j]].item);
    }
    missing.glyphs.insert(missing.glyphs.end(), r.missing_.glyphs.begin(), r.missing_.glyphs.end());
    missing.sprites.insert(missing.sprites.end(), r.missing_.sprites.begin(), r.missing_.sprites.end());
  }
}

// Measures items [from, to) of the list. A text's layout lies elsewhere in memory: it is asked for
// a few items ahead.
void measure_share(const DisplayList& list, std::size_t from, std::size_t to, std::vector<Reach>& reach) {
  constexpr std::size_t LAYOUT_AHEAD = 8;
  const Item* items = list.items().data();
  for (std::size_t i = from; i < to; ++i) {
    if (i + LAYOUT_AHEAD < to)
      if (const auto* t = std::get_if<TextItem>(&items[i + LAYOUT_AHEAD].item); t && t->layout)
        __builtin_prefetch(t->layout.get());
    reach[i] = Reach::of(items[i].item);
  }
}

// A plain line as the replay cuts and rounds it: pixel columns (rows when horizontal) [c1, c2)
// across it, [p1, p2) along it, within a w × h image, the whole clip each band cuts its lines against.
struct PlainLine {
  std::uint32_t index = 0;
  bool horizontal = false, dashed = false;
  int c1 = 0, c2 = 0, p1 = 0, p2 = 0;
};

// The plain lines of items [from, to) that write pixels, in list order.
void plain_lines(const DisplayList& list, std::size_t from, std::size_t to, int w, int h,
                 std::vector<PlainLine>& out) {
  const Item* items = list.items().data();
  for (std::size_t i = from; i < to; ++i) {
    const auto* l = std::get_if<LineItem>(&items[i].item);
    if (!l || !l->stroke.color.set) continue;
    const Pt a = l->a, b = l->b;
    if (!(a.x == b.x || a.y == b.y)) continue;
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
    const double m = l->stroke.width + 2;
    double t0 = 0, t1 = 1;
    if (!clip_segment(a, b, Box{-m, -m, w + m, h + m}, t0, t1)) continue;
    const Pt ca{a.x * (1 - t0) + b.x * t0, a.y * (1 - t0) + b.y * t0};
    const Pt cb{a.x * (1 - t1) + b.x * t1, a.y * (1 - t1) + b.y * t1};
    const RasterPixels::AxisPixels px = RasterPixels::axis_pixels(ca, cb, l->stroke, 1.0);
    const int across = px.horizontal ? h : w, along = px.horizontal ? w : h;
    const int p1 = std::max(px.p1, 0), p2 = std::min(px.p2, along);
    if (px.c1 < 0 || px.c1 >= across || p1 >= p2) continue;
    out.push_back({static_cast<std::uint32_t>(i), px.horizontal, !l->stroke.dash.empty(), px.c1,
                   std::min(px.c2, across), p1, p2});
  }
}

// Of the plain lines (in list order, share after share), the positions of those whose pixels a later
// opaque plain line writes over entirely: leaving them out paints the same image. Many long cables of a
// large project cross the view on the same few pixel columns.
std::vector<std::uint32_t> covered_lines(const std::vector<std::vector<PlainLine>>& shares, int w, int h) {
  std::vector<std::uint32_t> covered;
  // Of the later lines on each pixel column (row), the few longest.
  struct Later {
    int c2 = 0, p1 = 0, p2 = 0;
  };
  constexpr int KEPT = 4;
  std::vector<std::array<Later, KEPT>> across[2];
  for (auto s = shares.rbegin(); s != shares.rend(); ++s)
    for (auto l = s->rbegin(); l != s->rend(); ++l) {
      auto& lines = across[l->horizontal ? 1 : 0];
      if (lines.empty()) lines.resize(static_cast<std::size_t>(l->horizontal ? h : w));
      auto& later = lines[static_cast<std::size_t>(l->c1)];
      bool hidden = false;
      for (const Later& k : later) hidden = hidden || (k.c2 >= l->c2 && k.p1 <= l->p1 && k.p2 >= l->p2);
      if (hidden) {
        covered.push_back(l->index);
        continue;
      }
      if (l->dashed) continue;
      // Takes the place of the shortest kept.
      Later* shortest = &later[0];
      for (Later& k : later)
        if (k.p2 - k.p1 < shortest->p2 - shortest->p1) shortest = &k;
      if (shortest->p2 - shortest->p1 < l->p2 - l->p1) *shortest = Later{l->c2, l->p1, l->p2};
    }
  return covered;
}

// False when the list holds what only this thread may draw, or the threads could not run. The
// image is cut into more bands than threads, which take the next band left as they finish: the
// bands' work differs (texts, long lines), and a thread may be held up by others on the machine.
// `reach` holds the items' measures afterwards, or nothing when they could not be taken.
bool run_in_bands(const DisplayList& list, QImage& image, int threads, Changes* changes,
                  std::vector<Reach>& reach) {
  // Bands of whole rows of tiles when only what changed is painted.
  std::vector<Band> bands;
  const int rows = changes ? changes->grid.rows : 0;
  const int band_h =
      changes ? ReplayTiles::TILE : std::max(BAND_ROWS, (image.height() + 3 * threads - 1) / (3 * threads));
  for (int y = 0, r = 0; y < image.height(); y += band_h, ++r)
    bands.push_back(
        {y, std::min(image.height(), y + band_h), changes ? r : 0, changes ? std::min(r + 1, rows) : 0});
  const int count = static_cast<int>(bands.size());

  // Each thread measures a share of the list and sorts it by the bands its items may reach, in list
  // order; a band reads the shares one after the other.
  reach.assign(list.size(), Reach());
  std::vector<std::vector<PlainLine>> lines(static_cast<std::size_t>(threads));
  const bool measured = FrameWorkers::get().run(threads, [&](int k) {
    const std::size_t from = list.size() * k / threads, to = list.size() * (k + 1) / threads;
    measure_share(list, from, to, reach);
    plain_lines(list, from, to, image.width(), image.height(), lines[static_cast<std::size_t>(k)]);
  });
  if (!measured) {
    reach.clear();
    return false;
  }
  // What reaches nothing is neither painted nor part of a tile's fingerprint.
  for (std::uint32_t i : covered_lines(lines, image.width(), image.height())) reach[i] = Reach();
  std::vector<std::vector<std::vector<std::uint32_t>>> shares(static_cast<std::size_t>(threads));
  std::atomic<bool> alone{false};
  const bool sorted = FrameWorkers::get().run(threads, [&](int k) {
    auto& mine = shares[static_cast<std::size_t>(k)];
    mine.assign(static_cast<std::size_t>(count), {});
    const std::size_t from = list.size() * k / threads, to = list.size() * (k + 1) / threads;
    bool any_alone = false;
    for (std::size_t i = from; i < to; ++i) {
      const Reach& r = reach[i];
      any_alone = any_alone || r.alone();
      if (r.empty() || r.y2() + 2 < 0 || r.y1() - 2 >= image.height()) continue;
      const int b1 = std::clamp(static_cast<int>(std::floor((double(r.y1()) - 2) / band_h)), 0, count - 1);
      const int b2 = std::clamp(static_cast<int>(std::floor((double(r.y2()) + 2) / band_h)), 0, count - 1);
      for (int b = b1; b <= b2; ++b)
        mine[static_cast<std::size_t>(b)].push_back(static_cast<std::uint32_t>(i));
    }
    if (any_alone) alone = true;
  });
  if (!sorted) reach.clear();
  if (!sorted || alone) return false;

  // A glyph or sprite a band needs and the caches lack is painted here after the bands have run, and
  // the bands run again; that happens only at the first frame with new sizes.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Replayer::Missing missing;
    std::mutex found;
    std::atomic<int> next{0};
    const bool drawn = FrameWorkers::get().run(threads, [&](int) {
      Replayer::Missing own;
      std::vector<std::uint32_t> mine;
      for (int b; (b = next.fetch_add(1)) < count;) {
        mine.clear();
        for (const auto& share : shares) {
          const auto& part = share[static_cast<std::size_t>(b)];
          mine.insert(mine.end(), part.begin(), part.end());
        }
        paint_rects(list, reach, image, mine, band_rects(list, reach, mine, bands[b], image.width(), changes),
                    Mode::Band, own);
      }
      if (own.glyphs.empty() && own.sprites.empty()) return;
      const std::lock_guard<std::mutex> lock(found);
      missing.glyphs.insert(missing.glyphs.end(), own.glyphs.begin(), own.glyphs.end());
      missing.sprites.insert(missing.sprites.end(), own.sprites.begin(), own.sprites.end());
    });
    if (!drawn) return false;
    if (missing.glyphs.empty() && missing.sprites.empty()) return true;
    for (const auto& g : missing.glyphs) glyph_mask(*g.face, g.glyph, g.quarter);
    for (const auto& k : missing.sprites)
      if (!sprites().images.count(k)) Replayer::add_sprite(k);
  }
  return false;  // the sprite cache cannot hold the frame: drawn alone, which paints as it goes
}

// What changed, painted on this thread, where it makes glyphs and sprites as it goes; the items are
// measured unless `reach` holds their measures.
void run_changes_alone(const DisplayList& list, QImage& image, Changes& changes, std::vector<Reach>& reach) {
  if (reach.size() != list.size()) {
    reach.assign(list.size(), Reach());
    measure_share(list, 0, list.size(), reach);
  }
  std::vector<std::uint32_t> all(list.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint32_t>(i);
  const Band band{0, image.height(), 0, changes.grid.rows};
  Replayer::Missing unused;
  paint_rects(list, reach, image, all, band_rects(list, reach, all, band, image.width(), &changes),
              Mode::Draw, unused);
}

}  // namespace

int stroke_pixels(double w) {
  return std::max(1, static_cast<int>(std::floor(w + 0.5)));
}

void replay(const DisplayList& list, QPainter& painter, const QRectF& clip) {
  run(list, painter, clip, nullptr);
}

void replay(const DisplayList& list, QImage& image, const QRectF& clip) {
  if (clip == QRectF(0, 0, image.width(), image.height()))
    if (const int threads = band_threads(list, image); threads > 1) {
      std::vector<Reach> reach;
      if (run_in_bands(list, image, threads, nullptr, reach)) return;
    }
  QPainter painter(&image);
  run(list, painter, clip, &image);
}

void replay_changes(const DisplayList& list, QImage& image, ReplayTiles& tiles,
                    const std::vector<QRect>& force) {
  if (image.devicePixelRatio() != 1 || !raster_format(image) || !list.background.set || image.isNull()) {
    tiles.forget();
    replay(list, image, QRectF(0, 0, image.width(), image.height()));
    return;
  }
  Changes changes;
  changes.grid = ReplayTiles::grid_of(image.width(), image.height(), list.background);
  if (tiles.valid() && tiles.grid() == changes.grid) changes.before = &tiles;
  changes.force = &force;
  changes.sigs.resize(static_cast<std::size_t>(changes.grid.cols) *
                      static_cast<std::size_t>(changes.grid.rows));
  const int threads = band_threads(list, image);
  std::vector<Reach> reach;
  if (threads < 2 || !run_in_bands(list, image, threads, &changes, reach))
    run_changes_alone(list, image, changes, reach);
  tiles.keep(changes.grid, std::move(changes.sigs));
}

}  // namespace kolvera
