/*
 * Draws a 48 by 48 pixel icon for a device from a few plain shapes and returns it as an image or
 * as encoded text. The free-text device type is matched against keywords to pick a kind, and the
 * kind selects a fixed list of shapes. Shapes overwrite what lies beneath them, so the order of
 * the drawing calls decides what stays visible.
 */
#include "library/builtin_icons.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "library/image_library.h"

namespace kolvera {
namespace {

// The coordinates in draw_kind are written for this size and do not scale with it.
constexpr int kSize = 48;

// A hard-edged painter on whole pixels: pixel (x, y) has its centre at (x, y), shapes given by corner pixels
// include both corners, and every covered pixel is overwritten with the opaque colour.
class Pixels {
 public:
  // Keeps a reference, so the image must outlive the painter.
  explicit Pixels(QImage& img) : img_(img) {}

  // Clips every shape to the image, so callers may pass coordinates outside it.
  void set(int x, int y, QRgb c) {
    if (x >= 0 && y >= 0 && x < img_.width() && y < img_.height()) img_.setPixel(x, y, c);
  }

  // Rectangle with corner pixels (x1, y1)–(x2, y2): `fill` inside, a border `ow` pixels wide lying inside it.
  void box(int x1, int y1, int x2, int y2, QRgb fill, std::optional<QRgb> outline = std::nullopt,
           int ow = 1) {
    const QRgb border = outline ? *outline : fill;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        // With x1 = 3, x2 = 45 and ow = 2 the border takes columns 3, 4, 44 and 45. Without an
        // outline both colours are equal and the box is plain.
        const bool edge = x < x1 + ow || x > x2 - ow || y < y1 + ow || y > y2 - ow;
        set(x, y, edge ? border : fill);
      }
  }

  // Filled disc inside the box (x − r, y − r)–(x + r, y + r): the pixel centres within r + ½ of the centre.
  void circle(int cx, int cy, int r, QRgb fill) {
    // Squared distances avoid a root. For r = 2 the limit is 6.25: offset (2, 1) gives 5 and is
    // painted, (2, 2) gives 8 and is not.
    const double lim = (r + 0.5) * (r + 0.5);
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x) {
        const double dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy <= lim) set(x, y, fill);
      }
  }

  // A straight stroke of `width` pixels from (x1, y1) to (x2, y2), both ends included. Across the stroke the
  // covered band is half-open, so an even width covers exactly that many pixels.
  void line(int x1, int y1, int x2, int y2, QRgb c, int width = 1) {
    if (width <= 1) {
      bresenham(x1, y1, x2, y2, c);
      return;
    }
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::hypot(dx, dy);
    // A stroke of no length has no direction, and the normal below would divide by zero; a square
    // of `width` pixels stands in.
    if (len == 0) {
      box(x1 - width / 2, y1 - width / 2, x1 - width / 2 + width - 1, y1 - width / 2 + width - 1, c);
      return;
    }
    // The normal turns with the direction, so swapping the ends can shift an even stroke by a
    // pixel. At width 2, a stroke drawn upwards at x = 12 covers columns 11 and 12, while one
    // drawn downwards at x = 24 covers 24 and 25.
    const double nx = -dy / len, ny = dx / len;  // unit normal
    const int pad = width;
    for (int y = std::min(y1, y2) - pad; y <= std::max(y1, y2) + pad; ++y)
      for (int x = std::min(x1, x2) - pad; x <= std::max(x1, x2) + pad; ++x) {
        const double px = x - x1, py = y - y1;
        // Position along the stroke, 0 at the first end and 1 at the second; dropping values
        // outside that range cuts the ends off square.
        const double t = (px * dx + py * dy) / (len * len);
        if (t < 0.0 || t > 1.0) continue;
        // Signed distance from the centre line. The lower bound counts and the upper does not,
        // which keeps a width of 2 from covering three columns.
        const double d = px * nx + py * ny;
        if (d >= -width / 2.0 && d < width / 2.0) set(x, y, c);
      }
  }

  // Filled polygon (pixel centres inside or on an edge), then its border one pixel wide when given.
  void polygon(const std::vector<QPoint>& pts, QRgb fill, std::optional<QRgb> outline = std::nullopt) {
    // The starting values are reversed, so an empty point list leaves the fill loop without a
    // pass.
    int ymin = kSize, ymax = -1, xmin = kSize, xmax = -1;
    for (const QPoint& p : pts) {
      ymin = std::min(ymin, p.y());
      ymax = std::max(ymax, p.y());
      xmin = std::min(xmin, p.x());
      xmax = std::max(xmax, p.x());
    }
    for (int y = ymin; y <= ymax; ++y)
      for (int x = xmin; x <= xmax; ++x)
        if (inside(pts, x, y)) set(x, y, fill);
    // The border is drawn even without an outline colour, because the inside test leaves out
    // pixels on some edges.
    const QRgb border = outline ? *outline : fill;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const QPoint& a = pts[i];
      const QPoint& b = pts[(i + 1) % pts.size()];
      bresenham(a.x(), a.y(), b.x(), b.y(), border);
    }
  }

  // Part of the outline of the circle inside the box (cx − r, cy − r)–(cx + r, cy + r), from `start` to
  // `end` degrees (0° at 3 o'clock, growing clockwise on the screen), `width` pixels wide inwards.
  void arc(int cx, int cy, int r, double start, double end, QRgb c, int width) {
    // For r = 14 and width 2 the band runs from above 12.5 to 14.5, which is distances 13 and 14
    // along an axis.
    const double outer = r + 0.5, inner = outer - width;
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x) {
        const double dx = x - cx, dy = y - cy;
        const double d = std::hypot(dx, dy);
        if (d > outer || d <= inner) continue;
        // Rows grow downwards, so angles grow clockwise. atan2 gives negative angles above the
        // centre; straight up is -90 and becomes 270. An arc across 0° cannot be given as one
        // range, since `start` must not exceed `end`.
        double a = std::atan2(dy, dx) * 180.0 / M_PI;
        if (a < 0) a += 360.0;
        if (a >= start && a <= end) set(x, y, c);
      }
  }

 private:
  // Integer line stepping with both ends painted. `dy` is held negative so that one error term
  // serves both axes, and both tests use the same `e2`, which allows a diagonal step. From (0, 0)
  // to (2, 1) it paints (0, 0), (1, 1) and (2, 1).
  void bresenham(int x1, int y1, int x2, int y2, QRgb c) {
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      set(x1, y1, c);
      if (x1 == x2 && y1 == y2) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x1 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y1 += sy;
      }
    }
  }

  // Even-odd test: each edge crossed to the right of the point flips the result.
  static bool inside(const std::vector<QPoint>& pts, int x, int y) {
    bool in = false;
    const std::size_t n = pts.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const double xi = pts[i].x(), yi = pts[i].y(), xj = pts[j].x(), yj = pts[j].y();
      // The first condition skips horizontal edges, so the division never meets yj equal to yi. It
      // also counts a corner shared by two edges consistently.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  }

  QImage& img_;
};

