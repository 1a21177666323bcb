#pragma once
// Small antialiased shapes (status dots, handles, rounded card bodies) painted once per size, colours
// and sub-pixel offset and reused: a frame has thousands, and the same shape then looks the same
// wherever it is drawn.
//
// Threads: sprites are painted and added on the user-interface thread only, the one that paints
// alone. While bands are painted on other threads nothing is added: the bands only look sprites up and
// note what they lack, which is added after they ended, and the bands are painted again. Adding may
// drop every sprite (past the cache's budget), so a sprite found is used at once and never kept.
#include <cstdint>

#include <QImage>

namespace kolvera {

struct SpriteKey {
  int kind;              // 0 oval, 1 rounded rectangle
  int r4;                // corner radius in quarter pixels
  int w4, h4, fx4, fy4;  // size and sub-pixel offset in quarter pixels
  std::uint32_t fill, outline;
  int outline_px;
  int dpr4;
  bool operator==(const SpriteKey&) const = default;
};
// The sprite when it was added before, else null. Any thread, while none is added.
const QImage* find_sprite(const SpriteKey& key);
// Paints the sprite of `key` and adds it (a key not added yet). User-interface thread only, never while
// bands are painted.
const QImage& add_sprite(const SpriteKey& key);

}  // namespace kolvera
