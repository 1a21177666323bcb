// The frames of a session that drags, searches, selects, zooms and pans equal frames built from
// scratch: the kept geometry, cull blocks, search verdicts, items moved over from the frame before and
// the overview map never show anything a fresh build would not; nor does the canvas, which paints
// only what changed, whatever else passed over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include <QBackingStore>
#include <QCoreApplication>
#include <QExposeEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include "geometry/constants.h"
#include "view/canvas_widget.h"
#include "view/frame.h"
#include "view/frame_workers.h"
#include "view/minimap_widget.h"
#include "view/replay.h"
#include "view_fixture.h"

namespace kolvera {
namespace {

constexpr int W = 480, H = 320;

struct Rng {
  std::mt19937 gen;
  explicit Rng(unsigned seed) : gen(seed) {}
  int below(int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); }
};

Document random_project(Rng& r, int devices, int columns = 15) {
  Document d;
  const char* names[] = {
      "Switch", "Router Haus A", "Server", "Kamera Hof", "AP", "Sehr langer Gerätename mit Umbruch"};
  for (int i = 0; i < devices; ++i) {
    Node& n =
        d.add_node(Num((i % columns) * 300 + r.below(3) * 20), Num((i / columns) * 200 + r.below(3) * 20),
                   names[r.below(6)] + std::string(" ") + std::to_string(i));
    n.haus = r.below(2) ? "Haus A" : "Haus B";
    n.ip = "10.0.0." + std::to_string(i);
    if (r.below(5) == 0) n.patch_entries = {PatchEntry{"1", "2", "ankommend", "Dose", {}}};
    if (r.below(7) == 0) n.info = "Notiz\nzweite Zeile";
  }
  // Neighbours mostly, some far apart so that long routes cross the view; a few on the same spot.
  for (int i = 0; i < devices * 2; ++i) {
    const int a = r.below(devices);
    int b = r.below(4) ? (a + 1 + r.below(20)) % devices : r.below(devices);
    if (b == a) b = (a + 1) % devices;
    Connection& c = d.add_connection(a + 1, b + 1);
    c.kabel_bezeichnung = "K" + std::to_string(i);
    if (r.below(6) == 0) c.waypoints = {Point{Num(r.below(4000)), Num(r.below(3000))}};
    if (r.below(5) == 0) c.comment = "Reserve";
  }
  Node& twin = d.add_node(Num(600), Num(400), "Zwilling");
  (void)twin;
  d.add_zone(Num(-100), Num(-100)).w = Num(900);
  d.touch();
  return d;
}

QImage paint(const DisplayList& list) {
  QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
  replay(list, img, QRectF(0, 0, W, H));
  return img;
}

QImage paint_map(MinimapPainter& painter, const MinimapFrame& map) {
  QImage img(MM_W, MM_H, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  painter.paint(p, map);
  return img;
}

// One random step of what a user does; returns what it was, for the failure message.
std::string random_step(Rng& r, Document& doc, EditorState& st) {
  const auto device = [&]() -> Node& {
    return doc.nodes.at_index(static_cast<std::size_t>(r.below(static_cast<int>(doc.nodes.size()))));
  };
  switch (r.below(12)) {
    case 0:
    case 1: {
      Node& n = device();
      if (r.below(3) == 0) {  // far, out of its neighbourhood
        n.x = Num(r.below(250) * GRID - 500);
        n.y = Num(r.below(150) * GRID - 500);
      } else {
        n.x = Num(n.x.value() + (r.below(21) - 10) * GRID);
        n.y = Num(n.y.value() + (r.below(11) - 5) * GRID);
      }
      doc.touch_node(n.id);
      return "drag " + std::to_string(n.id);
    }
    case 2: {
      const int dx = (r.below(9) - 4) * GRID;
      for (int k = 0; k < 12; ++k) {
        Node& n = device();
        n.x = Num(n.x.value() + dx);
        doc.touch_node(n.id);
      }
      return "group drag";
    }
    case 3: {
      const char* filters[] = {"", "s", "sw", "haus a", "1", "zwilling", "kein treffer", "x", "zusatz"};
      st.filter_text = filters[r.below(9)];
      return "search '" + st.filter_text + "'";
    }
    case 4: {
      const double zooms[] = {0.15, 0.3, 0.6, 1.0, 1.7, 3.0};
      st.view.zoom = zooms[r.below(6)];
      return "zoom";
    }
    case 5:
      st.view.pan_x = -r.below(3000) + 100.5 * r.below(2);
      st.view.pan_y = -r.below(2000);
      return "pan";
    case 6:
      if (r.below(3) == 0)
        st.selected_node.reset();
      else
        st.selected_node = device().id;
      return "select";
    case 7: {
      Node& n = device();
      n.name += r.below(2) ? " verlängert um einen langen Zusatz" : "x";
      n.kategorie = r.below(2) ? "Switch" : "";
      doc.touch_node(n.id);
      return "rename " + std::to_string(n.id);
    }
    case 8: {
      const std::int64_t id = device().id;
      if (!st.multi_selected.erase(id)) st.multi_selected.insert(id);
      return "multi select " + std::to_string(id);
    }
    case 9: {
      const std::int64_t id = device().id;
      if (!st.locked_nodes.erase(id)) st.locked_nodes.insert(id);
      return "lock " + std::to_string(id);
    }
    case 10:
      if (r.below(4) == 0) {
        st.theme = st.theme == DARK_THEME ? LIGHT_THEME : DARK_THEME;
        return "theme";
      }
      st.selected_conn =
          doc.connections
              .at_index(static_cast<std::size_t>(r.below(static_cast<int>(doc.connections.size()))))
              .id;
      return "select cable";
    default: {
      Connection& c = doc.connections.at_index(
          static_cast<std::size_t>(r.below(static_cast<int>(doc.connections.size()))));
      c.comment = r.below(2) ? "" : "Kommentar\nüber zwei Zeilen";
      if (r.below(3) == 0) c.waypoints = {Point{Num(r.below(4000)), Num(r.below(3000))}};
      doc.touch_conn(c.id);
      return "cable " + std::to_string(c.id);
    }
  }
}

// A widget that paints over what lies below it, opaque or see-through, in a colour no frame has.
class Patch : public QWidget {
 public:
  Patch(QWidget* parent, bool opaque, Qt::WindowFlags flags = {}) : QWidget(parent, flags), opaque_(opaque) {
    if (opaque) setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 0, 255, opaque_ ? 255 : 64));
    p.setPen(Qt::green);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Bereich aufziehen"));
  }