QRgb rgb(const char* hex) {
  return QColor(QString::fromLatin1(hex)).rgba();
}

// Paints from back to front: the housing first, then the details that must stay visible on it.
void draw_kind(Pixels& d, IconKind kind) {
  switch (kind) {
    case IconKind::Switch:
      d.box(3, 13, 45, 35, rgb("#1e3a5f"), rgb("#4fa3f7"), 2);
      for (int i = 0; i < 8; ++i) d.box(7 + 5 * i, 18, 7 + 5 * i + 3, 23, rgb("#facc15"));
      d.box(7, 26, 18, 29, rgb("#4fa3f7"));
      d.circle(40, 19, 3, rgb("#52b788"));
      break;
    case IconKind::Router:
      d.box(8, 16, 40, 36, rgb("#14532d"), rgb("#52b788"), 2);
      d.line(12, 16, 12, 10, rgb("#52b788"), 2);
      d.line(24, 16, 24, 8, rgb("#52b788"), 2);
      d.line(36, 16, 36, 10, rgb("#52b788"), 2);
      d.circle(12, 10, 3, rgb("#52b788"));
      d.circle(24, 8, 3, rgb("#52b788"));
      d.circle(36, 10, 3, rgb("#52b788"));
      d.box(12, 22, 36, 30, rgb("#52b788"));
      break;
    case IconKind::Camera:
      d.box(6, 16, 34, 36, rgb("#374151"), rgb("#94a3b8"), 2);
      d.circle(38, 26, 9, rgb("#1f2937"));
      d.circle(38, 26, 7, rgb("#1e3a5f"));
      d.circle(38, 26, 4, rgb("#4fa3f7"));
      d.circle(38, 26, 2, rgb("#e2e8f0"));
      d.box(15, 10, 20, 16, rgb("#4b5563"));
      break;
    case IconKind::Server:
      for (int i = 0; i < 4; ++i) {
        // Units are 9 rows high at a spacing of 10, which leaves one clear row between them; the
        // last ends at row 46.
        const int y = 8 + 10 * i;
        d.box(6, y, 42, y + 8, rgb("#1e293b"), rgb("#4fa3f7"), 1);
        d.box(8, y + 2, 14, y + 6, rgb("#374151"));
        d.circle(38, y + 4, 2, i < 3 ? rgb("#52b788") : rgb("#f4a261"));
        d.box(16, y + 3, 30, y + 5, rgb("#1d4ed8"));
      }
      break;
    case IconKind::Firewall:
      d.box(6, 6, 42, 42, rgb("#7f1d1d"), rgb("#e63946"), 2);
      d.polygon({{24, 10}, {36, 16}, {36, 30}, {24, 38}, {12, 30}, {12, 16}}, rgb("#e63946"), rgb("#fca5a5"));
      // The smaller hexagon in the background colour leaves a ring of the first one standing.
      d.polygon({{24, 14}, {32, 19}, {32, 28}, {24, 34}, {16, 28}, {16, 19}}, rgb("#7f1d1d"));
      d.line(24, 19, 24, 28, rgb("#fca5a5"), 2);
      d.line(20, 23, 28, 23, rgb("#fca5a5"), 2);
      break;
    case IconKind::AccessPoint:
      d.box(14, 32, 34, 42, rgb("#3b0764"), rgb("#a78bfa"), 2);
      // The range from 200° to 340° passes through 270°, so the waves open upwards. The largest
      // reaches row -6, and set() cuts off its top.
      for (auto [r, w] : {std::pair{8, 1}, std::pair{14, 2}, std::pair{20, 2}})
        d.arc(24, 14, r, 200, 340, rgb("#a78bfa"), w);
      d.circle(24, 14, 4, rgb("#a78bfa"));
      break;
    case IconKind::PatchPanel:
      d.box(3, 12, 45, 36, rgb("#431407"), rgb("#f4a261"), 2);
      // Ports are 3 pixels wide with a one-pixel outline, so only the middle column stays dark:
      // column 7, rows 17 to 19, for the first.
      for (int i = 0; i < 12; ++i) d.box(6 + 3 * i, 16, 6 + 3 * i + 2, 20, rgb("#1f2937"), rgb("#f4a261"), 1);
      d.box(6, 24, 42, 30, rgb("#7c2d12"));
      for (int i = 0; i < 6; ++i) d.box(8 + 6 * i, 25, 8 + 6 * i + 4, 29, rgb("#f4a261"));
      break;
    case IconKind::ControlUnit: {
      d.box(4, 4, 44, 44, rgb("#1e293b"), rgb("#facc15"), 2);
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
          const int x = 10 + 12 * col, y = 10 + 12 * row;
          d.box(x, y, x + 8, y + 8, rgb("#0f172a"), rgb("#facc15"), 1);
        }
      const char* lights[] = {"#52b788", "#f4a261", "#e63946"};
      // Drawn after the grid because the lights overlap its bottom row of cells.
      for (int i = 0; i < 3; ++i) d.circle(10 + 8 * i, 40, 3, rgb(lights[i]));
      break;
    }
    case IconKind::Generic:
      d.box(6, 8, 42, 40, rgb("#1e3a5f"), rgb("#4fa3f7"), 2);
      d.box(12, 14, 36, 26, rgb("#374151"));
      d.box(12, 30, 20, 36, rgb("#4fa3f7"));
      d.box(28, 30, 36, 36, rgb("#52b788"));
      break;
  }
}

