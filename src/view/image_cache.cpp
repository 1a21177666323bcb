/*
 * Turns Base64 text into a scaled image in steps: decode, read as a picture, convert, resize. Both
 * caches run these steps on a miss and recognise unchanged data by revision, address and length
 * before they hash it. Icons are kept by content and size, so equal icons meet in one entry;
 * placed pictures are kept by id, one size each, with failures in a map of their own. The scaled
 * result alone is stored, so another size means decoding again.
 */
#include "view/image_cache.h"

#include <algorithm>
#include <functional>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "common/base64.h"
#include "library/image_library.h"
#include "library/resample.h"

namespace kolvera {

namespace {

constexpr std::size_t MAX_ICON_IMAGES = 4096;
// Pictures with more pixels than this are refused before decoding.
constexpr qint64 MAX_SOURCE_PIXELS = 64LL * 1024 * 1024;

}  // namespace

QImage decode_picture(std::string_view b64) {
  if (b64.empty()) return {};
  const auto bytes = base64_decode(b64);
  if (!bytes || bytes->empty()) return {};
  const QImage img = decode_image_bytes(*bytes, MAX_SOURCE_PIXELS);
  return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage scaled_picture(const QImage& source, int w, int h) {
  if (source.isNull()) return {};
  w = std::clamp(w, 1, MAX_SCALED_SIDE);
  h = std::clamp(h, 1, MAX_SCALED_SIDE);
  if (source.width() == w && source.height() == h) return source;
  // A large reduction is first averaged down to twice the target, so the wide filter stays cheap.
  if (source.width() > 4 * w || source.height() > 4 * h) {
    // Each side is reduced on its own and not enlarged here: 1000 × 50 for a target of 100 × 100
    // becomes 200 × 50 first, then the Lanczos filter gives 100 × 100.
    const QImage smaller = source.scaled(std::min(source.width(), 2 * w), std::min(source.height(), 2 * h),
                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return lanczos_scaled(smaller, w, h);
  }
  return lanczos_scaled(source, w, h);
}

DataStamp DataStamp::of(std::string_view data) {
  return {std::hash<std::string_view>{}(data), data.size()};
}

QImage IconCache::get(std::int64_t node_id, std::string_view icon_b64, int size, std::uint64_t revision) {
  if (icon_b64.empty()) return {};
  Seen& seen = seen_[node_id];
  // A device met for the first time has a null data pointer here, so it is stamped whatever the
  // revision is.
  if (seen.revision != revision || seen.data != icon_b64.data() || seen.stamp.size != icon_b64.size() ||
      seen.stamp.hash == 0) {
    seen.stamp = DataStamp::of(icon_b64);
    seen.revision = revision;
    seen.data = icon_b64.data();
  }
  const Key key{seen.stamp, size};
  if (auto it = images_.find(key); it != images_.end()) return it->second;
  // At the limit the whole map is dropped, not single entries. Images already handed out stay
  // valid, since QImage shares its pixels by reference count.
  if (images_.size() >= MAX_ICON_IMAGES) images_.clear();
  ++decodes_;
  QImage img = scaled_picture(decode_picture(icon_b64), size, size);
  images_.emplace(key, img);
  return img;
}

void IconCache::clear() {
  seen_.clear();
  images_.clear();
}

// The pointer is compared, not read through, so it may be stale. When the revision moved on but
// the content is equal, the hash decides once and the refreshed entry passes the quick test next
// time.
bool PictureCache::same_data(Entry& e, std::string_view data_b64, std::uint64_t revision) {
  if (e.revision == revision && e.data == data_b64.data() && e.stamp.size == data_b64.size()) return true;
  if (!(DataStamp::of(data_b64) == e.stamp)) return false;
  e.revision = revision;
  e.data = data_b64.data();
  return true;
}

QImage PictureCache::get(std::int64_t id, std::string_view data_b64, int pw, int ph, std::uint64_t revision) {
  // Asked without regard to pw and ph, since the decode fails before the size matters.
  if (auto f = failed_.find(id); f != failed_.end()) {
    if (same_data(f->second, data_b64, revision)) return {};
    failed_.erase(f);
  }
  auto it = entries_.find(id);
  if (it != entries_.end()) {
    if (!same_data(it->second, data_b64, revision)) {
      entries_.erase(it);
      it = entries_.end();
    }
    if (it != entries_.end() && it->second.w == pw && it->second.h == ph) return it->second.image;
  }
  ++decodes_;
  QImage img = scaled_picture(decode_picture(data_b64), pw, ph);
  if (img.isNull()) {
    // The cache of images stays as it was.
    failed_[id] = Entry{revision, data_b64.data(), DataStamp::of(data_b64), 0, 0, {}};
    return {};
  }
  // Stores the size asked for, not the clamped one: at pw = 5000 the image is 4096 wide, yet the
  // next request for 5000 still finds it.
  entries_[id] = Entry{revision, data_b64.data(), DataStamp::of(data_b64), pw, ph, img};
  return img;
}

std::pair<int, int> PictureCache::cached_size(std::int64_t id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? std::pair{0, 0} : std::pair{it->second.w, it->second.h};
}

}  // namespace kolvera
