/*
 * Keeps pictures as files in one folder and their display names in a JSON index beside them,
 * joined only by file name. Importing touches just the picture file, so a new picture shows its
 * stem until the index gets an entry, while deleting updates both. An index change runs from
 * load_meta through an edit of the map to save_meta on the same LibraryIndex, because the broken
 * flag set by loading decides whether saving first moves the old file aside. Pictures from files
 * and from bytes are decoded by one helper, so both come out as RGBA8888 under the same allocation
 * limit.
 */
#include "library/image_library.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "common/base64.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/texts.h"
#include "library/resample.h"

namespace kolvera {
namespace {

QString qs(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
std::string us(const QString& s) {
  return s.toStdString();
}
std::string join(const std::string& dir, std::string_view name) {
  return dir + "/" + std::string(name);
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool listed_extension(std::string_view name) {
  const std::string ext = lower_ascii(file_extension(name));
  return std::find(std::begin(LIBRARY_EXTS), std::end(LIBRARY_EXTS), ext) != std::end(LIBRARY_EXTS);
}

// The size check needs a positive max_pixels and a format that reports its size up front;
// otherwise only the allocation limit stops a large picture. The product is taken in qint64
// because 50000 × 50000 already exceeds an int.
std::optional<QImage> decode(QImageReader& reader, qint64 max_pixels = 0) {
  reader.setAllocationLimit(LIBRARY_DECODE_LIMIT_MB);
  const QSize size = reader.size();
  if (max_pixels > 0 && size.isValid() && static_cast<qint64>(size.width()) * size.height() > max_pixels)
    return std::nullopt;
  QImage img;
  if (!reader.read(&img) || img.isNull()) return std::nullopt;
  return img.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace

std::string library_dir() {
  const std::string dir = user_dir() + "/Bilder";
  make_dirs(dir);
  return dir;
}

std::string file_extension(std::string_view name) {
  std::size_t start = 0;
  while (start < name.size() && name[start] == '.') ++start;
  // A last dot that belongs to the leading run starts no extension: ".png" gives start 1 and dot
  // 0, hence none, while "a.tar.gz" gives ".gz".
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < start) return {};
  return std::string(name.substr(dot));
}

std::string file_stem(std::string_view name) {
  return std::string(name.substr(0, name.size() - file_extension(name).size()));
}

LibraryIndex load_meta(const std::string& dir) {
  LibraryIndex index;
  const std::string path = join(dir, LIBRARY_META_FILE);
  // A missing file is not a broken one: the index is simply empty, and the next save creates the
  // file.
  if (!QFileInfo::exists(qs(path))) return index;
  Result<std::string> bytes = read_file(path);
  if (!bytes) {
    index.broken = true;
    index.problem = bytes.error();
    return index;
  }
  Result<ParsedJson> parsed = parse_json(*bytes);
  if (!parsed) {
    index.broken = true;
    index.problem = path + ": " + parsed.error();
    return index;
  }
  if (parsed->root().type() != simdjson::dom::element_type::OBJECT) {
    index.broken = true;
    index.problem = path + ": kein JSON-Objekt";
    return index;
  }
  index.map = to_json(parsed->root());
  return index;
}

Status save_meta(const std::string& dir, LibraryIndex& index) {
  const std::string path = join(dir, LIBRARY_META_FILE);
  if (index.broken) {
    // Kept beside the new index rather than overwritten: it may hold names the user wants back.
    std::string aside = path + ".broken";
    // The link test is needed because exists() follows links and is false for a dangling one,
    // whose name is taken all the same.
    for (int n = 1; QFileInfo(qs(aside)).exists() || QFileInfo(qs(aside)).isSymLink(); ++n)
      aside = path + ".broken." + std::to_string(n);
    if (!QFile::rename(qs(path), qs(aside)))
      return Status::failure(
          "Die Namensliste der Bibliothek wird nicht überschrieben, weil sie nicht gelesen "
          "werden konnte:\n" +
          index.problem);
    // Cleared only after the rename has succeeded, so a failed attempt leaves the index broken and
    // the next save tries to move the file again.
    index.broken = false;
    index.kept_notice = T("lib_meta_kept", aside);
  }
  return write_file_atomic(path, write_json(index.map, JsonWriter::Style::Indented));
}

std::string display_name(const LibraryIndex& index, const std::string& fname) {
  auto it = index.map.find(fname);
  // An entry that is not a text is passed over, since the index is only checked for being an
  // object, not for its values.
  if (it != index.map.end() && it->is_string()) return it->get<std::string>();
  return file_stem(fname);
}

std::vector<std::string> list_library_files(const std::string& dir) {
  std::vector<std::string> names;
  // Folders are not filtered out: one named "x.png" is listed too, and library_icon_b64 then gives
  // none for it.
  const QStringList entries =
      QDir(qs(dir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QString& e : entries) {
    std::string n = us(e);
    if (listed_extension(n)) names.push_back(std::move(n));
  }
  std::sort(names.begin(), names.end());  // UTF-8 bytes: code-point order
  return names;
}

// The side that limits takes its maximum and the other follows from the aspect. For 100 × 30 in 48
// × 48 the aspect is 3.33, above 48 / 48, so the width stays 48 and the height is 14.4; 48 / 14 =
// 3.43 lies closer to 3.33 than 48 / 15 = 3.2, which gives 48 × 14.
std::pair<int, int> thumbnail_size(int w, int h, int max_w, int max_h) {
  if (w <= 0 || h <= 0) return {0, 0};
  if (max_w >= w && max_h >= h) return {w, h};
  const double aspect = static_cast<double>(w) / h;
  int x = max_w, y = max_h;
  // Of floor and ceiling, the one whose result is closest to the picture's aspect.
  auto pick = [](double v, auto err) {
    const int lo = static_cast<int>(std::floor(v)), hi = static_cast<int>(std::ceil(v));
    // A very flat picture can have a floor of 0: 1000 × 1 in 48 × 48 gives 0.048. The error
    // function for the height answers 0.0 there instead of dividing by zero, and the maximum then
    // lifts the side to 1.
    return std::max(err(lo) <= err(hi) ? lo : hi, 1);
  };
  if (static_cast<double>(x) / y >= aspect)
    x = pick(y * aspect, [&](int n) { return std::abs(aspect - static_cast<double>(n) / y); });
  else
    y = pick(x / aspect, [&](int n) { return n == 0 ? 0.0 : std::abs(aspect - static_cast<double>(x) / n); });
  return {x, y};
}

QImage thumbnail(const QImage& img, int max_w, int max_h) {
  const auto [w, h] = thumbnail_size(img.width(), img.height(), max_w, max_h);
  QImage rgba = img.convertToFormat(QImage::Format_RGBA8888);
  if (w == img.width() && h == img.height()) return rgba;
  // The scaler returns premultiplied ARGB, so the result is converted back to the format the
  // unscaled path returns.
  return lanczos_scaled(rgba, w, h).convertToFormat(QImage::Format_RGBA8888);
}

std::optional<QImage> read_picture(const std::string& path) {
  QImageReader reader(qs(path));
  return decode(reader);
}

bool looks_like_picture(const std::string& path) {
  QImageReader reader(qs(path));
  reader.setAllocationLimit(LIBRARY_DECODE_LIMIT_MB);
  if (!reader.canRead()) return false;
  // Four bytes per pixel are assumed, and the product is formed in double so that huge sides
  // cannot overflow. 8192 × 8192 comes to exactly 256 MB and still passes.
  const QSize s = reader.size();
  // Formats that do not tell their size up front are decoded later; an absurd size is refused now.
  return !s.isValid() ||
         (static_cast<double>(s.width()) * s.height() * 4 <= LIBRARY_DECODE_LIMIT_MB * 1048576.0);
}

std::string png_base64(const QImage& img) {
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  QImageWriter writer(&out, "png");
  if (!writer.write(img)) return {};
  return base64_encode(std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

QImage decode_image_bytes(std::string_view bytes, qint64 max_pixels) {
  // fromRawData does not copy, so `bytes` must stay alive until the reader is done, which is the
  // case within this call.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer in(&data);
  if (!in.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&in);
  // The conversion copies, so the result never points into `bytes`.
  std::optional<QImage> img = decode(reader, max_pixels);
  return img ? *img : QImage();
}

std::optional<QImage> image_from_base64(std::string_view b64) {
  std::optional<std::string> bytes = base64_decode(b64);
  if (!bytes) return std::nullopt;
  QImage img = decode_image_bytes(*bytes);
  if (img.isNull()) return std::nullopt;
  return img;
}

std::optional<std::string> library_icon_b64(const std::string& dir, const std::string& fname) {
  const std::string path = join(dir, fname);
  const QFileInfo info(qs(path));
  if (!info.isFile()) return std::nullopt;
  using Key = std::tuple<std::string, qint64, qint64>;
  static std::map<Key, std::optional<std::string>> cache;
  // Size and modification time are part of the key, so a changed file gets a new entry while the
  // old one stays in the map. Failures are kept as well: an unreadable file is not decoded again
  // until it changes. The map has no lock, so calls must not overlap.
  Key key{path, info.size(), info.lastModified().toMSecsSinceEpoch()};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::optional<std::string> b64;
  if (std::optional<QImage> img = read_picture(path)) {
    std::string text = png_base64(thumbnail(*img, 48, 48));
    if (!text.empty()) b64 = std::move(text);
  }
  cache.emplace(std::move(key), b64);
  return b64;
}

ImportCheck import_into_library(const std::string& dir, const std::string& src, bool replace) {
  // The state starts as failed, so the early returns for a source that is no file and for a failed
  // copy only fill in the error.
  ImportCheck out{ImportState::failed, us(QFileInfo(qs(src)).fileName()), {}};
  const QString dest = qs(join(dir, out.fname));
  const QFileInfo src_info(qs(src)), dest_info(dest);
  if (!src_info.isFile()) {
    out.error = "„" + src + "“ ist keine Datei.";
    return out;
  }
  // Canonical paths resolve links, so a library file picked by another route is recognised before
  // it could be copied onto itself. The target must exist first, because a missing file has an
  // empty canonical path.
  if (dest_info.exists() && src_info.canonicalFilePath() == dest_info.canonicalFilePath()) {
    out.state = ImportState::same_file;
    return out;
  }
  if (!looks_like_picture(src)) {
    out.state = ImportState::not_picture;
    out.error = "„" + out.fname + "“ ist kein lesbares Bild.";
    return out;
  }
  if (dest_info.exists()) {
    // Sizes are compared before either file is read into memory. If one of them cannot be opened,
    // they count as different and `replace` decides.
    QFile a(qs(src)), b(dest);
    if (a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.size() == b.size() &&
        a.readAll() == b.readAll()) {
      out.state = ImportState::same_file;
      return out;
    }
    if (!replace) {
      out.state = ImportState::exists;
      return out;
    }
  }
  // Through a temporary file beside the target, so a failed copy never leaves half a picture behind.
  if (Status st = copy_file_atomic(src, us(dest)); !st) {
    out.error = "„" + out.fname + "“ konnte nicht kopiert werden: " + st.error;
    return out;
  }
  QFile copied(dest);
  // The time stamps are a best effort: the picture is already in place, so failing to open it here
  // still reports it as copied.
  if (copied.open(QIODevice::ReadWrite)) {
    copied.setFileTime(src_info.lastModified(), QFileDevice::FileModificationTime);
    copied.setFileTime(src_info.lastRead(), QFileDevice::FileAccessTime);
  }
  out.state = ImportState::copied;
  return out;
}

Status delete_from_library(const std::string& dir, const std::string& fname) {
  const QString path = qs(join(dir, fname));
  QFile::remove(path);
  // Whether the file is gone decides, not the result of remove: a picture that was already missing
  // still loses its index entry.
  if (QFileInfo::exists(path)) return Status::failure("„" + fname + "“ konnte nicht gelöscht werden.");
  LibraryIndex index = load_meta(dir);
  // A broken index has an empty map, so it returns here and its file stays untouched.
  if (!index.map.contains(fname)) return Status::success();
  index.map.erase(fname);
  return save_meta(dir, index);
}

}  // namespace kolvera