 private:
  bool opaque_;
};

// Paints what Qt has marked for painting, as the window does when it is next drawn.
void settle(QWidget& window) {
  QCoreApplication::processEvents();
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(&window, &request);
}

// What else the window does to the canvas between frames, as Qt marks it for painting: a widget over
// the canvas painted and then hidden, deleted or moved (now, or right after the next frame is handed
// over, in the same paint), an expose, a window of its own passing over it. Returns what it was.
std::string disturb(Rng& r, QWidget& window, CanvasWidget& canvas, QPointer<QWidget>& pending) {
  const auto settle = [&] { kolvera::settle(window); };
  const QRect area = canvas.rect();
  // Large ones cover all of it (as the area choice of the picture export does) or most.
  const bool large = r.below(2) == 0, whole = large && r.below(2) == 0;
  const int w = whole ? area.width() : large ? area.width() - r.below(40) : 20 + r.below(150);
  const int h = whole ? area.height() : large ? area.height() - r.below(40) : 10 + r.below(100);
  const QRect where(r.below(area.width() - w + 1), r.below(area.height() - h + 1), w, h);
  const bool opaque = r.below(2) == 0;
  const std::string size = std::string(large ? " large" : " small") + (opaque ? " opaque" : " see-through");
  switch (r.below(7)) {
    case 0:
    case 1: {
      // A child of the canvas or of the window above it, gone before the next paint or kept until
      // the next frame is handed over.
      const bool child = r.below(3) != 0;
      auto* patch = new Patch(child ? static_cast<QWidget*>(&canvas) : &window, opaque);
      patch->setGeometry(child ? where : where.translated(canvas.pos()));
      patch->show();
      patch->raise();
      settle();
      const std::string who = child ? "child" : "sibling";
      switch (r.below(4)) {
        case 0:
          patch->hide();
          patch->deleteLater();
          return who + size + " hidden";
        case 1:
          delete patch;
          return who + size + " deleted";
        case 2:
          patch->move(r.below(area.width()), r.below(area.height()));
          settle();
          delete patch;
          return who + size + " moved, deleted";
        default:
          pending = patch;
          return who + size + " kept";
      }
    }
    case 2:
      window.hide();
      window.show();
      settle();
      return "window hidden and shown";
    case 3: {
      QExposeEvent expose(QRegion(where.translated(canvas.pos())));
      QCoreApplication::sendEvent(window.windowHandle(), &expose);
      return "expose";
    }
    default: {
      // A top-level window (a tooltip, a menu) over the canvas, moved away and closed.
      Patch over(nullptr, opaque, r.below(2) ? Qt::ToolTip : Qt::Popup);
      over.setGeometry(QRect(canvas.mapToGlobal(where.topLeft()), where.size()));
      over.show();
      settle();
      over.move(over.pos() + QPoint(area.width() * 2, 0));
      settle();
      over.hide();
      return "window" + size + " over and away";
    }
  }
}

