#pragma once
// Decoding of Base64 pictures from projects (device icons, placed pictures) and the two caches that keep
// their scaled images across frames. A picture is decoded through QImageReader with an allocation
// limit, its target size is clamped before scaling, and anything that cannot be decoded gives a null
// image: the painter leaves it out, it never stops a redraw.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include <QImage>

namespace kolvera {

// Largest side of a scaled picture that is kept; a larger target is drawn stretched from this size.
inline constexpr int MAX_SCALED_SIDE = 4096;
// Allocation limit of the image reader, in megabytes.
inline constexpr int DECODE_LIMIT_MB = 256;

// The Base64 text decoded and read as a picture file, converted to 8-bit RGBA; null on any failure.
QImage decode_picture(std::string_view b64);
// The picture stretched to exactly w × h pixels (each side clamped to 1 … MAX_SCALED_SIDE).
QImage scaled_picture(const QImage& source, int w, int h);

// A cheap fingerprint of picture data, to notice a changed picture without keeping a copy of it.
struct DataStamp {
  std::size_t hash = 0;
  std::size_t size = 0;
  static DataStamp of(std::string_view data);
  bool operator==(const DataStamp&) const = default;
};

// Device icons by (icon data, pixel size). Devices that share an icon share its decode.
class IconCache {
 public:
  // The icon of device `node_id` at size × size pixels, or a null image when the data is no picture.
  // `revision` is the document revision: while it is unchanged the device's data is not hashed again.
  QImage get(std::int64_t node_id, std::string_view icon_b64, int size, std::uint64_t revision);
  void clear();
  std::size_t decodes() const { return decodes_; }  // how often a picture was decoded (for tests)

 private:
  struct Seen {
    std::uint64_t revision = 0;
    const char* data = nullptr;
    DataStamp stamp;
  };
  struct Key {
    DataStamp stamp;
    int size = 0;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return k.stamp.hash ^ (k.stamp.size * 31) ^ (std::size_t(k.size) << 40);
    }
  };
  std::unordered_map<std::int64_t, Seen> seen_;
  std::unordered_map<Key, QImage, KeyHash> images_;  // null images remember failures
  std::size_t decodes_ = 0;
};

// Placed pictures: one scaled image per picture id, the size last drawn.
class PictureCache {
 public:
  // The picture at pw × ph pixels (already at least 10 each), or a null image when it cannot be decoded.
  // A failed decode is remembered until the picture's data changes: a picture that takes long to fail
  // must not be decoded again on every redraw.
  QImage get(std::int64_t id, std::string_view data_b64, int pw, int ph, std::uint64_t revision);
  // Emptied when a project is loaded.
  void clear() {
    entries_.clear();
    failed_.clear();
  }
  // A deleted picture's image.
  void erase(std::int64_t id) {
    entries_.erase(id);
    failed_.erase(id);
  }
  std::size_t size() const { return entries_.size(); }
  std::size_t decodes() const { return decodes_; }
  // The pixel size cached for a picture, or (0, 0).
  std::pair<int, int> cached_size(std::int64_t id) const;

 private:
  struct Entry {
    std::uint64_t revision = 0;
    const char* data = nullptr;
    DataStamp stamp;
    int w = 0, h = 0;
    QImage image;
  };
  // Whether `e` still describes this data, updating its revision and pointer when it does.
  static bool same_data(Entry& e, std::string_view data_b64, std::uint64_t revision);
  std::unordered_map<std::int64_t, Entry> entries_;
  std::unordered_map<std::int64_t, Entry> failed_;  // pictures that could not be decoded (no image)
  std::size_t decodes_ = 0;
};

}  // namespace kolvera
