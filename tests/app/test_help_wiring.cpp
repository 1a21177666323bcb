/*
 * Runs the help commands and the close that skips the question on a whole App. ScriptedBoxes
 * records each message box, so an empty list proves that a command stayed silent.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/app.h"
#include "common/texts.h"
#include "help/ui/about_dialog.h"
#include "help/ui/manual_window.h"
#include "support/scripted_ports.h"

namespace kolvera {
namespace {

using Boxes = kolvera::testing::ScriptedBoxes;

struct NoFiles : FileChooser {
  std::optional<std::string> open_file(const OpenFileRequest&) override { return std::nullopt; }
  std::optional<std::string> save_file(const SaveFileRequest&) override { return std::nullopt; }
};

// Closes whatever modal window the command opens, once it is up.
template <class W>
bool closes_modal(App& app, const char* op) {
  // The command blocks while its window is open, so a repeating timer polls until the active modal
  // window is a W and closes it. A modal window of another type would stay open and keep run from
  // returning.
  bool seen = false;
  QTimer t;
  QObject::connect(&t, &QTimer::timeout, [&] {
    if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
      seen = true;
      w->close();
    }
  });
  t.start(20);
  app.run(op);
  return seen;
}

TEST(HelpCommands, ManualAndAboutOpenModallyAndReturnWhenClosed) {
  Boxes boxes;
  NoFiles files;
  App app(App::Ports{&files, &boxes, nullptr});
  app.show();
  EXPECT_TRUE(closes_modal<ManualWindow>(app, "show_manual"));
  EXPECT_TRUE(closes_modal<AboutDialog>(app, "show_about"));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST(HelpCommands, WithoutAnUpdateServerOnlyTheManualCheckSpeaks) {
  // A value left in the environment would name a server and change what both checks do.
  qunsetenv("KOLVERA_UPDATE_URL");
  Boxes boxes;
  NoFiles files;
  App app(App::Ports{&files, &boxes, nullptr});
  app.run("check_update_silent");
  EXPECT_TRUE(boxes.shown.empty());
  app.run("check_update_manual");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.titles()[0], "info|" + T("upd_off_title"));
}

TEST(HelpCommands, CloseWithoutAskingSkipsTheGuard) {
  Boxes boxes;
  NoFiles files;
  App app(App::Ports{&files, &boxes, nullptr});
  app.show();
  // With unsaved changes an ordinary close would ask, so the empty box list shows that the
  // question was skipped.
  app.session().mark_modified();
  app.close_without_asking();
  QApplication::processEvents();
  EXPECT_FALSE(app.isVisible());
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace kolvera
