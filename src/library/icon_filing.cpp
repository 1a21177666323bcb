#include "library/icon_filing.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

#include <exception>
#include <optional>

#include "common/base64.h"
#include "common/files.h"
#include "common/json.h"
#include "common/paths.h"
#include "library/image_library.h"

namespace kolvera {

namespace {

// Icons are small; a picture that would need more than this to decode is refused, never allocated.
constexpr int kDecodeLimitMb = 64;

QString qpath(const std::string& p) {
  return QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size()));
}

QByteArray qbytes(std::string_view s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// The picture in `bytes` as RGBA PNG bytes; none when it cannot be decoded.
std::optional<std::string> to_rgba_png(std::string_view bytes) {
  QByteArray data = qbytes(bytes);
  QBuffer in(&data);
  in.open(QIODevice::ReadOnly);
  QImageReader reader(&in);
  reader.setAllocationLimit(kDecodeLimitMb);
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  image = image.convertToFormat(QImage::Format_RGBA8888);
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  QImageWriter writer(&out, "png");
  if (!writer.write(image)) return std::nullopt;
  return std::string(png.constData(), static_cast<std::size_t>(png.size()));
}

}  // namespace

std::string icon_file_name(std::string_view decoded_bytes) {
  const QByteArray digest = QCryptographicHash::hash(qbytes(decoded_bytes), QCryptographicHash::Sha1).toHex();
  return "icon_" + std::string(digest.constData(), 12) + ".png";
}

IconFilingReport file_device_icons(const std::vector<DeviceIcon>& icons, const std::string& library_dir) {
  IconFilingReport report;
  try {
    make_dirs(library_dir);
  } catch (const std::exception& e) {
    report.problems.push_back(e.what());
    return report;
  }
  LibraryIndex index = load_meta(library_dir);
  if (index.broken) report.problems.push_back(index.problem);
  bool changed = false;

  for (const DeviceIcon& icon : icons) {
    if (icon.icon_b64.empty()) continue;
    try {
      std::optional<std::string> bytes = base64_decode(icon.icon_b64);
      if (!bytes) {
        report.problems.push_back("Base64 ungültig");
        continue;
      }
      const std::string fname = icon_file_name(*bytes);
      const std::string dest = library_dir + "/" + fname;
      // Anything of that name counts as filed, even without an index entry.
      if (QFileInfo::exists(qpath(dest))) continue;
      std::optional<std::string> png = to_rgba_png(*bytes);
      if (!png) {
        report.problems.push_back(fname + ": kein lesbares Bild");
        continue;
      }
      // Written whole or not at all: a half-written file would be skipped by every later filing.
      if (Status st = write_file_atomic(dest, *png); !st) {
        report.problems.push_back(st.error);
        continue;
      }
      report.written.push_back(fname);
      if (!index.map.contains(fname)) index.map[fname] = icon.name ? *icon.name : fname;
      changed = true;
    } catch (const std::exception& e) {
      report.problems.push_back(e.what());
    }
  }

  // A broken index is left for the library window, which keeps it aside and says so; filing runs unseen.
  if (changed && !index.broken) {
    try {
      if (Status st = save_meta(library_dir, index); st)
        report.index_written = true;
      else
        report.problems.push_back(st.error);
    } catch (const std::exception& e) {
      report.problems.push_back(e.what());
    }
  }
  return report;
}

IconFilingReport file_device_icons_into_library(const std::vector<DeviceIcon>& icons) {
  try {
    return file_device_icons(icons, user_dir() + "/Bilder");
  } catch (const std::exception& e) {
    IconFilingReport report;
    report.problems.push_back(e.what());
    return report;
  }
}

}  // namespace kolvera