TEST(IncrementalFrame, EqualsAFrameBuiltFromScratch) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    Rng r(seed);
    Document doc = random_project(r, 180);
    Geometry geo(doc);
    EditorState st;
    st.view = {0.6, -200, -100};
    ViewCaches caches;
    MinimapPainter map_painter;
    // Shows the frames as the window does: each is built from the one shown and painted anew only
    // where it changed, into the window's pixels that hold the frame before, also after frames that
    // were never painted.
    QWidget window;
    window.resize(W + 20, H + 30);
    auto* shown = new CanvasWidget(&window);
    CanvasWidget& canvas = *shown;
    const QRect at(7, 11, W, H);
    canvas.setGeometry(at);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::string history;
    QPointer<QWidget> pending;  // over the canvas until the next frame is handed over
    for (int step = 0; step < 200; ++step) {
      history += random_step(r, doc, st) + "; ";
      // Some steps come in a gesture, where the map may stay behind until the next other frame.
      const FrameOptions options{.minimap = {.may_lag = r.below(2) == 0}};
      canvas.set_frame(std::make_shared<Frame>(
          build_frame(doc, geo, st, caches, {W, H}, true, canvas.frame_to_reuse(), options)));
      if (pending) {
        if (r.below(2))
          pending->hide();
        else
          delete pending.data();
      }
      settle(window);  // the frame is painted, and the frame replaced freed
      if (r.below(3) == 0) {
        history += disturb(r, window, canvas, pending) + "; ";
        settle(window);
      }
      const Frame& kept = *canvas.frame();

      Geometry fresh_geo(doc);
      ViewCaches fresh;
      const Frame scratch = build_frame(doc, fresh_geo, st, fresh, {W, H});
      ASSERT_EQ(kept.canvas.size(), scratch.canvas.size()) << "seed " << seed << ": " << history;
      for (std::size_t i = 0; i < kept.canvas.size(); ++i)
        ASSERT_EQ(kept.canvas.dump_at(i), scratch.canvas.dump_at(i))
            << "seed " << seed << " item " << i << ": " << history;
      EXPECT_EQ(kept.search_info, scratch.search_info);
      const QImage expected = paint(scratch.canvas);
      ASSERT_TRUE(paint(kept.canvas) == expected) << "seed " << seed << ": " << history;
      if (r.below(4) != 0) {
        // What Qt painted of its own accord: a repaint asked for here would paint the canvas whole.
        const QImage pixels = static_cast<QImage*>(window.backingStore()->paintDevice())
                                  ->copy(at)
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QRegion own =
            QRegion(canvas.rect()) - canvas.minimap()->geometry() - canvas.minimap_toggle()->geometry();
        if (pending && pending->isVisible())
          own -= QRegion(pending->geometry())
                     .translated(pending->parentWidget() == &canvas ? QPoint() : -canvas.pos());
        long differing = 0;
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x)
            if (own.contains(QPoint(x, y))) differing += pixels.pixel(x, y) != expected.pixel(x, y);
        ASSERT_EQ(differing, 0) << "seed " << seed << ": " << history;
      }
      if (r.below(5) == 0) {
        ASSERT_TRUE(canvas.picture() == expected) << "seed " << seed << ": " << history;
      }

      // The map: a frame that lagged is followed by the catch-up, as the window does it.
      MinimapFrame map = kept.minimap;
      if (kept.minimap.behind) map = build_minimap(doc, geo, st, caches, W, H);
      MinimapPainter fresh_painter;
      const QImage ia = paint_map(map_painter, map), ib = paint_map(fresh_painter, scratch.minimap);
      ASSERT_TRUE(ia == ib) << "seed " << seed << ": " << history;
    }
  }
}

