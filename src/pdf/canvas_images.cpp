// The PDF canvas: pictures, decoded once and embedded once per document.
#include "pdf/canvas.h"

#include <QImage>

#include "common/base64.h"
#include "library/image_library.h"
#include "pdf/canvas_internal.h"

namespace kolvera::pdf {

using namespace detail;

// Turns decoded pictures into libharu image objects and writes the operators that show them. A
// keyed drawing call looks its picture up first, embeds it on a miss and passes the stored handle
// to place_image, which adds only a reference to ops_. A null handle, meaning the picture could
// not be embedded, is stored too, so later calls with that key fail without another attempt.
// Colour and alpha are split into two planes because PDF keeps transparency in a separate grey
// image.
void* Canvas::embed(const QImage& source) {
  const QImage img =
      source.format() == QImage::Format_RGBA8888 ? source : source.convertToFormat(QImage::Format_RGBA8888);
  if (img.isNull() || img.width() <= 0 || img.height() <= 0) return nullptr;
  const int w = img.width(), h = img.height();
  std::string rgb(static_cast<std::size_t>(w) * h * 3, '\0');
  std::string alpha(static_cast<std::size_t>(w) * h, '\0');
  bool translucent = false;
  for (int yy = 0; yy < h; ++yy) {
    const uchar* line = img.constScanLine(yy);
    for (int xx = 0; xx < w; ++xx) {
      // With w = 10, the pixel at xx = 3, yy = 2 has i = 23: its colour goes to rgb[69..71], its
      // alpha to alpha[23].
      const std::size_t i = static_cast<std::size_t>(yy) * w + xx;
      rgb[3 * i] = static_cast<char>(line[4 * xx]);
      rgb[3 * i + 1] = static_cast<char>(line[4 * xx + 1]);
      rgb[3 * i + 2] = static_cast<char>(line[4 * xx + 2]);
      alpha[i] = static_cast<char>(line[4 * xx + 3]);
      translucent = translucent || line[4 * xx + 3] != 255;
    }
  }
  HPDF_Image image = HPDF_LoadRawImageFromMem(doc_->pdf, reinterpret_cast<const HPDF_BYTE*>(rgb.data()),
                                              HPDF_UINT(w), HPDF_UINT(h), HPDF_CS_DEVICE_RGB, 8);
  if (!image || doc_->error != HPDF_OK) {
    doc_->reset_error();
    return nullptr;
  }
  if (translucent) {
    HPDF_Image mask = HPDF_LoadRawImageFromMem(doc_->pdf, reinterpret_cast<const HPDF_BYTE*>(alpha.data()),
                                               HPDF_UINT(w), HPDF_UINT(h), HPDF_CS_DEVICE_GRAY, 8);
    // Without its mask the picture is given up, not drawn opaque.
    if (!mask || HPDF_Image_AddSMask(image, mask) != HPDF_OK || doc_->error != HPDF_OK) {
      doc_->reset_error();
      return nullptr;
    }
    // Soft masks need PDF 1.4; libharu would announce 1.3.
    if (doc_->pdf->pdf_version < HPDF_VER_14) doc_->pdf->pdf_version = HPDF_VER_14;
  }
  ++embedded_;
  return image;
}

bool Canvas::place_image(void* image, double x, double y, double w, double h) {
  if (!image || in_form_) return false;
  // x moves before w changes sign: x = 100, w = -30 becomes x = 70, w = 30.
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  // Negated so that NaN sizes end here too; an empty area counts as drawn, not as a failure.
  if (!(w > 0 && h > 0)) return true;
  const double m = CULL_MARGIN;
  const Box b{x, y, x + w, y + h};
  if (!b.intersects({-m, -m, size_.w + m, size_.h + m})) return true;
  if (!b.inside(SAFE_LIMIT)) return true;  // a picture thousands of pages wide shows nothing useful
  apply_state();
  const char* name = HPDF_Page_GetXObjectName(P(page_), static_cast<HPDF_Image>(image));
  if (!name) {
    doc_->reset_error();
    return false;
  }
  ops_ += "q\n";
  // An image fills the unit square, so this matrix takes (0, 0) to (x, y) and (1, 1) to (x + w, y
  // + h).
  put_nums(ops_, {w, 0, 0, h, x, y}, "cm", 4);
  ops_ += '/';
  ops_ += name;
  ops_ += " Do\nQ\n";
  return true;
}

bool Canvas::draw_image_b64(std::string_view b64, double x, double y, double w, double h) {
  need_page();
  if (b64.empty()) return false;
  auto by_key = images_by_key_.find(std::string(b64));
  if (by_key == images_by_key_.end()) {
    ImageEntry entry;
    if (const auto bytes = base64_decode(b64); bytes && !bytes->empty()) {
      // Keyed by the image file's bytes, so different Base64 texts of one file share an image.
      auto by_bytes = images_by_pixels_.find(*bytes);
      if (by_bytes != images_by_pixels_.end()) {
        entry = by_bytes->second;
      } else {
        entry.image = embed(decode_image_bytes(*bytes, MAX_SOURCE_PIXELS));
        images_by_pixels_.emplace(*bytes, entry);
      }
    }
    by_key = images_by_key_.emplace(std::string(b64), entry).first;
  }
  return place_image(by_key->second.image, x, y, w, h);
}

bool Canvas::draw_image(const QImage& image, std::string_view key, double x, double y, double w, double h) {
  need_page();
  if (key.empty()) return place_image(embed(image), x, y, w, h);
  const std::string k = "\x01" + std::string(key);  // apart from Base64 keys, which never hold \x01
  auto it = images_by_key_.find(k);
  // The key alone decides: another image under a known key draws the first one.
  if (it == images_by_key_.end()) it = images_by_key_.emplace(k, ImageEntry{embed(image)}).first;
  return place_image(it->second.image, x, y, w, h);
}

}  // namespace kolvera::pdf
