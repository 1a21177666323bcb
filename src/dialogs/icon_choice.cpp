/*
 * Turns picture files into the small Base64 PNG texts that a device stores, and such texts back
 * into preview images. Both directions shrink through fit_within(). Failures come back as an
 * Error, false or a null image, depending on the function.
 */
#include "dialogs/icon_choice.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "common/base64.h"
#include "common/files.h"
#include "view/image_cache.h"

namespace kolvera {

namespace {
QString qpath(const std::string& p) {
  return QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size()));
}
}  // namespace

QImage fit_within(const QImage& image, int side) {
  // A null image or one that already fits is returned unscaled; with a side of 48, a 96 × 48
  // picture becomes 48 × 24.
  if (image.isNull() || (image.width() <= side && image.height() <= side)) return image;
  return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

Result<std::string> icon_from_file(const std::string& path) {
  QImageReader reader(qpath(path));
  // The limit has to be set before read(), which does the decoding.
  reader.setAllocationLimit(DECODE_LIMIT_MB);
  QImage img = reader.read();
  if (img.isNull()) return Error{reader.errorString().toStdString()};
  img = fit_within(img.convertToFormat(QImage::Format_RGBA8888), ICON_SIDE);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  if (!img.save(&buf, "PNG")) return Error{"PNG konnte nicht erzeugt werden"};
  return base64_encode(std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

bool copy_into_library(const std::string& path, const std::string& library_dir) {
  const QFileInfo src(qpath(path));
  const QString dest = QDir(qpath(library_dir)).filePath(src.fileName());
  // An existing file is not overwritten; the caller gets the same false as for a failed copy.
  if (QFileInfo::exists(dest)) return false;
  // Through a temporary file: a disk that fills up leaves no truncated picture in the library.
  if (!QDir().mkpath(qpath(library_dir)) || !copy_file_atomic(path, dest.toStdString())) return false;
  QFile out(dest);
  // ReadWrite opens the copy without emptying it, which WriteOnly would do. If opening fails, the
  // copy still counts as made.
  if (out.open(QIODevice::ReadWrite)) {
    out.setFileTime(src.lastModified(), QFileDevice::FileModificationTime);
    out.setFileTime(src.lastRead(), QFileDevice::FileAccessTime);
  }
  return true;
}

QImage icon_preview(std::string_view icon_b64) {
  if (icon_b64.empty()) return {};
  return fit_within(decode_picture(icon_b64), ICON_PREVIEW_SIDE);
}

}  // namespace kolvera
