/*
 * Paints ovals and rounded rectangles into images kept in one process-wide map, keyed by shape,
 * colours, offset and pixel ratio. find_sprite only reads the map; add_sprite empties it when over
 * its limits, then paints, counts and stores.
 */
#include "view/sprite_cache.h"

#include <cmath>
#include <cstddef>
#include <unordered_map>

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPen>

namespace kolvera {

namespace {

struct SpriteHash {
  // Mixes in every field of the key, so sprites differing only in offset or pixel ratio also
  // spread out.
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
// Written on the user-interface thread only (see the header).
Sprites& sprites() {
  static Sprites cache;
  return cache;
}
constexpr std::size_t SPRITE_BUDGET = 16u * 1024 * 1024;

}  // namespace

const QImage* find_sprite(const SpriteKey& key) {
  const Sprites& cache = sprites();
  const auto it = cache.images.find(key);
  return it == cache.images.end() ? nullptr : &it->second;
}

const QImage& add_sprite(const SpriteKey& key) {
  Sprites& cache = sprites();
  // Checked before painting, so the sprite returned below survives the clearing; the last one
  // added may overshoot the budget.
  if (cache.images.size() > 8192 || cache.bytes > SPRITE_BUDGET) {
    cache.images.clear();
    cache.bytes = 0;
  }
  const double dpr = key.dpr4 / 4.0;
  const double pad = key.outline_px + 2;
  const double w = key.w4 / 4.0, h = key.h4 / 4.0, r = key.r4 / 4.0;
  // The extra 1 leaves room for the sub-pixel offset: w4 = 40, outline_px = 1 and dpr4 = 8 give
  // (10 + 1 + 6) * 2 = 34 device pixels.
  QImage img(static_cast<int>(std::ceil((w + 1 + 2 * pad) * dpr)),
             static_cast<int>(std::ceil((h + 1 + 2 * pad) * dpr)), QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  img.fill(Qt::transparent);
  {
    // The painter's scope ends before the image is moved into the map.
    QPainter ip(&img);
    ip.setRenderHint(QPainter::Antialiasing, true);
    // Zero means no fill.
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
  return cache.images.emplace(key, std::move(img)).first->second;
}

}  // namespace kolvera
