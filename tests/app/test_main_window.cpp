/*
 * Tests the main window from outside: its size, menus, keys, error boxes, closing, configuration
 * file, autosave, language switch and overview map. Guards that write or remove the configuration
 * file stand before the App, which reads it while being built, and clean up after it is gone.
 * Scripted ports answer questions and file dialogs, and a queued timer operates the autosave
 * dialog while its command blocks. The last two tests send mouse events to the canvas to drag a
 * device, then compare the overview map's pixels and count the document chunks copied.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

#include "app/app.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/texts.h"
#include "common/theme.h"
#include "support/scripted_ports.h"
#include "support/spin_arrows.h"
#include "view/canvas_widget.h"
#include "view/minimap_widget.h"
#include "widgets/window_geometry.h"

using namespace kolvera;

// The expected values are width, height, x and y. They fit 96 % of the screen width and 92 % of
// its height, cut to whole pixels, at least 1280 by 640, centred but not left of or above the
// screen. For 1920 by 1080 that is 1843 and 993, with x = 77 / 2 = 38 and y = 87 / 2 = 43.
TEST(WindowGeometry, MainWindowFollowsScreen) {
  struct Case {
    int sw, sh;
    WindowGeometry want;
  } cases[] = {
      {1920, 1080, {1843, 993, 38, 43}},
      {1366, 768, {1311, 706, 27, 31}},
      {1280, 720, {1280, 662, 0, 29}},
      {1024, 600, {1280, 640, 0, 0}},  // narrower than 1280: reaches past the right edge
  };
  for (const auto& c : cases) EXPECT_EQ(main_window_geometry(c.sw, c.sh), c.want) << c.sw << "x" << c.sh;
}

TEST(WindowGeometry, DialogSizedWithinMinimumAndScreen) {
  // 200 by 100 is raised to the minimum of 320 by 200 and centred: (1920 - 320) / 2 = 800 and
  // (1080 - 200) / 2 = 440.
  EXPECT_EQ(auto_size_dialog_geometry(200, 100, 1920, 1080), (WindowGeometry{320, 200, 800, 440}));
  // Too large a dialog is cut to 92 % of the screen width and 90 % of its height, here 1766 by
  // 972.
  EXPECT_EQ(auto_size_dialog_geometry(2000, 1500, 1920, 1080), (WindowGeometry{1766, 972, 77, 54}));
  // The screen limit wins over the minimum.
  EXPECT_EQ(auto_size_dialog_geometry(10, 10, 300, 200, 320, 200), (WindowGeometry{276, 180, 12, 10}));
}

namespace {

// Separators become "-" so that their positions are compared along with the entries. An entry's
// text includes its shortcut after a tab.
std::vector<std::string> menu_texts(QMenu* m) {
  std::vector<std::string> out;
  for (QAction* a : m->actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  return out;
}

// The window takes its language from the configuration file, as at a real start.
struct LanguageGuard {
  // Must be built before the App. The file is closed when the constructor ends, so the App finds
  // it complete. EXPECT is used because gtest's fatal assertions cannot be used in a constructor.
  explicit LanguageGuard(const char* lang, bool dark = true) {
    QDir().mkpath(QString::fromStdString(settings_dir()));
    QFile f(QString::fromStdString(settings_dir() + "/kolvera_config.json"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("{\"language\": \"") + lang + "\", \"dark_mode\": " + (dark ? "true" : "false") + "}");
  }
  // The language is shared by the whole process, so it is set back to German for the tests that
  // follow and expect German texts.
  ~LanguageGuard() {
    QFile::remove(QString::fromStdString(settings_dir() + "/kolvera_config.json"));
    set_language("de");
  }
};

}  // namespace

TEST(MainWindow, MenusInOrderInBothLanguages) {
  struct Case {
    const char* lang;
    std::vector<std::string> bar, file, help;
  } cases[] = {
      {"de",
       {"Datei", "Bearbeiten", "Hilfe"},
       {"Neu\tCtrl+N", "Öffnen …\tCtrl+O", "Speichern\tCtrl+S", "Speichern als …", "-",
        "Als PDF exportieren …", "Als PNG exportieren …", "Als Excel exportieren …", "-", "Zuletzt geöffnet",
        "-", "Beenden"},
       {"Bedienungsanleitung …", "Sprache: Deutsch → English", "-", "Nach Updates suchen …", "-",
        "Über Kolvera …"}},
      {"en",
       {"File", "Edit", "Help"},
       {"New\tCtrl+N", "Open …\tCtrl+O", "Save\tCtrl+S", "Save as …", "-", "Export as PDF …",
        "Export as PNG …", "Export as Excel …", "-", "Recent files", "-", "Quit"},
       {"User manual …", "Language: English → Deutsch", "-", "Check for updates …", "-", "About Kolvera …"}},
  };
  for (const auto& c : cases) {
    LanguageGuard lg(c.lang);
    App app;
    std::vector<std::string> bar;
    for (QAction* a : app.menuBar()->actions()) bar.push_back(a->text().toStdString());
    EXPECT_EQ(bar, c.bar);
    auto menus = app.menuBar()->actions();
    EXPECT_EQ(menu_texts(menus[0]->menu()), c.file);
    EXPECT_EQ(menu_texts(menus[2]->menu()), c.help);
    auto edit = menu_texts(menus[1]->menu());
    // The Edit menu is checked by its length, separators included, and by its first and last
    // entries, not entry by entry.
    ASSERT_EQ(edit.size(), 23u);
    // Making one side a std::string compares the characters; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(edit.front(), c.lang == std::string("de") ? "Rückgängig\tCtrl+Z" : "Undo\tCtrl+Z");
    EXPECT_EQ(edit.back(), c.lang == std::string("de") ? "Kabelplan anzeigen …" : "Show cable plan …");
    EXPECT_EQ(app.status_text(), "Bereit");
  }
}

// With no recent files the menu still holds one entry, disabled so that it cannot be chosen.
TEST(MainWindow, RecentMenuStartsWithDisabledPlaceholder) {
  App app;
  ASSERT_NE(app.recent_menu(), nullptr);
  auto acts = app.recent_menu()->actions();
  ASSERT_EQ(acts.size(), 1);
  EXPECT_FALSE(acts[0]->isEnabled());
  EXPECT_EQ(acts[0]->text().toStdString(), "(keine)");
}

TEST(MainWindow, KeyBindingsReachTheirCommandsButNotInsideTextFields) {
  App app;
  std::map<std::string, int> calls;
  for (const char* op : {"new", "open", "save", "duplicate_selected", "undo", "redo", "copy_selected",
                         "paste", "select_all", "delete_selected", "cancel_connect"}) {
    // Counters take the place of the real commands, so a key press changes nothing else. op is
    // copied into the lambda because the loop variable moves on, while calls is shared by
    // reference.
    app.commands().add(op, [&calls, op] { ++calls[op]; });
  }
  app.show();
  app.activateWindow();
  // Qt delivers shortcuts only in the active window, so being visible is not enough.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&app));
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* op;
  } keys[] = {{Qt::Key_N, Qt::ControlModifier, "new"},
              {Qt::Key_O, Qt::ControlModifier, "open"},
              {Qt::Key_S, Qt::ControlModifier, "save"},
              {Qt::Key_D, Qt::ControlModifier, "duplicate_selected"},
              {Qt::Key_Z, Qt::ControlModifier, "undo"},
              {Qt::Key_Y, Qt::ControlModifier, "redo"},
              {Qt::Key_C, Qt::ControlModifier, "copy_selected"},
              {Qt::Key_V, Qt::ControlModifier, "paste"},
              {Qt::Key_A, Qt::ControlModifier, "select_all"},
              {Qt::Key_Delete, Qt::NoModifier, "delete_selected"},
              {Qt::Key_Escape, Qt::NoModifier, "cancel_connect"}};
  for (const auto& k : keys) {
    QTest::keyClick(&app, k.key, k.mods);
    EXPECT_EQ(calls[k.op], 1) << k.op;
  }
  // While a text field has the keyboard focus, editing keys edit the text, not the diagram.
  auto* field = new QLineEdit(app.centralWidget());
  field->setText("abc");
  field->show();
  field->setFocus();
  QApplication::processEvents();
  // These are copy, paste, select all, delete and undo, by their index in keys. Their counters
  // stand at 1 from the first round and have to stay there.
  for (const auto& k : {keys[6], keys[7], keys[8], keys[9], keys[4]}) {
    QTest::keyClick(field, k.key, k.mods);
    EXPECT_EQ(calls[k.op], 1) << k.op << " acted on the diagram while a text field had the focus";
  }
  // File keys still work there.
  QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
  // One call comes from the first round and one from inside the text field.
  EXPECT_EQ(calls["save"], 2);
}

using kolvera::testing::ScriptedBoxes;

namespace {

// Cancels each file dialog and counts them, which lets a test tell a save that was attempted and
// cancelled from one that was not attempted.
struct NoFiles : FileChooser {
  int asked = 0;
  std::optional<std::string> open_file(const OpenFileRequest&) override {
    ++asked;
    return std::nullopt;
  }
  std::optional<std::string> save_file(const SaveFileRequest&) override {
    ++asked;
    return std::nullopt;
  }
};

}  // namespace

TEST(MainWindow, ACommandThatThrowsShowsItsErrorThroughTheBoxesAndReturns) {
  ScriptedBoxes boxes;
  NoFiles files;
  App app(App::Ports{&files, &boxes, nullptr});
  // Exceptions must not travel through Qt's event handling, so run has to catch them. One derived
  // from std::exception is shown with its own message, markup left as it is; anything else, such
  // as the int below, gets a general text.
  app.commands().add("fails", [] { throw std::runtime_error("Datei <b>x</b> fehlt"); });
  app.commands().add("fails_oddly", [] { throw 7; });
  app.run("fails");
  app.run("fails_oddly");
  EXPECT_EQ(boxes.lines(), (std::vector<std::string>{"error|Fehler|Datei <b>x</b> fehlt",
                                                     "error|Fehler|Unbekannter Fehler"}));
}

// Cancel keeps the window open, no closes it without saving, and yes closes it only if the save
// succeeds. Each case must ask exactly once.
TEST(MainWindow, QuitWithUnsavedChangesAsksFirst) {
  struct Case {
    Answer answer;
    bool closes;
    int save_dialogs;
  } cases[] = {
      {Answer::cancel, false, 0},
      {Answer::no, true, 0},
      {Answer::yes, false, 1},  // Yes on a never-saved project: Save as, cancelled there → stays open
  };
  for (const auto& c : cases) {
    ScriptedBoxes boxes;
    boxes.yes_no_cancel_default = c.answer;
    NoFiles files;
    App app(App::Ports{&files, &boxes, nullptr});
    app.show();
    app.doc().add_node(Num(0), Num(0));
    // Adding a device to the document does not mark the session, so the test does it itself.
    app.session().mark_modified();
    app.run("quit");
    QApplication::processEvents();
    EXPECT_EQ(app.isVisible(), !c.closes);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.titles()[0], "yes_no_cancel|" + T("close_warn_title"));
    EXPECT_EQ(files.asked, c.save_dialogs);
  }
}

TEST(MainWindow, UnmodifiedProjectClosesWithoutAQuestion) {
  ScriptedBoxes boxes;
  NoFiles files;
  App app(App::Ports{&files, &boxes, nullptr});
  app.show();
  app.run("quit");
  QApplication::processEvents();
  EXPECT_FALSE(app.isVisible());
  EXPECT_TRUE(boxes.shown.empty());
}

// Toggling has to change both the colours in use and the stored setting, or the next start would
// come up in the old theme.
TEST(MainWindow, StartsInTheConfiguredLightTheme) {
  LanguageGuard lg("en", false);
  App app;
  EXPECT_EQ(app.theme().BG, LIGHT_THEME.BG);
  app.run("toggle_theme");
  EXPECT_EQ(app.theme().BG, DARK_THEME.BG);
  EXPECT_TRUE(app.settings().values().dark_mode);
}

namespace {

// Starts and ends with no configuration file, so the window comes up in its first-start state.
struct NoConfig {
  NoConfig() { QFile::remove(path()); }
  ~NoConfig() {
    QFile::remove(path());
    set_language("de");
  }
  static QString path() { return QString::fromStdString(settings_dir() + "/kolvera_config.json"); }
  // A failed read returns the error in angle brackets, so a comparison that fails prints the
  // reason.
  static std::string text() {
    auto r = read_file(path().toStdString());
    return r ? *r : "<" + r.error() + ">";
  }
};

struct OneFile : FileChooser {
  std::string answer;
  std::optional<std::string> open_file(const OpenFileRequest&) override { return answer; }
  std::optional<std::string> save_file(const SaveFileRequest&) override { return std::nullopt; }
};

// Pairs each entry's text with whether it can be chosen, which separates real files from the
// disabled placeholder.
std::vector<std::pair<std::string, bool>> recent_entries(const App& app) {
  std::vector<std::pair<std::string, bool>> out;
  for (QAction* a : app.recent_menu()->actions()) out.emplace_back(a->text().toStdString(), a->isEnabled());
  return out;
}

}  // namespace

TEST(MainWindow, OpenedFileGoesToTheRecentMenuAndTheConfiguration) {
  NoConfig nc;
  QTemporaryDir tmp;
  const std::string dir = tmp.path().toStdString() + "/Müller & Söhne";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
  const std::string plan = dir + "/Plan & Co.kvx";
  // The customer is only "Müller" while the folder is "Müller & Söhne", so the bracketed part of
  // the menu entry expected below can come only from the folder name.
  ASSERT_TRUE(write_file_atomic(plan, R"({"project": {"kunde": "Müller"}})").ok());

  ScriptedBoxes boxes;
  OneFile files;
  files.answer = plan;
  App app(App::Ports{&files, &boxes, nullptr});
  app.run("open");
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(app.windowTitle().toStdString(), "Kolvera – Plan & Co.kvx");
  EXPECT_EQ(app.status_text(), "Geöffnet: " + plan);
  // "&" is shown as it is, not taken as a mnemonic.
  using Entries = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(recent_entries(app), (Entries{{"1.  Plan && Co.kvx  [Müller && Söhne]", true}}));
  EXPECT_EQ(app.settings().values().recent_files, std::vector<std::string>{plan});
  // Written once the opened project is drawn.
  const std::string want = config_text(app.settings().values());
  // The file is written after the command has returned, so the event loop runs until the text
  // matches, for at most three seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return NoConfig::text() == want; }, 3000)) << NoConfig::text();
}

TEST(MainWindow, ChoosingARecentFileThatIsGoneDropsIt) {
  NoConfig nc;
  QTemporaryDir tmp;
  const std::string gone = tmp.path().toStdString() + "/weg.kvx";
  ASSERT_TRUE(write_file_atomic(gone, "{}").ok());
  const std::string config = "{\"recent_files\": [\"" + gone + "\"]}";
  QDir().mkpath(QString::fromStdString(settings_dir()));
  ASSERT_TRUE(write_file_atomic(NoConfig::path().toStdString(), config).ok());

  ScriptedBoxes boxes;
  NoFiles files;
  App app(App::Ports{&files, &boxes, nullptr});
  ASSERT_EQ(app.recent_menu()->actions().size(), 1);
  const std::string title = app.windowTitle().toStdString();
  // Removed only after the window has read its list, so the menu still offers the file when it is
  // chosen.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(gone)));
  app.recent_menu()->actions()[0]->trigger();
  QApplication::processEvents();

  EXPECT_EQ(boxes.titles(), std::vector<std::string>{"warning|Nicht gefunden"});
  using Entries = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(recent_entries(app), (Entries{{"(keine)", false}}));
  EXPECT_TRUE(app.settings().values().recent_files.empty());
  // Dropping the entry also writes the configuration, otherwise the missing file would be offered
  // again at the next start.
  EXPECT_EQ(NoConfig::text(), config_text(app.settings().values()));
  // The failed choice must leave the current project in place.
  EXPECT_EQ(app.windowTitle().toStdString(), title);
}

TEST(MainWindow, CloseWritesTheConfigurationEvenWhenNothingChanged) {
  NoConfig nc;
  NoFiles files;
  ScriptedBoxes boxes;
  App app(App::Ports{&files, &boxes, nullptr});
  app.show();
  // Shows that the file found after quitting was written by the close and was not there before.
  EXPECT_FALSE(QFile::exists(NoConfig::path()));
  app.run("quit");
  QApplication::processEvents();
  EXPECT_FALSE(app.isVisible());
  EXPECT_EQ(NoConfig::text(), config_text(app.settings().values()));
}

TEST(MainWindow, AutosaveIsArmedFromTheSettings) {
  NoConfig nc;
  App app;
  // A reference into the live settings: changes apply at once but are not written to the file. The
  // autosave timer follows them only when start_autosave runs again.
  auto& v = app.settings().values();
  v.autosave_enabled = true;
  v.autosave_interval = 1;
  app.run("start_autosave");
  EXPECT_TRUE(app.autosave_armed());
  // One minute in milliseconds.
  EXPECT_EQ(app.autosave_delay(), 60000);
  v.autosave_enabled = false;
  app.run("start_autosave");
  EXPECT_FALSE(app.autosave_armed());
}

namespace {

// Holds what was read from the dialog while it was open, since its widgets are not available once
// the command has returned.
struct AutosaveDialogSeen {
  std::string title, check, button, arrows;
  std::vector<std::string> labels;
  bool fixed_size = false, large_enough = false;
};

// Runs the autosave settings from the Edit menu, turns autosave on with an interval of 1 minute in the
// dialog, then presses OK or closes the window.
AutosaveDialogSeen run_autosave_dialog(App& app, bool press_ok) {
  AutosaveDialogSeen seen;
  // The lambda may capture by reference because the command below blocks until the dialog has
  // ended, so the locals are still alive when the timer fires.
  QTimer::singleShot(0, &app, [&] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dlg) {
      ADD_FAILURE() << "no modal dialog";
      return;
    }
    seen.title = dlg->windowTitle().toStdString();
    for (QLabel* l : dlg->findChildren<QLabel*>()) seen.labels.push_back(l->text().toStdString());
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    seen.fixed_size = dlg->minimumSize() == dlg->maximumSize();
    seen.large_enough = dlg->width() >= 320 && dlg->height() >= 160;
    auto* check = dlg->findChild<QCheckBox*>();
    auto* spin = dlg->findChild<QSpinBox*>();
    auto* ok = dlg->findChild<QPushButton*>();
    if (!check || !spin || !ok) {
      ADD_FAILURE() << "widgets missing";
      // Without closing the dialog here the command would not return and the test would hang.
      dlg->reject();
      return;
    }
    seen.check = check->text().toStdString();
    seen.button = ok->text().toStdString();
    spin->setValue(2);  // both ways open
    seen.arrows = kolvera::testing::spin_arrows(spin);
    check->setChecked(true);
    spin->setValue(1);
    if (press_ok)
      ok->click();
    else
      dlg->close();
  });
  app.run("show_autosave_settings");
  return seen;
}

}  // namespace

TEST(MainWindow, AutosaveDialogOkWritesAndArmsClosingOnlyKeepsTheValues) {
  for (bool press_ok : {false, true}) {
    SCOPED_TRACE(press_ok ? "OK" : "closed");
    NoConfig nc;
    App app;
    // Autosave has to start switched off, so that finding it on later shows the dialog did it.
    ASSERT_FALSE(app.settings().values().autosave_enabled);
    const AutosaveDialogSeen seen = run_autosave_dialog(app, press_ok);
    EXPECT_EQ(seen.title, "Auto-Save Einstellungen");
    EXPECT_EQ(seen.labels, (std::vector<std::string>{"AUTO-SAVE", "Intervall (Minuten):",
                                                     "Speichert als .kvx.autosave neben der Projektdatei."}));
    EXPECT_EQ(seen.check, "Auto-Save aktivieren");
    EXPECT_EQ(seen.button, "OK");
    EXPECT_EQ(seen.arrows, "up/down");
    EXPECT_TRUE(seen.fixed_size);
    EXPECT_TRUE(seen.large_enough);

    // The box and the field act on the settings either way.
    EXPECT_TRUE(app.settings().values().autosave_enabled);
    EXPECT_EQ(app.settings().values().autosave_interval, 1);
    if (press_ok) {
      EXPECT_EQ(NoConfig::text(), config_text(app.settings().values()));
      EXPECT_TRUE(app.autosave_armed());
      EXPECT_EQ(app.autosave_delay(), 60000);
    } else {
      // Neither written nor re-armed: no tick was pending, so none starts.
      EXPECT_FALSE(QFile::exists(NoConfig::path()));
      EXPECT_FALSE(app.autosave_armed());
    }
  }
}

namespace {

// Reports success without starting a process, so the window carries on as after a real restart.
struct CountingRestarter : Restarter {
  int calls = 0;
  bool restart_detached() override {
    ++calls;
    return true;
  }
};

}  // namespace

TEST(MainWindow, LanguageSwitchAsksAboutUnsavedChangesBeforeTheRestart) {
  for (bool modified : {true, false}) {
    SCOPED_TRACE(modified ? "modified" : "unchanged");
    NoConfig nc;
    ScriptedBoxes boxes;
    // Yes to the restart, and yes to saving, whose save as is then cancelled.
    boxes.yes_no_default = true;
    // NoFiles cancels the save dialog that this yes leads to, and a cancelled save has to stop the
    // restart.
    boxes.yes_no_cancel_default = Answer::yes;
    NoFiles files;
    CountingRestarter restarter;
    App app(App::Ports{&files, &boxes, &restarter});
    app.show();
    if (modified) app.session().mark_modified();
    app.run("toggle_language");
    QApplication::processEvents();
    if (modified) {
      // The order matters: first the question about the language, then the one about unsaved
      // changes. Stopping at the second leaves the window open and the language German.
      EXPECT_EQ(boxes.titles(), (std::vector<std::string>{"yes_no|Sprache ändern",
                                                          "yes_no_cancel|" + T("close_warn_title")}));
      EXPECT_EQ(restarter.calls, 0);
      EXPECT_TRUE(app.isVisible());
      EXPECT_EQ(language(), "de");
    } else {
      EXPECT_EQ(boxes.titles(), std::vector<std::string>{"yes_no|Sprache ändern"});
      EXPECT_EQ(restarter.calls, 1);
      EXPECT_FALSE(app.isVisible());
      // A restarted program takes its language from this file, so the new value has to be in it
      // before the window is gone.
      EXPECT_NE(NoConfig::text().find("\"language\": \"en\""), std::string::npos);
    }
  }
}

TEST(MainWindow, CurveToggleSwitchesTheCablesAndSaysSo) {
  App app;
  // Cables start as straight lines, so the first run turns curves on and the second returns to the
  // start.
  app.run("toggle_curved");
  EXPECT_TRUE(app.state().curved_routing);
  EXPECT_EQ(app.status_text(), "Verbindungen: geschwungene Kurven");
  app.run("toggle_curved");
  EXPECT_FALSE(app.state().curved_routing);
  EXPECT_EQ(app.status_text(), "Verbindungen: orthogonale Linien");
}

TEST(MainWindow, OverviewMapToggleShowsAndHidesTheMap) {
  App app;
  app.resize(1400, 800);
  app.show();
  QApplication::processEvents();
  // The button shows ⊟ while the map is visible and ⊞ while it is hidden.
  EXPECT_EQ(app.canvas()->minimap_toggle()->text(), QString::fromUtf8("⊟"));
  app.canvas()->minimap_toggle()->click();
  QApplication::processEvents();
  EXPECT_FALSE(app.state().minimap_visible);
  EXPECT_EQ(app.canvas()->minimap_toggle()->text(), QString::fromUtf8("⊞"));
  EXPECT_FALSE(app.canvas()->minimap()->isVisible());
  app.canvas()->minimap_toggle()->click();
  QApplication::processEvents();
  EXPECT_TRUE(app.canvas()->minimap()->isVisible());
}

namespace kolvera {
namespace {

void send_mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
  // A move has no button of its own and reports just those held down. Press and release name the
  // left button, and a release is sent with none held, as Qt itself reports it.
  QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
  QApplication::processEvents();
}

// Builds the overview from the document with new geometry and caches, so it shows the current
// model whatever the window has cached.
QImage fresh_overview(App& app) {
  Geometry geo(app.doc());
  ViewCaches caches;
  const CanvasSize size = app.canvas()->canvas_size();
  const MinimapFrame map = build_minimap(app.doc(), geo, app.state(), caches, size.w, size.h);
  QImage img(MM_W, MM_H, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  MinimapPainter painter;
  painter.paint(p, map);
  return img;
}

// Uses the same pixel format as fresh_overview, because images of different formats do not compare
// as equal.
QImage shown_overview(App& app) {
  return app.canvas()->minimap()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(MainWindow, OverviewMapCatchesUpWithADragWhenTheButtonIsReleased) {
  App app;
  app.resize(1400, 800);
  app.show();
  QApplication::processEvents();
  for (int i = 0; i < 6; ++i)
    app.doc().add_node(Num(i * 300), Num((i % 2) * 200), "Gerät " + std::to_string(i));
  app.doc().touch();
  app.state().view = ViewState{1.0, 40, 40};
  app.redraw();
  QApplication::processEvents();
  const QImage before = shown_overview(app);
  // Both pictures have to agree before the drag, or a later match would say nothing about catching
  // up.
  ASSERT_TRUE(before == fresh_overview(app));

  // Dragging the third device far to the right: the map may stay as it was while the button is held …
  QWidget* canvas = app.canvas();
  // The third device lies at x = 600, y = 0. With zoom 1 and a pan of 40 its corner is at (640,
  // 40) on the canvas, and the press lands 100 right of and 30 below it.
  const QPointF start(40 + 600 + 100, 40 + 30);
  send_mouse(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton);
  for (int step = 1; step <= 5; ++step)
    send_mouse(canvas, QEvent::MouseMove, start + QPointF(step * 120, step * 60), Qt::LeftButton);
  // Ids count from 1, so 3 is the device at index 2. Its x beyond 600 proves that the drag took
  // hold before the release.
  const Node& moved = *app.doc().nodes.find(3);
  ASSERT_GT(moved.x.value(), 600);
  // … and shows the model as it is once the button is released.
  send_mouse(canvas, QEvent::MouseButtonRelease, start + QPointF(600, 300), Qt::NoButton);
  const QImage after = shown_overview(app);
  // Without this check the comparison below would also pass if the drag had left the map
  // unchanged.
  EXPECT_FALSE(after == before);
  EXPECT_TRUE(after == fresh_overview(app));
}

}  // namespace
}  // namespace kolvera

namespace kolvera {
namespace {

// The undo step taken for a drag shares the document's records; what the window does around the drag
// (frames, overview map, hit tests, the side panel) reads them without copying, so the drag copies only
// the chunk of the device it moved.
TEST(MainWindow, ADragCopiesOnlyWhatItChanges) {
  App app;
  app.resize(1400, 800);
  app.show();
  QApplication::processEvents();
  Document& d = app.doc();
  // Sixty devices to a row, so index 2 again lies at (600, 0). With this many records, copying the
  // whole document would show clearly in the chunk counts.
  for (int i = 0; i < 3000; ++i)
    d.add_node(Num((i % 60) * 300), Num((i / 60) * 200), "Gerät " + std::to_string(i));
  for (std::int64_t i = 1; i < 3000; ++i) d.add_connection(i, i + 1);
  d.touch();
  app.state().view = ViewState{1.0, 40, 40};
  app.redraw();
  QApplication::processEvents();
  // The counts keep growing, so they are noted after the setup and only the difference made by the
  // drag is judged.
  const std::size_t nodes_before = d.nodes.copied_chunks(), conns_before = d.connections.copied_chunks();

  QWidget* canvas = app.canvas();
  const QPointF start(40 + 600 + 100, 40 + 30);  // the third device
  send_mouse(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton);
  for (int step = 1; step <= 5; ++step)
    send_mouse(canvas, QEvent::MouseMove, start + QPointF(step * 20, step * 10), Qt::LeftButton);
  send_mouse(canvas, QEvent::MouseButtonRelease, start + QPointF(100, 50), Qt::NoButton);
  QApplication::processEvents();
  ASSERT_GT(d.nodes.find(3)->x.value(), 600);
  // The whole drag is one undo step, however many moves it consists of.
  ASSERT_EQ(app.editor().history().undo_depth(), 1u);
  // The moved device lies in one chunk, so at most that chunk may be copied. Connections refer to
  // devices by id and need no change when one moves.
  EXPECT_LE(d.nodes.copied_chunks() - nodes_before, 1u);
  EXPECT_EQ(d.connections.copied_chunks(), conns_before);
  const auto& step = app.editor().history().undo_stack().back();
  std::size_t shared = 0;
  for (std::size_t k = 0; k < step.nodes.shared.chunks.size(); ++k)
    shared += step.nodes.shared.chunks[k] == d.nodes.share().chunks[k];
  // The stored step and the document are compared chunk by chunk, and exactly one may differ, the
  // one holding the moved device. A drag adds no device, so both have the same number of chunks.
  EXPECT_EQ(shared + 1, step.nodes.shared.chunks.size());
}

}  // namespace
}  // namespace kolvera
