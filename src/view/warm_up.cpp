/*
 * Builds a throwaway document of two devices joined by one cable, paints it into a display list
 * with the card and cable painters, and replays the list into a small image. Document, list and
 * image are dropped on return, while `caches` belongs to the caller and keeps what the painting
 * put there.
 */
#include "view/warm_up.h"

#include <QImage>
#include <algorithm>

#include "geometry/geometry.h"
#include "model/document.h"
#include "view/cable_painter.h"
#include "view/card_painter.h"
#include "view/replay.h"

namespace kolvera {

namespace {

// The characters a project's texts mostly hold.
constexpr const char* SAMPLE =
    "Gerät ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 ÄÖÜäöüß .,:;-_/()+#&";

}  // namespace

void warm_up_texts(const EditorState& st, ViewCaches& caches) {
  Document doc;
  for (int k = 0; k < 2; ++k) {
    // The cut counts UTF-8 bytes: "Gerät " takes 7 of them, ä being two, so 24 ends after "Q" and
    // splits no character.
    Node& n = doc.add_node(Num(k * 300), Num(0), std::string(SAMPLE).substr(0, 24));
    n.haus = n.raum = n.info = SAMPLE;
    n.ip = "10.0.0.1";
    n.kategorie = "Switch";
    n.patch_entries.push_back(PatchEntry{"PF-1", "1", "beide", SAMPLE, {}});
    n.patch_entries.push_back(PatchEntry{"PF-1", "2", "ankommend", SAMPLE, {}});
    n.patch_bridges.push_back(PatchBridge{"Brücke", 0, 1, {}});
  }
  Connection& cable = doc.add_connection(doc.nodes.at_index(0).id, doc.nodes.at_index(1).id);
  cable.kabel_bezeichnung = cable.stecker_a = cable.stecker_b = cable.comment = SAMPLE;
  cable.meter = "12";
  doc.touch();
  const Geometry geo{doc};
  DisplayList out;
  // At the zoom of the view, with the sample in the picture's corner.
  const ViewState view{st.view.zoom, 0, 0};
  // World lengths become pixels held to 1 … 2400: zoom 2 gives 1400 × 1000, zoom 4 gives 2400 ×
  // 2000, and a tiny zoom still leaves an image that is not empty.
  const auto side = [&](double world) {
    return static_cast<int>(std::clamp(world * view.zoom, 1.0, 2400.0));
  };
  const int W = side(700), H = side(500);
  PaintContext c{
      doc, geo, st, view, Palette::of(st.theme), caches, out, PixelBox{0, 0, double(W), double(H)}, false};
  draw_connection(c, doc.connections.at_index(0), 0, {});
  for (std::size_t i = 0; i < doc.nodes.size(); ++i)
    draw_node(c, doc.nodes.at_index(i), geo.cards().boxes[i], false);
  QImage image(W, H, QImage::Format_RGB32);
  replay(out, image, QRectF(0, 0, W, H));
}

}  // namespace kolvera
