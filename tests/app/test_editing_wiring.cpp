/*
 * Clicks toolbar buttons, presses keys and runs named commands on a whole App, then reads back the
 * button texts, style sheets, status line and editing state they leave. PlainConfig comes first in
 * each test so that no saved setting reaches the App built after it. Where a command would wait
 * for a user, OneFile supplies the path and ScriptedBoxes the answers.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/app.h"
#include "app/search_bar.h"
#include "app/toolbar.h"
#include "common/files.h"
#include "common/paths.h"
#include "editing/view_commands.h"
#include "support/scripted_ports.h"
#include "view/canvas_widget.h"

using namespace kolvera;

namespace {

// Locals are destroyed in reverse order, so with this declared before the App the second removal
// also catches a file the App writes while it lives.
struct PlainConfig {
  PlainConfig() { QFile::remove(path()); }
  ~PlainConfig() { QFile::remove(path()); }
  static QString path() { return QString::fromStdString(settings_dir() + "/kolvera_config.json"); }
};

struct OneFile : FileChooser {
  std::string answer;
  std::optional<std::string> open_file(const OpenFileRequest&) override { return answer; }
  std::optional<std::string> save_file(const SaveFileRequest&) override { return std::nullopt; }
};

std::string text(QPushButton* b) {
  return b->text().toStdString();
}
// The active look is recognised by its colour alone, so the rest of the style sheet may change
// freely.
bool active(QPushButton* b) {
  return b->styleSheet().contains("#065f46");
}

}  // namespace

TEST(EditingWiring, ToolbarSwitchesShowTheirModes) {
  PlainConfig pc;
  App app;
  ToolbarRow* t = app.toolbar();
  t->tb_btn()->click();
  EXPECT_TRUE(app.state().textbox_mode);
  EXPECT_EQ(text(t->tb_btn()), "+ Notiz (aktiv)");
  EXPECT_TRUE(active(t->tb_btn()));
  t->connect_btn()->click();
  EXPECT_FALSE(app.state().textbox_mode);
  EXPECT_TRUE(app.state().connect_mode);
  EXPECT_EQ(text(t->tb_btn()), "+ Notiz");
  EXPECT_FALSE(active(t->tb_btn()));
  EXPECT_EQ(text(t->connect_btn()), "Verbinden (aktiv)");
  EXPECT_EQ(app.status_text(), "Verbinde-Modus: erstes Gerät anklicken …");
  t->zone_btn()->click();
  EXPECT_EQ(text(t->connect_btn()), "Verbinden");
  EXPECT_EQ(text(t->zone_btn()), "⬜ Zone (aktiv)");
  EXPECT_EQ(app.status_text(), "Zonen-Modus: Rechteck aufziehen …");
  t->zone_btn()->click();
  EXPECT_EQ(text(t->zone_btn()), "⬜ Zone");
  EXPECT_EQ(app.status_text(), "Zonen-Modus beendet.");

  QPushButton* curve = app.search_bar()->curve_btn();
  curve->click();
  curve->click();
  EXPECT_EQ(text(curve), "〜 Kurven: AUS");
  EXPECT_TRUE(curve->styleSheet().contains("#6b7280"));
}

TEST(EditingWiring, EscapeEndsThePicturePlacementAndTheConnectPick) {
  PlainConfig pc;
  App app;
  app.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
  app.toolbar()->connect_btn()->click();
  // Set by hand so that a picked source and a waiting picture exist at the same time. One Escape
  // has to clear both, yet connect mode itself stays on.
  app.state().connect_src = 1;
  app.state().image_mode = true;
  app.state().pending_cimg_data = PendingImage{"x", Num(200), Num(150), ""};
  app.toolbar()->set_image_pending(true);
  QTest::keyClick(&app, Qt::Key_Escape);
  EXPECT_FALSE(app.state().image_mode);
  EXPECT_FALSE(app.state().connect_src);
  EXPECT_TRUE(app.state().connect_mode);
  EXPECT_FALSE(active(app.toolbar()->img_btn()));
  EXPECT_EQ(app.status_text(), "");
}

TEST(EditingWiring, UndoButtonsAndAFileOpenInBetween) {
  PlainConfig pc;
  QTemporaryDir tmp;
  const std::string other = tmp.filePath("other.kvx").toStdString();
  // This device has id 1 too, like the one locked below, so a lock set that survived the opening
  // would lock a device of the other project.
  ASSERT_TRUE(write_file_atomic(other, R"({"nodes": [{"id": 1, "x": 0, "y": 0, "name": "Fremd"}]})").ok());
  kolvera::testing::ScriptedBoxes boxes;
  boxes.yes_no_default = true;
  boxes.yes_no_cancel_default = Answer::no;
  OneFile files;
  files.answer = other;
  App app(App::Ports{&files, &boxes, nullptr});

  app.editor().push_undo();
  app.doc().add_node(Num(0), Num(0), "A");
  app.state().locked_nodes = {1};
  app.toolbar()->button("undo")->click();
  EXPECT_TRUE(app.doc().nodes.empty());
  EXPECT_EQ(app.status_text(), "Rückgängig gemacht.");
  EXPECT_TRUE(app.session().modified());
  app.toolbar()->button("redo")->click();
  EXPECT_EQ(app.doc().nodes.size(), 1u);
  EXPECT_EQ(app.status_text(), "Wiederholt.");
  EXPECT_EQ(app.state().locked_nodes, std::set<std::int64_t>{1});

  // This step belongs to the first project. Opening must discard it, otherwise undo would put the
  // old document in place of the newly opened one.
  app.editor().push_undo();
  app.run("open");
  ASSERT_EQ(app.doc().nodes.at_index(0).name, "Fremd");
  EXPECT_TRUE(app.state().locked_nodes.empty());
  app.run("undo");
  EXPECT_EQ(app.status_text(), "Nichts zum Rückgängig machen.");
  EXPECT_EQ(app.doc().nodes.at_index(0).name, "Fremd");
}

TEST(EditingWiring, ZoomButtonsAndResetShowTheirPercentage) {
  PlainConfig pc;
  App app;
  app.resize(1400, 900);
  app.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
  auto pct = [&] { return app.toolbar()->zoom_pct_label()->text().toStdString(); };
  app.run("zoom_in");
  EXPECT_EQ(pct(), "120%");
  // 1.2 × 0.83 is 0.996, which is cut to 99 and not rounded to 100. One step in and one step out
  // therefore do not return to the starting zoom.
  app.run("zoom_out");
  EXPECT_EQ(pct(), "99%");  // 1.2 × 0.83
  // Without devices and notes the reset stays at the standard view.
  app.run("zoom_reset");
  EXPECT_EQ(app.state().view, ViewState{});
  EXPECT_EQ(pct(), "100%");
  // With a device it ends at the fitted view.
  app.doc().add_node(Num(100), Num(100), "A");
  app.run("zoom_in");
  app.run("zoom_reset");
  const CanvasSize c = app.canvas()->canvas_size();
  // The expected view is computed from the size the canvas really has, so the check does not
  // depend on how the layout divides the window.
  EXPECT_EQ(app.state().view, *fit_view(app.doc(), app.geometry(), c.w, c.h));
  EXPECT_EQ(pct(), zoom_percent_text(app.state().view.zoom));
}
