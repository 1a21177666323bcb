#pragma once
// Small projects for the single-page document tests.
#include <string>

#include <QBuffer>
#include <QImage>

#include "common/base64.h"
#include "geometry/geometry.h"
#include "model/document.h"

namespace kolvera::testing {

inline std::string png_b64(int w, int h, QColor colour) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return base64_encode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Two devices with a cable between them, a note and a picture.
inline Document small_project() {
  Document doc;
  Node& a = doc.add_node(0, 0, "Core-Switch");
  a.haus = "Haus A";
  a.raum = "Serverraum";
  a.ip = "10.0.0.1";
  a.kategorie = "Switch";
  const std::int64_t a_id = a.id;  // adding records moves them
  Node& b = doc.add_node(600, 300, "Kamera Süd");
  b.icon_b64 = png_b64(16, 16, QColor(255, 0, 0, 128));
  Connection& c = doc.add_connection(a_id, b.id);
  c.cable_type = "LWL Multimode";
  c.stecker_a = "LC";
  c.stecker_b = "SC";
  c.kabel_bezeichnung = "K-12";
  c.meter = "25";
  c.info = "Reserve";
  doc.add_textbox(300, -80, "Notiz über\nzwei Zeilen");
  doc.add_canvas_image(300, 400, png_b64(40, 30, QColor(0, 128, 255)));
  doc.touch();
  return doc;
}

}  // namespace kolvera::testing
