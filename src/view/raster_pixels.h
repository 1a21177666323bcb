#pragma once
// Writing straight into the pixels of a 32-bit premultiplied raster image, as the original canvas drew
// its plain shapes: whole-pixel spans, axis-parallel and slanted lines without antialiasing with their
// dashes in device pixels, and glyph coverage blended as the painter blends it. Many times faster than
// the painter's general path; the replay uses it wherever it gives the same pixels.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "view/display_list.h"
#include "view/replay.h"
#include "view/text_layout.h"

namespace kolvera {

// A coordinate rounded to a whole pixel, halves up, kept within the range of int.
inline int px_floor(double v) {
  v = std::floor(v + 0.5);
  return v < -1e9 ? -1000000000 : v > 1e9 ? 1000000000 : static_cast<int>(v);
}

// The pixels of an image and the parts of it that may be written (device pixels).
struct RasterPixels {
  std::uint32_t* bits = nullptr;
  std::ptrdiff_t stride = 0;  // in pixels
  double dpr = 1;
  int cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;  // the pixels written
  int wx1 = 0, wy1 = 0, wx2 = 0, wy2 = 0;  // those of the whole clip, which lines are walked along
  int tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0;  // glyphs keep to the painter's clip, rounded to pixels

  // The text colour at every coverage, as the blend needs it; a frame has only a few text colours.
  const std::uint32_t* coverage_table(std::uint32_t argb) {
    for (auto& t : coverage_)
      if (t.argb == argb && t.used) return t.at;
    auto& t = coverage_[coverage_next_++ % std::size(coverage_)];
    t.argb = argb;
    t.used = true;
    for (std::uint32_t c = 0; c < 256; ++c) t.at[c] = byte_mul(argb, c);
    return t.at;
  }

  void blend_mask(const GlyphMask& m, int x0, int y0, const std::uint32_t* colour) {
    const int xa = std::max(x0, tx1), xb = std::min(x0 + m.w, tx2);
    const int ya = std::max(y0, ty1), yb = std::min(y0 + m.h, ty2);
    if (xa >= xb || ya >= yb) return;
    for (int yy = ya; yy < yb; ++yy) {
      std::uint32_t* row = bits + yy * stride;
      const std::uint8_t* a = m.alpha.data() + (yy - y0) * m.w - x0;
      for (int xx = xa; xx < xb; ++xx) {
        const std::uint32_t c = a[xx];
        if (c == 0) continue;
        const std::uint32_t s = colour[c];
        row[xx] = c == 255 ? s : s + byte_mul(row[xx], 255 - (s >> 24));
      }
    }
  }

