// The windows as a user reaches them from the main window: each command must open its own window in the
// configured language, and the device editor must take an icon from the icon library into the device.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/app.h"
#include "common/paths.h"
#include "common/texts.h"
#include "library/ui/icon_library_window.h"

using namespace kolvera;

namespace {

// Puts the language into the settings file for as long as the object lives. The destructor removes
// the file and sets German again, so that later tests start without this setting.
struct ConfiguredLanguage {
  explicit ConfiguredLanguage(const char* lang) {
    QDir().mkpath(QString::fromStdString(settings_dir()));
    QFile f(QString::fromStdString(settings_dir() + "/kolvera_config.json"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("{\"language\": \"") + lang + "\"}");
  }
  ~ConfiguredLanguage() {
    QFile::remove(QString::fromStdString(settings_dir() + "/kolvera_config.json"));
    set_language("de");
  }
};

// The window a command opened: the modal one, or else any other visible top-level window.
QWidget* opened_window(const QWidget* main) {
  // A modal window comes first, because it is the one that takes input while others may be visible
  // behind it.
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t != main && t->isVisible() && t->isWindow()) return t;
  return nullptr;
}

// Runs `op` and hands the window it opened to `then` (with nullptr when none came up), then closes it.
void with_window(App& app, const char* op, const std::function<void(QWidget*)>& then) {
  bool seen = false;
  // The timer must be set before the command runs. A modal window keeps app.run in its own event
  // loop until it closes, and the timer fires inside that loop to inspect and close it. For other
  // windows app.run returns, and the loop below waits for the timer. The function may not return
  // earlier, as the callback refers to its local variables.
  QTimer::singleShot(300, [&] {
    QWidget* w = opened_window(&app);
    seen = true;
    then(w);
    if (w) w->close();
  });
  app.run(op);
  while (!seen) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // Closes whatever is still open, or the next command could be credited with this one's window.
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t != &app && t->isVisible()) t->close();
}

}  // namespace

TEST(WindowFlows, EachWindowCommandOpensItsWindowInTheConfiguredLanguage) {
  struct Case {
    const char* op;
    const char* title_key;
  } cases[] = {
      {"manage_kategorien", "dlg_kat_title"},
      {"manage_vorlagen", "dlg_vorlagen_title"},
      {"add_from_template", "dlg_vorlagen_pick_title"},
      {"show_changelog", "dlg_changelog_title"},
      {"show_kabelplan", "dlg_kabelplan_title"},
      {"show_stats", "dlg_stats_title"},
      {"show_manual", "dlg_manual_title"},
      {"show_about", "dlg_about_title"},
      {"edit_project", "dlg_project_title"},
      {"show_autosave_settings", "autosave_title"},
  };
  for (const char* lang : {"de", "en"}) {
    // Must come before the App, so that the settings file is there when the App is built and is
    // removed only after the App is gone.
    ConfiguredLanguage guard(lang);
    App app;
    app.show();
    const std::int64_t a = app.doc().add_node(Num(0), Num(0), "A").id;
    const std::int64_t b = app.doc().add_node(Num(300), Num(0), "B").id;
    app.doc().add_connection(a, b);
    for (const Case& c : cases) {
      // Stays as it is when no window came up, so the failure message says so.
      std::string title = "(no window)";
      with_window(app, c.op, [&](QWidget* w) {
        if (w) title = w->windowTitle().toStdString();
      });
      EXPECT_EQ(title, T(c.title_key)) << lang << " " << c.op;
      // Opening a window and closing it again must not add or remove devices, also for the
      // template picker.
      EXPECT_EQ(app.doc().nodes.size(), 2u) << c.op;
    }
  }
}

TEST(WindowFlows, DeviceEditorTakesAnIconFromTheLibraryAndUndoDropsTheDevice) {
  App app;
  app.show();
  bool library_opened = false;
  std::string label;
  with_window(app, "add_node", [&](QWidget* w) {
    // Leaves only this callback when it fails; the checks after with_window still run.
    ASSERT_NE(w, nullptr);
    auto* name = w->findChild<QLineEdit*>("nd_name");
    name->clear();
    QTest::keyClicks(name, "Cam");
    // Same order as in with_window: the timer is set before the click, because the modal library
    // holds the click until it is closed. The label is therefore read after the icon was applied.
    QTimer::singleShot(300, [&] {
      auto* lib = qobject_cast<IconLibraryWindow*>(QApplication::activeModalWidget());
      library_opened = lib != nullptr;
      if (!lib) return;
      lib->select(2);
      lib->apply();
    });
    w->findChild<QPushButton*>("icon_library")->click();
    label = w->findChild<QLabel*>("icon_label")->text().toStdString();
    w->findChild<QPushButton*>("save")->click();
  });
  EXPECT_TRUE(library_opened);
  EXPECT_NE(label.find("Icon geladen"), std::string::npos) << label;
  ASSERT_EQ(app.doc().nodes.size(), 1u);
  EXPECT_EQ(app.doc().nodes.begin()->name, "Cam");
  // A copy, since undo removes the device. Redo must bring back the same icon, not just the
  // device.
  const std::string icon = app.doc().nodes.begin()->icon_b64;
  EXPECT_FALSE(icon.empty());
  app.run("undo");
  EXPECT_TRUE(app.doc().nodes.empty());
  app.run("redo");
  ASSERT_EQ(app.doc().nodes.size(), 1u);
  EXPECT_EQ(app.doc().nodes.begin()->icon_b64, icon);
}
