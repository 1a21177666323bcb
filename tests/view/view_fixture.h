#pragma once
// A document with its geometry, editor state and caches, and helpers that paint one record into a list
// of its own, so a test sees exactly the items of that record.
#include <string>
#include <vector>

#include "view/cable_painter.h"
#include "view/card_painter.h"
#include "view/frame.h"
#include "view/object_painters.h"

namespace kolvera::test {

struct ViewFixture {
  Document doc;
  Geometry geo{doc};
  EditorState st;
  ViewCaches caches;
  DisplayList out;

  PaintContext context(bool cull = false) {
    out.clear();
    return PaintContext{doc, geo, st, st.view, Palette::of(st.theme), caches, out, PixelBox{0, 0, 1600, 900},
                        cull};
  }

  // The items of one device card, one line each.
  std::vector<std::string> card(std::int64_t id, bool dimmed = false) {
    doc.touch();
    PaintContext c = context();
    const Node& n = *doc.nodes.find(id);
    draw_node(c, n, *geo.card(id), dimmed);
    return lines();
  }
  std::vector<std::string> cable(std::int64_t id, const std::vector<char>& dimmed = {}) {
    doc.touch();
    PaintContext c = context();
    const std::size_t i = record_index(doc.connections, id);
    draw_connection(c, doc.connections.at_index(i), i, dimmed);
    return lines();
  }
  std::vector<std::string> lines() const { return out.dump_lines(); }
  // The lines of `items` that start with `prefix`.
  static std::vector<std::string> starting(const std::vector<std::string>& items, std::string_view prefix) {
    std::vector<std::string> v;
    for (const auto& s : items)
      if (s.rfind(prefix, 0) == 0) v.push_back(s);
    return v;
  }
  static std::string kinds(const std::vector<std::string>& items) {
    std::string k;
    for (const auto& s : items) {
      if (!k.empty()) k += ' ';
      k += s.substr(0, s.find(' '));
    }
    return k;
  }
};

// A 48 × 48 PNG as Base64 (or w × h).
std::string png_b64(int w = 48, int h = 48);

}  // namespace kolvera::test
