#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/app.h"
#include "pdf/scripted_ports.h"
#include "pdf/ui/pdf_options_dialog.h"
#include "view/canvas_widget.h"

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
  EXPECT_FALSE(app.canvas()->findChild<QWidget*>("snapshot_overlay"));
  EXPECT_EQ(app.status_text(), "PNG-Export abgebrochen.");
}

TEST(ExportWiring, PdfExportCancelledInTheOptionsDialogShowsNothing) {
  ScriptedPorts ports;
  App app(App::Ports{&ports, &ports, nullptr});
  app.doc().add_node(0, 0, "Switch");
  bool seen = false;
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

}  // namespace
}  // namespace kolvera