  // The painter's own blend of a colour at a coverage over a pixel, with its rounding.
  static std::uint32_t byte_mul(std::uint32_t x, std::uint32_t a) {
    std::uint64_t t =
        ((static_cast<std::uint64_t>(x) | (static_cast<std::uint64_t>(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return static_cast<std::uint32_t>(t) | static_cast<std::uint32_t>(t >> 24);
  }

  void span(int x1, int x2, int y1, int y2, std::uint32_t argb) {
    x1 = std::max(x1, cx1), x2 = std::min(x2, cx2), y1 = std::max(y1, cy1), y2 = std::min(y2, cy2);
    if (x1 >= x2 || y1 >= y2) return;
    const std::uint64_t pair = (static_cast<std::uint64_t>(argb) << 32) | argb;
    for (int y = y1; y < y2; ++y) fill_row(bits + y * stride + x1, x2 - x1, argb, pair);
  }
  // Two pixels per store: the plain loop is not vectorised at this optimisation level.
  static void fill_row(std::uint32_t* p, int n, std::uint32_t argb, std::uint64_t pair) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
      std::memcpy(p + i, &pair, 8);
      std::memcpy(p + i + 2, &pair, 8);
      std::memcpy(p + i + 4, &pair, 8);
      std::memcpy(p + i + 6, &pair, 8);
    }
    for (; i < n; ++i) p[i] = argb;
  }

  // An axis-parallel line of whole device pixels: rows (or columns) centred on the line, flat ends.
  // The pixels such a line may write: columns (rows when horizontal) [c1, c2) across it, [p1, p2) along.
  struct AxisPixels {
    bool horizontal = false, reverse = false;
    int c1 = 0, c2 = 0, p1 = 0, p2 = 0;
  };
  static AxisPixels axis_pixels(Pt a, Pt b, const Stroke& s, double dpr) {
    AxisPixels r;
    const double wd = stroke_pixels(s.width) * dpr;
    const int w = std::max(1, static_cast<int>(std::floor(wd + 0.5)));
    r.horizontal = a.y == b.y;
    const double fixed = (r.horizontal ? a.y : a.x) * dpr;
    r.c1 = px_floor(fixed - w / 2.0), r.c2 = r.c1 + w;
    const double from = (r.horizontal ? a.x : a.y) * dpr, to = (r.horizontal ? b.x : b.y) * dpr;
    r.reverse = from > to;
    r.p1 = px_floor(std::min(from, to)), r.p2 = px_floor(std::max(from, to));
    return r;
  }

  void axis_line(Pt a, Pt b, const Stroke& s, double start_offset) {
    const std::uint32_t argb = 0xff000000u | s.color.rgb;
    const auto [horizontal, reverse, c1, c2, p1, p2] = axis_pixels(a, b, s, dpr);
    if (p1 == p2) return;
    const auto put = [&](int q1, int q2) {
      if (horizontal)
        span(q1, q2, c1, c2, argb);
      else
        span(c1, c2, q1, q2, argb);
    };
    if (s.dash.empty()) {
      put(p1, p2);
      return;
    }
    // Dashes in device pixels, counted from the line's own start (which is its right or lower end
    // when it runs backwards).
    double pattern[12];
    int n = 0;
    for (std::uint8_t i = 0; i < s.dash.count; ++i) pattern[n++] = s.dash.len[i] * dpr;
    if (n % 2) {
      for (int i = 0; i < n; ++i) pattern[n + i] = pattern[i];
      n *= 2;
    }
    double total = 0;
    for (int i = 0; i < n; ++i) total += pattern[i];
    double phase = std::fmod(start_offset * dpr, total);
    int idx = 0;
    while (phase >= pattern[idx]) phase -= pattern[idx], idx = (idx + 1) % n;
    double pos = 0, left = pattern[idx] - phase;
    const double len = p2 - p1;
    while (pos < len) {
      const double step = std::min(left, len - pos);
      if (idx % 2 == 0) {
        const int q1 = static_cast<int>(std::floor(pos + 0.5)),
                  q2 = static_cast<int>(std::floor(pos + step + 0.5));
        if (reverse)
          put(p2 - q2, p2 - q1);
        else
          put(p1 + q1, p1 + q2);
      }
      pos += step;
      idx = (idx + 1) % n;
      left = pattern[idx];
    }
  }

  // Whether the dash pattern is on at `pos` pixels along a line (in device pixels).
  struct DashWalk {
    double pattern[12];
    int n = 0;
    double total = 0;
    DashWalk(const Dash& d, double scale) {
      for (std::uint8_t i = 0; i < d.count; ++i) pattern[n++] = d.len[i] * scale;
      if (n % 2) {
        for (int i = 0; i < n; ++i) pattern[n + i] = pattern[i];
        n *= 2;
      }
      for (int i = 0; i < n; ++i) total += pattern[i];
    }
    // A position moving along the line.
    int index = 0;
    double left = 0;
    void seek(double pos) {
      double r = std::fmod(pos, total);
      if (r < 0) r += total;
      index = 0;
      while (index < n - 1 && r >= pattern[index]) r -= pattern[index++];
      left = pattern[index] - r;
    }
    bool on() const { return index % 2 == 0; }
    void advance(double d) {
      left -= d;
      while (left <= 0) {
        index = (index + 1) % n;
        left += pattern[index];
      }
    }
  };

  // A slanted line without antialiasing, as the original canvas draws it: per column (or row) of its
  // main direction a run of pixels as thick as the line across it.
  void slanted_line(Pt a, Pt b, const Stroke& s, double start_offset) {
    const double x0 = a.x * dpr, y0 = a.y * dpr, x1 = b.x * dpr, y1 = b.y * dpr;
    const double dx = x1 - x0, dy = y1 - y0;
    const double len = std::hypot(dx, dy);
    if (len <= 0) return;
    const std::uint32_t argb = 0xff000000u | s.color.rgb;
    const double w = stroke_pixels(s.width) * dpr;
    const bool x_major = std::abs(dx) >= std::abs(dy);
    const double main0 = x_major ? x0 : y0, main1 = x_major ? x1 : y1;
    const double cross0 = x_major ? y0 : x0, slope = x_major ? dy / dx : dx / dy;
    // The run across the main direction keeps the line's weight: w over the cosine of its angle.
    const int run = std::max(1, static_cast<int>(std::floor(w * len / std::abs(main1 - main0) + 0.5)));
    const double per_step = len / std::abs(main1 - main0);  // length along the line per main-axis pixel
    const bool dashed = !s.dash.empty();
    DashWalk walk(s.dash, dpr);
    const int from = px_floor(std::min(main0, main1)), to = px_floor(std::max(main0, main1));
    const int cross_lo = x_major ? cy1 : cx1, cross_hi = x_major ? cy2 : cx2;
    const int main_lo = x_major ? cx1 : cy1, main_hi = x_major ? cx2 : cy2;
    // A dashed line is walked along the whole clip, so that its pattern is the one drawing the whole
    // image gives; a solid one's pixels depend on the step alone, and only the written ones are walked.
    int lo = std::max(from, x_major ? wx1 : wy1), hi = std::min(to, x_major ? wx2 : wy2);
    if (s.dash.empty()) lo = std::max(lo, main_lo), hi = std::min(hi, main_hi);
    if (lo >= hi) return;
    // Walk in the line's own direction, so the dash pattern runs on from its start.
    const int step = main1 >= main0 ? 1 : -1;
    const int first = step > 0 ? lo : hi - 1, end = step > 0 ? hi : lo - 1;
    if (dashed) walk.seek(std::abs(first + 0.5 - main0) * per_step + start_offset * dpr);
    for (int m = first; m != end; m += step) {
      const bool draw = !dashed || walk.on();
      if (dashed) walk.advance(per_step);
      if (!draw || m < main_lo || m >= main_hi) continue;
      const double c = cross0 + (m + 0.5 - main0) * slope;
      const int c0 = px_floor(c - run / 2.0);
      const int c1 = std::max(c0, cross_lo), c2 = std::min(c0 + run, cross_hi);
      if (x_major) {
        for (int y = c1; y < c2; ++y) bits[y * stride + m] = argb;
      } else {
        std::uint32_t* row = bits + m * stride;
        for (int x = c1; x < c2; ++x) row[x] = argb;
      }
    }
  }

 private:
  struct CoverageTable {
    std::uint32_t argb = 0;
    bool used = false;
    std::uint32_t at[256];
  };
  CoverageTable coverage_[6];
  unsigned coverage_next_ = 0;
};

}  // namespace kolvera
