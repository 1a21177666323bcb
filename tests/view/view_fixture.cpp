/*
 * Builds a one-colour image of the given size in memory, encodes it as PNG and returns the bytes
 * as Base64 text.
 */
#include "view_fixture.h"

#include <QBuffer>
#include <QImage>

#include "common/base64.h"

namespace kolvera::test {

std::string png_b64(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(QColor(30, 120, 200));
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return base64_encode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace kolvera::test
