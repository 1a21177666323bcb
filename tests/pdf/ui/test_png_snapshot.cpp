#include <gtest/gtest.h>

#include <QImageReader>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include "pdf/pdf_readers.h"
#include "pdf/ui/png_snapshot.h"
#include "support/scripted_ports.h"

namespace kolvera::pdf {
namespace {

using namespace kolvera::testing;

// A canvas that paints a red left half and a blue right half and counts the presses it sees.
class FakeCanvas : public QWidget {
 public:
  int presses = 0;
  bool highlight = true;  // drawn while something is selected

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(0, 0, width() / 2, height(), Qt::red);
    p.fillRect(width() / 2, 0, width() - width() / 2, height(), Qt::blue);
    if (highlight) p.fillRect(0, 0, 30, 30, Qt::yellow);
  }
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class Snapshot : public ::testing::Test {
 protected:
  Snapshot() {
    canvas = new FakeCanvas;
    window.setCentralWidget(canvas);
    window.resize(400, 300);
    window.show();
    SnapshotHooks hooks;
    hooks.has_content = [this] { return has_content; };
    hooks.clear_selection = [this] {
      canvas->highlight = false;
      ++cleared;
    };
    hooks.redraw = [this] {
      ++redraws;
      canvas->update();
    };
    hooks.project_dir = [this] { return Result<std::string>(files.path("")); };
    hooks.suggested_name = [] { return std::string("Kunde.png"); };
    snap = std::make_unique<PngSnapshot>(canvas, std::move(hooks), SnapshotPorts{ports, ports, ports});
  }
  void drag(QPoint from, QPoint to) {
    QWidget* o = snap->overlay();
    ASSERT_TRUE(o);
    QTest::mousePress(o, Qt::LeftButton, {}, from);
    QTest::mouseMove(o, to);
    QTest::mouseRelease(o, Qt::LeftButton, {}, to);
  }
  void wait_for_capture() {
    QTest::qWait(PngSnapshot::CAPTURE_DELAY_MS + 20);
    for (int i = 0; i < 50 && snap->capture_pending(); ++i) QTest::qWait(10);
  }

  QMainWindow window;
  FakeCanvas* canvas;
  PdfFiles files;
  ScriptedPorts ports;
  bool has_content = true;
  int cleared = 0, redraws = 0;
  std::unique_ptr<PngSnapshot> snap;
};

TEST_F(Snapshot, SavesTheDraggedAreaAsPngWithoutHighlightOrDimming) {
  snap->start();
  EXPECT_EQ(ports.statuses.back(), "PNG-Export: Bereich aufziehen, dann loslassen …");
  ports.save_answers.push_back(files.path("bild.jpg"));  // the file is PNG whatever its name says
  drag({150, 120}, {10, 20});                            // bottom-right to top-left
  EXPECT_FALSE(snap->overlay());
  wait_for_capture();
  ASSERT_TRUE(ports.errors.empty()) << ports.errors[0];
  const SaveFileRequest& req = ports.saves.at(0);
  EXPECT_EQ(req.title, "PNG speichern");
  EXPECT_EQ(req.proposed_name, "Kunde.png");
  EXPECT_EQ(req.default_extension, ".png");
  EXPECT_EQ(req.filters.size(), 2u);
  QImageReader reader(QString::fromStdString(files.path("bild.jpg")));
  EXPECT_EQ(reader.format(), "png");
  const QImage img = reader.read();
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size() / img.devicePixelRatio(), QSize(140, 100));
  EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::red));  // neither the yellow highlight nor the dimming
  EXPECT_EQ(cleared, 1);
  EXPECT_GE(redraws, 2);  // before the capture and after it
  EXPECT_EQ(ports.statuses.back(), "PNG exportiert: bild.jpg");
  EXPECT_EQ(ports.infos.back(), "PNG Export|Gespeichert:\n" + files.path("bild.jpg"));
  EXPECT_EQ(canvas->presses, 0);
}

