#pragma once
// The replay's side of the band painter (band_painter.h): the pixels of a raster image, and rectangles
// of it painted with the items that reach them. For replay.cpp and band_painter.cpp only.
#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>

#include "view/display_list.h"
#include "view/replay_tiles.h"
#include "view/sprite_cache.h"

namespace kolvera {

struct CanvasFace;

// The pixel formats the replay writes into directly.
inline bool raster_format(const QImage& image) {
  return image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32 ||
         image.format() == QImage::Format_ARGB32;
}

// The pixels of a raster image the replay writes into, taken once on the calling thread: the
// non-const QImage::bits() detaches a shared image and counts a detach even on one that is not, so the
// band threads must never call it. No bits for an image in another format.
struct ImagePixels {
  std::uint32_t* bits = nullptr;
  int w = 0, h = 0;
  qsizetype bytes_per_line = 0;
  QImage::Format format = QImage::Format_Invalid;

  static ImagePixels of(QImage& image) {
    if (!raster_format(image)) return {};
    return {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
            image.bytesPerLine(), image.format()};
  }
  // An image over the same pixels, for a painter of a band's own.
  QImage view() const { return QImage(reinterpret_cast<uchar*>(bits), w, h, bytes_per_line, format); }
};

// How a replayer works: drawing alone, where it makes the glyph masks and sprites it needs as it goes,
// or drawing one band of the image beside other threads, only reading those caches.
enum class ReplayMode { Draw, Band };

// What a band found missing in the caches: glyph masks and sprites.
struct ReplayMisses {
  struct Glyph {
    CanvasFace* face;
    std::uint32_t glyph;
    int quarter;
  };
  std::vector<Glyph> glyphs;
  std::vector<SpriteKey> sprites;
};

// The part of segment a–b inside the box, as parameters t0 ≤ t1 along it; false when it misses the box.
bool clip_segment(Pt a, Pt b, const PixelBox& box, double& t0, double& t1);

// Paints the rectangles of an image: each is filled with the list's background (which it must have),
// then every item of `mine` (indices into `list` and its `reach`, ascending) that may reach it is
// painted, cut to it. Each keeps to a view of the whole image, so that it writes exactly the pixels
// drawing the whole image would. What a band lacks is added to `missing`.
void paint_rects(const DisplayList& list, const std::vector<ItemReach>& reach, const ImagePixels& image,
                 const std::vector<std::uint32_t>& mine, const std::vector<QRect>& rects, ReplayMode mode,
                 ReplayMisses& missing);

}  // namespace kolvera
