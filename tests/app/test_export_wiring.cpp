/*
 * Runs the PNG, PDF and Excel exports through a whole App, with ScriptedPorts acting as both file
 * chooser and message boxes and recording what was asked. The PNG tests compare the pixels in the
 * window's backing store with a frame rendered from scratch, so remains of the selection overlay
 * show up as differing pixels. The PDF tests queue a timer before the command, because the command
 * blocks in a modal dialog whose event loop then fires that timer. The written files are read back
 * and checked by their bytes.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QBackingStore>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/app.h"
#include "common/files.h"
#include "pdf/ui/pdf_options_dialog.h"
#include "pdf/ui/print_preview.h"
#include "support/scripted_ports.h"
#include "view/canvas_widget.h"
#include "view/frame.h"
#include "view/minimap_widget.h"
#include "view/replay.h"

namespace kolvera {
namespace {

using kolvera::testing::ScriptedPorts;

TEST(ExportWiring, PngSnapshotStartsOnTheCanvasAndEscapeCancelsIt) {
  ScriptedPorts ports;
  App app(App::Ports{&ports, &ports, nullptr});
  app.show();
  app.run("export_png");
  EXPECT_EQ(ports.warnings, (std::vector<std::string>{"Keine Elemente zum Exportieren."}));

  app.doc().add_node(0, 0, "Switch");
  app.doc().touch();
  app.redraw();
  app.run("export_png");
  QWidget* overlay = app.canvas()->findChild<QWidget*>("snapshot_overlay");
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(app.status_text(), "PNG-Export: Bereich aufziehen, dann loslassen …");
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(app.canvas(), &esc);
  // The overlay is hidden at once but deleted later, so the pointer can still be read here and
  // must not be used after the next line.
  EXPECT_FALSE(overlay->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // it goes once the event is over
  EXPECT_FALSE(app.canvas()->findChild<QWidget*>("snapshot_overlay"));
  EXPECT_EQ(app.status_text(), "PNG-Export abgebrochen.");
}

// Paints what Qt has marked for painting, as the window does when it is next drawn, after the events
// waiting (the overlay's deletion among them).
void settle(QWidget& window) {
  QCoreApplication::processEvents();
  // processEvents does not deliver deferred deletions posted at this loop level, so they are sent
  // explicitly. This comes before the update request because a deleted child leaves an area of its
  // parent to be repainted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(&window, &request);
}

// Pixels of the window's canvas (outside the overview map and its button) that differ from the
// canvas's frame built and painted from scratch.
long stale_canvas_pixels(App& app) {
  CanvasWidget& canvas = *app.canvas();
  Geometry geo(app.doc());
  // New caches and a new geometry keep anything the window has cached out of the expected picture.
  ViewCaches caches;
  const Frame scratch = build_frame(app.doc(), geo, app.state(), caches, canvas.canvas_size());
  QImage expected(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  replay(scratch.canvas, expected, QRectF(canvas.rect()));
  // Reads what was last painted. Grabbing the widget would repaint it and so hide leftovers. The
  // cast needs a raster backing store, and the copy needs one image pixel per widget pixel.
  const QImage pixels = static_cast<QImage*>(app.backingStore()->paintDevice())
                            ->copy(QRect(canvas.mapTo(&app, QPoint(0, 0)), canvas.size()))
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QRegion own =
      QRegion(canvas.rect()) - canvas.minimap()->geometry() - canvas.minimap_toggle()->geometry();
  long differing = 0;
  // The rectangles of a region do not overlap, so no pixel is counted twice. QRect's right and
  // bottom lie inside the rectangle, hence the <= in both loops.
  for (const QRect& r : own)
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) differing += pixels.pixel(x, y) != expected.pixel(x, y);
  return differing;
}

TEST(ExportWiring, CancellingThePngAreaChoiceLeavesNothingOfItOnTheCanvas) {
  struct Way {
    const char* name;
    std::function<void(QWidget& overlay)> cancel;
    std::string status;
    std::size_t file_dialogs;
  };
  const Way ways[] = {
      {"Escape", [](QWidget& overlay) { QTest::keyClick(overlay.parentWidget(), Qt::Key_Escape); },
       "PNG-Export abgebrochen.", 0},
      {"right press",
       [](QWidget& overlay) { QTest::mousePress(&overlay, Qt::RightButton, {}, QPoint(60, 60)); },
       "PNG-Export abgebrochen.", 0},
      {"click without a drag",
       [](QWidget& overlay) { QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(60, 60)); },
       "Bereich zu klein – Export abgebrochen.", 0},
      {"Cancel in the file dialog",
       [](QWidget& overlay) {
         // The drag from (40, 40) to (320, 220) spans 280 by 180 pixels, enough to get past the
         // size check that stops a plain click. The save dialog then opens, and with no answer
         // queued it counts as cancelled.
         QTest::mousePress(&overlay, Qt::LeftButton, {}, QPoint(40, 40));
         QTest::mouseMove(&overlay, QPoint(300, 200));
         QTest::mouseRelease(&overlay, Qt::LeftButton, {}, QPoint(320, 220));
       },
       "PNG-Export abgebrochen.", 1},
  };
  for (const Way& way : ways) {
    ScriptedPorts ports;
    App app(App::Ports{&ports, &ports, nullptr});
    app.resize(1000, 700);
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    for (int i = 0; i < 6; ++i)
      app.doc().add_node(Num(i * 220), Num((i % 2) * 160), "Switch " + std::to_string(i));
    app.doc().touch();
    app.redraw();
    settle(app);
    // The comparison has to start at zero, or differences found after the cancel could not be
    // blamed on the overlay.
    ASSERT_EQ(stale_canvas_pixels(app), 0) << way.name;

    app.run("export_png");
    settle(app);
    QWidget* overlay = app.canvas()->findChild<QWidget*>("snapshot_overlay");
    ASSERT_TRUE(overlay) << way.name;
    // Shows that the pixel count does notice the overlay, without which the zero expected after
    // the cancel would prove nothing.
    EXPECT_GT(stale_canvas_pixels(app), 10000) << way.name << ": the overlay dims the canvas";
    way.cancel(*overlay);
    settle(app);
    EXPECT_FALSE(app.canvas()->findChild<QWidget*>("snapshot_overlay")) << way.name;
    EXPECT_EQ(app.status_text(), way.status) << way.name;
    EXPECT_EQ(ports.saves.size(), way.file_dialogs) << way.name;
    EXPECT_EQ(stale_canvas_pixels(app), 0) << way.name;

    // Another project: none of the hint is left where the new one draws nothing different.
    app.doc().nodes.at_index(0).name = "Router";
    app.doc().touch_node(app.doc().nodes.at_index(0).id);
    // Shifting the view makes the next frame differ from the last one, while remains in places
    // that both frames draw alike would still be counted.
    app.state().view.pan_x += 40;
    app.redraw();
    settle(app);
    EXPECT_EQ(stale_canvas_pixels(app), 0) << way.name << ", after the next frame";
  }
}

TEST(ExportWiring, PdfExportCancelledInTheOptionsDialogShowsNothing) {
  ScriptedPorts ports;
  App app(App::Ports{&ports, &ports, nullptr});
  app.doc().add_node(0, 0, "Switch");
  bool seen = false;
  // Queued before the command because run returns only after the dialog has closed. The flag shows
  // that the dialog really appeared, since the checks after it would also pass if nothing had
  // opened.
  QTimer::singleShot(0, [&seen] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dlg = dynamic_cast<pdf::PdfOptionsDialog*>(w)) {
        seen = true;
        EXPECT_TRUE(dlg->dark_button()->isChecked());  // the canvas starts dark
        dlg->cancel_button()->click();
      }
  });
  app.run("export_pdf");
  EXPECT_TRUE(seen);
  EXPECT_TRUE(ports.saves.empty());
  EXPECT_TRUE(ports.errors.empty() && ports.infos.empty());
}

// Answers the options dialog and then the print preview that follows it, as a user would click them.
void answer_pdf_dialogs(bool tiled, bool legend, bool* preview_seen) {
  // Both lambdas run after this function has returned, so they copy the arguments. The flag behind
  // preview_seen belongs to the caller and must live until the export command is done.
  QTimer::singleShot(0, [=] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dlg = dynamic_cast<pdf::PdfOptionsDialog*>(w); dlg && dlg->isVisible()) {
        dlg->a4_button()->click();
        dlg->multipage_box()->setChecked(tiled);
        // The second timer is queued before the export click, so it is already waiting when the
        // preview opens its own event loop.
        QTimer::singleShot(0, [=] {
          for (QWidget* w2 : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<pdf::PrintPreviewDialog*>(w2); p && p->isVisible()) {
              *preview_seen = true;
              p->legend_box()->setChecked(legend);
              p->export_button()->click();
            }
        });
        dlg->export_button()->click();
      }
  });
}

TEST(ExportWiring, PdfExportThroughTheWindowWritesTheChosenDocument) {
  struct Case {
    bool tiled, legend;
    int pages;  // two A4 tiles side by side, then the legend page when chosen
    std::string status;
  };
  const Case cases[] = {
      {false, true, 2, "PDF (A4): "},  // the diagram page and the device and cable list
      {true, false, 2, "PDF mehrseitig (A4): "},
      {true, true, 3, "PDF mehrseitig (A4): "},
  };
  QTemporaryDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tiled ? (c.legend ? "tiled with legend" : "tiled") : "single page");
    ScriptedPorts ports;
    App app(App::Ports{&ports, &ports, nullptr});
    app.doc().project.kunde = "Müller";
    const std::int64_t a = app.doc().add_node(0, 0, "Switch").id;
    const std::int64_t b = app.doc().add_node(700, 0, "Kamera").id;
    app.doc().add_connection(a, b);
    // Both tiled cases write to the same path, so the second replaces the file of the first. Each
    // file is read before the next case runs.
    const std::string path = tmp.filePath(c.tiled ? "tiled.pdf" : "single.pdf").toStdString();
    ports.save_answers = {path};
    bool preview_seen = false;
    answer_pdf_dialogs(c.tiled, c.legend, &preview_seen);
    app.run("export_pdf");
    EXPECT_TRUE(preview_seen);
    ASSERT_EQ(ports.saves.size(), 1u);
    EXPECT_EQ(ports.saves[0].proposed_name, "Müller.pdf");
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(ports.errors.empty()) << ports.errors.front();
    EXPECT_EQ(app.status_text(), c.status + path);
    const auto bytes = read_file(path);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(bytes->rfind("%PDF-", 0), 0u);
    std::size_t pages = 0;
    // "/Type /Page" is also the beginning of the page tree's "/Type /Pages", which the comparison
    // of 12 characters leaves out. With two pages and one tree node the search hits three times
    // and counts two.
    for (std::size_t at = 0; (at = bytes->find("/Type /Page", at)) != std::string::npos; ++at)
      if (bytes->compare(at, 12, "/Type /Pages") != 0) ++pages;
    EXPECT_EQ(pages, static_cast<std::size_t>(c.pages));
  }
}

TEST(ExportWiring, ExcelExportThroughTheWindowWritesTheWorkbook) {
  QTemporaryDir tmp;
  ScriptedPorts ports;
  App app(App::Ports{&ports, &ports, nullptr});
  app.doc().add_node(0, 0, "Switch");
  const std::string path = tmp.filePath("liste.xlsx").toStdString();
  ports.save_answers = {path};
  app.run("export_xlsx");
  ASSERT_EQ(ports.saves.size(), 1u);
  EXPECT_EQ(ports.saves[0].title, "Excel exportieren");
  EXPECT_EQ(ports.saves[0].proposed_name, "Kolvera_export.xlsx");
  EXPECT_TRUE(ports.errors.empty()) << ports.errors.front();
  const auto bytes = read_file(path);
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(bytes->rfind("PK", 0), 0u);  // a zip container
  // Adding a device directly to the document does not mark the session as modified, and the export
  // must not do so either.
  EXPECT_FALSE(app.session().modified());
}

}  // namespace
}  // namespace kolvera