bool contains(const std::string& t, std::string_view s) {
  return t.find(s) != std::string::npos;
}

}  // namespace

// The first matching keyword wins, so the order of the tests matters: "Server switch" gives
// Switch. An empty text or one without a keyword gives Generic.
IconKind builtin_icon_kind(std::string_view device_type) {
  const QString q = QString::fromUtf8(device_type.data(), static_cast<qsizetype>(device_type.size()));
  const std::string t = q.toLower().toStdString();
  if (contains(t, "switch")) return IconKind::Switch;
  if (contains(t, "router")) return IconKind::Router;
  if (contains(t, "kamera") || contains(t, "camera")) return IconKind::Camera;
  if (contains(t, "server")) return IconKind::Server;
  if (contains(t, "firewall")) return IconKind::Firewall;
  // "ap" counts only as the whole text or after a space, so "Laptop" does not match.
  if (contains(t, "access") || contains(t, " ap") || t == "ap") return IconKind::AccessPoint;
  if (contains(t, "patch")) return IconKind::PatchPanel;
  // The two-letter keywords occur inside ordinary words and therefore come last: "Software
  // firewall" contains "ft" but has already matched as Firewall.
  if (contains(t, "zentrale") || contains(t, "nvr") || contains(t, "fc") || contains(t, "ft"))
    return IconKind::ControlUnit;
  return IconKind::Generic;
}

QImage draw_builtin_icon(IconKind kind) {
  QImage img(kSize, kSize, QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels, and the shapes do not cover them all.
  img.fill(Qt::transparent);
  Pixels d(img);
  draw_kind(d, kind);
  return img;
}

std::string generate_builtin_icon(std::string_view device_type) {
  return png_base64(draw_builtin_icon(builtin_icon_kind(device_type)));
}

}  // namespace kolvera