TEST_F(Snapshot, CancelsWithoutTouchingTheCanvas) {
  has_content = false;
  snap->start();
  EXPECT_EQ(ports.warnings, (std::vector<std::string>{"Keine Elemente zum Exportieren."}));
  EXPECT_FALSE(snap->overlay());

  has_content = true;
  snap->start();
  QTest::mouseRelease(snap->overlay(), Qt::LeftButton, {}, {50, 50});  // no press yet: nothing
  EXPECT_TRUE(snap->selecting());
  QTest::mousePress(snap->overlay(), Qt::RightButton, {}, {50, 50});
  EXPECT_FALSE(snap->selecting());
  EXPECT_FALSE(snap->overlay());
  EXPECT_EQ(ports.statuses.back(), "PNG-Export abgebrochen.");
  EXPECT_EQ(canvas->presses, 0);  // the canvas saw no press, so no pan starts
  QTest::mousePress(canvas, Qt::RightButton, {}, {50, 50});
  EXPECT_EQ(canvas->presses, 1);  // and gets its presses back

  snap->start();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(canvas, &esc);
  EXPECT_FALSE(snap->selecting());
  EXPECT_EQ(ports.statuses.back(), "PNG-Export abgebrochen.");

  snap->start();
  drag({10, 10}, {19, 80});  // 9 wide
  EXPECT_EQ(ports.statuses.back(), "Bereich zu klein – Export abgebrochen.");
  EXPECT_TRUE(ports.saves.empty());

  snap->start();
  drag({10, 10}, {60, 60});  // save dialog cancelled
  EXPECT_EQ(ports.statuses.back(), "PNG-Export abgebrochen.");
  EXPECT_FALSE(snap->overlay());
  EXPECT_EQ(cleared, 0);
  EXPECT_TRUE(ports.errors.empty());
}

// Presses and releases that reach the overlay the way the user's do: through the window, which follows a
// right press with a context-menu event to the same widget. Each ends the overlay from inside its own
// handler, so the overlay must outlive the event that ends it.
TEST_F(Snapshot, EndsFromInsideTheOverlaysOwnEvents) {
  QWindow* win = window.windowHandle();
  ASSERT_TRUE(win);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const auto at = [&](QPoint p) { return canvas->mapTo(&window, p); };

  snap->start();
  QTest::mousePress(win, Qt::RightButton, {}, at({50, 50}));
  QTest::mouseRelease(win, Qt::RightButton, {}, at({50, 50}));
  EXPECT_FALSE(snap->selecting());
  EXPECT_FALSE(snap->overlay());
  EXPECT_EQ(ports.statuses.back(), "PNG-Export abgebrochen.");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(canvas->presses, 0);
  EXPECT_FALSE(canvas->findChild<QWidget*>("snapshot_overlay"));

  snap->start();
  QTest::mousePress(win, Qt::LeftButton, {}, at({10, 10}));
  QTest::mouseRelease(win, Qt::LeftButton, {}, at({15, 15}));  // too small
  EXPECT_EQ(ports.statuses.back(), "Bereich zu klein – Export abgebrochen.");
  EXPECT_FALSE(snap->overlay());

  snap->start();
  ports.save_answers.push_back(files.path("fenster.png"));
  QTest::mousePress(win, Qt::LeftButton, {}, at({10, 10}));
  QTest::mouseMove(win, at({90, 70}));
  QTest::mouseRelease(win, Qt::LeftButton, {}, at({90, 70}));
  EXPECT_FALSE(snap->overlay());
  wait_for_capture();
  ASSERT_TRUE(ports.errors.empty()) << ports.errors[0];
  EXPECT_EQ(ports.statuses.back(), "PNG exportiert: fenster.png");
  EXPECT_EQ(canvas->presses, 0);
}

// A canvas grabbed at twice its size, as on a scaled display; an empty picture when there is no screen.
class GrabbedAs : public Snapshot {
 protected:
  void use_grab(std::function<QImage()> grab) {
    SnapshotHooks hooks;
    hooks.has_content = [] { return true; };
    hooks.clear_selection = [] {};
    hooks.redraw = [] {};
    hooks.project_dir = [this] { return Result<std::string>(files.path("")); };
    hooks.suggested_name = [] { return std::string("x.png"); };
    hooks.grab = std::move(grab);
    snap = std::make_unique<PngSnapshot>(canvas, std::move(hooks), SnapshotPorts{ports, ports, ports});
  }
};

TEST_F(GrabbedAs, ScaledDisplayGivesDevicePixels) {
  use_grab([] {
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(Qt::green);
    img.setDevicePixelRatio(2.0);
    return img;
  });
  snap->start();
  ports.save_answers.push_back(files.path("hidpi"));
  drag({10, 10}, {60, 40});
  wait_for_capture();
  const QImage img(QString::fromStdString(files.path("hidpi.png")));
  EXPECT_EQ(img.size(), QSize(100, 60));
}

TEST_F(GrabbedAs, AFailedCaptureGivesAnErrorBox) {
  use_grab([] { return QImage(); });
  snap->start();
  ports.save_answers.push_back(files.path("x.png"));
  drag({10, 10}, {100, 100});
  wait_for_capture();
  ASSERT_EQ(ports.errors.size(), 1u);
  EXPECT_EQ(ports.errors[0].rfind("PNG Export fehlgeschlagen:\n", 0), 0u);
  EXPECT_TRUE(ports.infos.empty());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(files.path("x.png"))));
}

}  // namespace
}  // namespace kolvera::pdf