// A large view is drawn in shares on several threads, each with texts of its own; the frames equal
// those drawn on one thread, at new zooms (texts found laid out at the zoom before, wrapped anew or
// left to the user-interface thread), with renamed devices, pictures, a search and a selection.
TEST(SideBySideFrame, EqualsAFrameDrawnAlone) {
  constexpr int BW = 1200, BH = 700;
  Rng r(7);
  Document doc = random_project(r, 2400, 60);
  for (int i = 0; i < 2400; i += 37)
    doc.nodes.at_index(static_cast<std::size_t>(i)).icon_b64 = test::png_b64();
  doc.touch();
  Geometry geo(doc);
  EditorState st;
  ViewCaches together, alone;
  const auto paint_big = [&](const DisplayList& list) {
    QImage img(BW, BH, QImage::Format_ARGB32_Premultiplied);
    replay(list, img, QRectF(0, 0, BW, BH));
    return img;
  };
  const double zooms[] = {0.066, 0.072, 0.08, 0.08, 0.1, 0.066, 0.15};
  for (int step = 0; step < 7; ++step) {
    st.view = {zooms[step], 20, 10};
    if (step == 2) {
      for (int i = 0; i < 2400; i += 11) {
        Node& n = doc.nodes.at_index(static_cast<std::size_t>(i));
        n.name += " umbenannt";
        doc.touch_node(n.id);
      }
    }
    if (step == 3) st.filter_text = "haus a";
    if (step == 4) st.selected_node = doc.nodes.at_index(100).id;
    if (step == 5) st.locked_nodes.insert(doc.nodes.at_index(5).id);
    // Four threads whatever the machine has, so that a one-core runner does not compare the frame
    // drawn alone with itself.
    set_frame_threads(4);
    const Frame a = build_frame(doc, geo, st, together, {BW, BH});
    set_frame_threads(1);
    const Frame b = build_frame(doc, geo, st, alone, {BW, BH});
    set_frame_threads(0);
    ASSERT_GT(a.drawn_in_shares, 0u) << "step " << step;
    ASSERT_EQ(b.drawn_in_shares, 0u) << "step " << step;
    ASSERT_GT(a.canvas.size(), 8000u);
    ASSERT_EQ(a.canvas.size(), b.canvas.size()) << "step " << step;
    for (std::size_t i = 0; i < a.canvas.size(); ++i)
      ASSERT_EQ(a.canvas.dump_at(i), b.canvas.dump_at(i)) << "step " << step << " item " << i;
    ASSERT_TRUE(paint_big(a.canvas) == paint_big(b.canvas)) << "step " << step;
  }
}

// A name that breaks into lines moves the rest of its card down, so a share must know its lines: at
// zooms whose fonts no frame made yet, and for names a lane cannot lay out (characters its face lacks).
TEST(SideBySideFrame, LongNamesLieAsInAFrameDrawnAlone) {
  constexpr int BW = 5600, BH = 3200;
  Rng r(11);
  Document doc = random_project(r, 2400, 60);
  for (int i = 0; i < 2400; i += 3) {
    Node& n = doc.nodes.at_index(static_cast<std::size_t>(i));
    n.name =
        i % 2 ? std::string(250, 'W') : "Gerät 漢字 " + std::string(120, 'M') + " 🔒 " + std::string(60, 'e');
  }
  doc.touch();
  Geometry geo(doc);
  EditorState st;
  ViewCaches together, alone;
  std::size_t shared = 0;
  for (const double zoom : {0.3, 0.35, 0.5, 0.3}) {
    st.view = {zoom, 20, 10};
    set_frame_threads(4);
    const Frame a = build_frame(doc, geo, st, together, {BW, BH});
    set_frame_threads(1);
    const Frame b = build_frame(doc, geo, st, alone, {BW, BH});
    set_frame_threads(0);
    shared += a.drawn_in_shares;
    ASSERT_EQ(a.canvas.size(), b.canvas.size()) << "zoom " << zoom;
    for (std::size_t i = 0; i < a.canvas.size(); ++i)
      ASSERT_EQ(a.canvas.dump_at(i), b.canvas.dump_at(i)) << "zoom " << zoom << " item " << i;
  }
  EXPECT_GT(shared, 0u);  // a frame that found every name laid out was drawn in shares
}

}  // namespace
}  // namespace kolvera
