// The canvas and overview widgets: events in canvas pixels, placement of the overview, replay.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "view/canvas_widget.h"
#include "view/minimap_widget.h"
#include "view_fixture.h"

namespace kolvera {
namespace {

// Stands in for the handler behind the canvas and turns each callback into one line of text, in
// order of arrival. A test can then compare a whole sequence of events, including ones that should
// not have come, with a plain list of strings.
struct Recorder : CanvasInput {
  std::vector<std::string> log;
  // Drops the fraction, so 10.9 would be logged as 10 and the tests check positions to the whole
  // pixel only.
  static std::string at(const CanvasMouse& m) {
    return std::to_string(static_cast<int>(m.x)) + "," + std::to_string(static_cast<int>(m.y));
  }
  // The one mouse callback that logs its button, which is how the left and right press are told
  // apart as b1 and b2.
  void on_press(const CanvasMouse& m) override {
    log.push_back("press " + at(m) + " b" + std::to_string(m.button));
  }
  void on_motion(const CanvasMouse& m) override { log.push_back("motion " + at(m)); }
  void on_release(const CanvasMouse& m) override { log.push_back("release " + at(m)); }
  void on_double_click(const CanvasMouse& m) override { log.push_back("double " + at(m)); }
  void on_wheel(double x, double y, int delta, Qt::KeyboardModifiers) override {
    log.push_back("wheel " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) +
                  " " + std::to_string(delta));
  }
  void on_resize(int w, int h) override {
    log.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
  }
  void on_minimap_press(double x, double y) override {
    log.push_back("map " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
  }
  void on_minimap_toggle() override { log.push_back("toggle"); }
};

TEST(CanvasWidget, ForwardsMouseEventsInCanvasPixels) {
  CanvasWidget canvas;
  Recorder r;
  canvas.set_input(&r);
  canvas.resize(400, 300);
  canvas.show();
  // Resizing and showing the canvas may already have logged a resize, which would upset the exact
  // comparison at the end.
  r.log.clear();
  QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(10, 20));
  // QTest remembers the button pressed above, so this move arrives as a drag, unlike the one after
  // the release.
  QTest::mouseMove(&canvas, QPoint(15, 25));
  QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(15, 25));
  QTest::mouseMove(&canvas, QPoint(30, 30));  // no button held: not reported
  QTest::mouseDClick(&canvas, Qt::LeftButton, {}, QPoint(40, 50));
  QTest::mousePress(&canvas, Qt::RightButton, {}, QPoint(1, 2));
  // The wheel event is built by hand: no pixel delta and an angle delta of (0, -120), of which the
  // handler must receive the vertical part with its sign.
  QWheelEvent wheel(QPointF(5, 6), canvas.mapToGlobal(QPointF(5, 6)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&canvas, &wheel);
  // The second press of a double click arrives as the double click alone.
  const std::vector<std::string> want = {"press 10,20 b1", "motion 15,25", "release 15,25",
                                         "double 40,50",   "press 1,2 b2", "wheel 5,6 -120"};
  EXPECT_EQ(r.log, want);
}

TEST(CanvasWidget, OverviewSitsInTheLowerRightCorner) {
  CanvasWidget canvas;
  Recorder r;
  canvas.set_input(&r);
  canvas.resize(1000, 700);
  // Qt holds back the resize event of a hidden widget until it is shown, so the placement can be
  // checked only from here on.
  canvas.show();
  // The map keeps 6 pixels from both edges: 1000 - 182 - 6 = 812 and 700 - 112 - 6 = 582. The
  // button sits 18 pixels above it, at the same left edge.
  EXPECT_EQ(canvas.minimap()->pos(), QPoint(812, 582));
  EXPECT_EQ(canvas.minimap()->size(), QSize(182, 112));
  EXPECT_EQ(canvas.minimap_toggle()->pos(), QPoint(812, 564));
  EXPECT_EQ(canvas.minimap_toggle()->text(), QString::fromUtf8("⊟"));
  EXPECT_TRUE(canvas.minimap()->isVisible());
  EXPECT_NE(std::find(r.log.begin(), r.log.end(), "resize 1000x700"), r.log.end());

  QTest::mouseClick(canvas.minimap_toggle(), Qt::LeftButton);
  EXPECT_EQ(r.log.back(), "toggle");
  canvas.set_minimap_visible(false);  // what the handler does with the state
  EXPECT_EQ(canvas.minimap_toggle()->text(), QString::fromUtf8("⊞"));
  EXPECT_FALSE(canvas.minimap()->isVisible());
  // With the map hidden the button keeps its height and moves right, to 30 pixels from the edge.
  EXPECT_EQ(canvas.minimap_toggle()->pos(), QPoint(970, 564));
  canvas.set_minimap_visible(true);
  canvas.resize(800, 600);
  // The same margins after the resize: 800 - 182 - 6 = 612 and 600 - 112 - 6 = 482.
  EXPECT_EQ(canvas.minimap()->pos(), QPoint(612, 482));

  QTest::mousePress(canvas.minimap(), Qt::LeftButton, {}, QPoint(50, 30));
  QTest::mouseMove(canvas.minimap(), QPoint(60, 35));
  // Only the last two entries count, since resizes and the toggle came before. Positions are
  // relative to the map, not the canvas, and a drag reports through the same callback as a press.
  EXPECT_EQ(std::vector<std::string>(r.log.end() - 2, r.log.end()),
            (std::vector<std::string>{"map 50,30", "map 60,35"}));
}

TEST(CanvasWidget, EventsOnTheOverviewStayThere) {
  // The map and its button have their own bindings: a release, another button or the wheel over them
  // is no canvas event.
  CanvasWidget canvas;
  Recorder r;
  canvas.set_input(&r);
  canvas.resize(800, 600);
  canvas.show();
  r.log.clear();
  MinimapWidget* map = canvas.minimap();
  QTest::mousePress(map, Qt::LeftButton, {}, QPoint(50, 30));
  QTest::mouseRelease(map, Qt::LeftButton, {}, QPoint(50, 30));
  QTest::mousePress(map, Qt::RightButton, {}, QPoint(20, 20));
  QTest::mouseRelease(map, Qt::RightButton, {}, QPoint(20, 20));
  QWheelEvent wheel(QPointF(5, 6), map->mapToGlobal(QPointF(5, 6)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // Qt passes a mouse or wheel event that a child ignores on to its parent. Going through
  // QApplication keeps that route open, so an event the map failed to accept would turn up in the
  // canvas's log.
  QApplication::sendEvent(map, &wheel);
  // A tool button ignores presses other than the left one, so this is the case where the canvas
  // would most easily receive a stray event.
  QTest::mousePress(canvas.minimap_toggle(), Qt::RightButton, {}, QPoint(3, 3));
  QTest::mouseRelease(canvas.minimap_toggle(), Qt::RightButton, {}, QPoint(3, 3));
  EXPECT_EQ(r.log, std::vector<std::string>{"map 50,30"});
}

TEST(CanvasWidget, ShowsTheFrame) {
  test::ViewFixture f;
  // At zoom 0.3 the corner (20, 20) lands on pixel (6, 6), where the card probed below begins.
  f.doc.add_node(20, 20);
  f.st.view.zoom = 0.3;
  CanvasWidget canvas;
  canvas.resize(300, 200);
  EXPECT_EQ(redraw_canvas(f.doc, f.geo, f.st, f.caches, canvas), "");
  ASSERT_NE(canvas.frame(), nullptr);
  // Grabbing renders the widget with its children although it was never shown. Both probed pixels
  // lie near the top, clear of the overview in the lower right corner.
  const QImage shot = canvas.grab().toImage();
  EXPECT_EQ(shot.pixelColor(200, 20), QColor("#111827"));  // background
  EXPECT_EQ(shot.pixelColor(15, 12), QColor("#1e3a5f"));   // inside the card (6, 6)–(72, 24)
  f.st.filter_text = "x";
  // The status text is empty without a filter; with one it gives the number of hits, here none for
  // the single node.
  EXPECT_EQ(redraw_canvas(f.doc, f.geo, f.st, f.caches, canvas), "0 Treffer");
}

// Shown in a window, the canvas replays its frames straight into the window's pixels: they equal its
// picture but under the overview map and its button, which paint themselves there.
TEST(CanvasWidget, PaintsTheWindowsPixelsAsItsPicture) {
  test::ViewFixture f;
  for (int i = 0; i < 6; ++i) f.doc.add_node(20 + 90 * i, 20 + 40 * i, "Gerät " + std::to_string(i));
  f.st.view.zoom = 0.6;
  QWidget window;
  window.resize(440, 320);
  auto* canvas = new CanvasWidget(&window);
  // The canvas is set off from the window's origin, so a replay that forgot this offset would land
  // in the wrong pixels.
  const QRect at(13, 37, 400, 260);
  canvas->setGeometry(at);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (int step = 0; step < 2; ++step) {
    if (step == 1) f.st.view.pan_x += 35;  // a second frame over the first
    redraw_canvas(f.doc, f.geo, f.st, f.caches, *canvas);
    // Paints at once instead of queueing an update, so the window's pixels hold this frame before
    // they are read.
    canvas->repaint();
    QPaintDevice* device = window.backingStore() ? window.backingStore()->paintDevice() : nullptr;
    // The cast below is valid only if the backing store paints into a QImage, so the test stops
    // here otherwise.
    ASSERT_TRUE(device && device->devType() == QInternal::Image);
    const QImage shown =
        static_cast<QImage*>(device)->copy(at).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage picture = canvas->picture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRegion own =
        QRegion(canvas->rect()) - canvas->minimap()->geometry() - canvas->minimap_toggle()->geometry();
    long differing = 0, compared = 0;
    // Both images have the same format and start at the canvas's corner, so equal coordinates can
    // be compared exactly.
    for (int y = 0; y < at.height(); ++y)
      for (int x = 0; x < at.width(); ++x)
        if (own.contains(QPoint(x, y))) ++compared, differing += shown.pixel(x, y) != picture.pixel(x, y);
    // Guards against passing with hardly anything compared: 400 × 260 less the map's 182 × 112
    // leaves 83616 pixels, from which the button takes a little more.
    EXPECT_GT(compared, 80000);
    EXPECT_EQ(differing, 0) << "step " << step;
  }
}

}  // namespace
}  // namespace kolvera
