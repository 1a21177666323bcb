/*
 * Resizes in two one-dimensional passes: along the rows into a float buffer of target width and
 * source height, then down its columns into the result. taps_for works out beforehand which source
 * pixels and weights each target column or row uses, and both passes only apply these tables.
 * Colours are filtered premultiplied, so transparent pixels do not bleed their colour into edges,
 * and values are rounded to bytes only once, at the end.
 */
#include "library/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace kolvera {

namespace {

constexpr double A = 3.0;

// For each target pixel along one axis: the first source pixel it reads and the weights from there.
struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;  // count[i] weights per target pixel, one after another
  std::vector<std::size_t> offset;
};

// Shrinking 4 pixels to 2 gives scale 2 and support 6. Target pixel 0 has its centre at 0.5 and
// reads source pixels -5 to 6, twelve taps. The range is deliberately left unclamped: both passes
// clamp each index when reading, which repeats the border pixels.
Taps taps_for(int src, int dst) {
  Taps t;
  const double scale = static_cast<double>(src) / dst;
  const double widen = std::max(1.0, scale);
  const double support = A * widen;
  t.first.resize(static_cast<std::size_t>(dst));
  t.count.resize(static_cast<std::size_t>(dst));
  t.offset.resize(static_cast<std::size_t>(dst));
  for (int x = 0; x < dst; ++x) {
    const double centre = (x + 0.5) * scale - 0.5;
    const int lo = static_cast<int>(std::ceil(centre - support));
    const int hi = static_cast<int>(std::floor(centre + support));
    t.offset[static_cast<std::size_t>(x)] = t.weights.size();
    double sum = 0;
    for (int i = lo; i <= hi; ++i) sum += lanczos3((i - centre) / widen);
    for (int i = lo; i <= hi; ++i) {
      const double w = lanczos3((i - centre) / widen);
      // Dividing by the sum makes the weights total 1, so an evenly coloured area keeps its value.
      // Should the sum be 0, the first tap takes the whole weight.
      t.weights.push_back(static_cast<float>(sum != 0 ? w / sum : (i == lo ? 1.0 : 0.0)));
    }
    t.first[static_cast<std::size_t>(x)] = lo;
    t.count[static_cast<std::size_t>(x)] = hi - lo + 1;
  }
  return t;
}

inline std::uint8_t to_byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

double lanczos3(double x) {
  x = std::fabs(x);
  // At 0 the formula below would be 0 / 0; its limit is 1.
  if (x < 1e-12) return 1.0;
  if (x >= A) return 0.0;
  const double px = std::numbers::pi * x;
  return A * std::sin(px) * std::sin(px / A) / (px * px);
}

QImage lanczos_scaled(const QImage& source, int w, int h) {
  if (source.isNull()) return {};
  w = std::max(1, w);
  h = std::max(1, h);
  const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int sw = src.width(), sh = src.height();
  const Taps tx = taps_for(sw, w), ty = taps_for(sh, h);

  // Horizontal pass into floats (four channels per pixel), then the vertical pass into the image.
  std::vector<float> mid(static_cast<std::size_t>(w) * static_cast<std::size_t>(sh) * 4);
  for (int y = 0; y < sh; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    float* out = &mid[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4];
    for (int x = 0; x < w; ++x) {
      const auto xi = static_cast<std::size_t>(x);
      const float* wt = &tx.weights[tx.offset[xi]];
      float a = 0, r = 0, g = 0, b = 0;
      for (int k = 0; k < tx.count[xi]; ++k) {
        const QRgb p = row[std::clamp(tx.first[xi] + k, 0, sw - 1)];
        a += wt[k] * static_cast<float>(qAlpha(p));
        r += wt[k] * static_cast<float>(qRed(p));
        g += wt[k] * static_cast<float>(qGreen(p));
        b += wt[k] * static_cast<float>(qBlue(p));
      }
      // The buffer order is alpha, red, green, blue; the vertical pass reads p[0] to p[3] in the
      // same order.
      out[xi * 4] = a, out[xi * 4 + 1] = r, out[xi * 4 + 2] = g, out[xi * 4 + 3] = b;
    }
  }
  QImage dst(w, h, QImage::Format_ARGB32_Premultiplied);
  if (dst.isNull()) return {};
  for (int y = 0; y < h; ++y) {
    const auto yi = static_cast<std::size_t>(y);
    const float* wt = &ty.weights[ty.offset[yi]];
    auto* row = reinterpret_cast<QRgb*>(dst.scanLine(y));
    for (int x = 0; x < w; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      for (int k = 0; k < ty.count[yi]; ++k) {
        const int sy = std::clamp(ty.first[yi] + k, 0, sh - 1);
        const float* p =
            &mid[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                 4];
        a += wt[k] * p[0], r += wt[k] * p[1], g += wt[k] * p[2], b += wt[k] * p[3];
      }
      // The filter's lobes overshoot: premultiplied colour stays within the alpha.
      const std::uint8_t av = to_byte(a);
      row[x] = qRgba(std::min(to_byte(r), av), std::min(to_byte(g), av), std::min(to_byte(b), av), av);
    }
  }
  return dst;
}

}  // namespace kolvera
