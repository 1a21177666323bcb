#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/app.h"
#include "dialogs/window_geometry.h"
#include "common/paths.h"
#include "common/texts.h"
#include "common/theme.h"

using namespace kolvera;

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
  EXPECT_EQ(auto_size_dialog_geometry(200, 100, 1920, 1080), (WindowGeometry{320, 200, 800, 440}));
  EXPECT_EQ(auto_size_dialog_geometry(2000, 1500, 1920, 1080), (WindowGeometry{1766, 972, 77, 54}));
  // The screen limit wins over the minimum.
  EXPECT_EQ(auto_size_dialog_geometry(10, 10, 300, 200, 320, 200), (WindowGeometry{276, 180, 12, 10}));
}

namespace {

std::vector<std::string> menu_texts(QMenu* m) {
  std::vector<std::string> out;
  for (QAction* a : m->actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  return out;
}

// The window takes its language from the configuration file, as at a real start.
struct LanguageGuard {
  explicit LanguageGuard(const char* lang, bool dark = true) {
    QDir().mkpath(QString::fromStdString(settings_dir()));
    QFile f(QString::fromStdString(settings_dir() + "/kolvera_config.json"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("{\"language\": \"") + lang + "\", \"dark_mode\": " + (dark ? "true" : "false") + "}");
  }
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
       {"Neu\tCtrl+N", "Öffnen …\tCtrl+O", "Speichern\tCtrl+S", "Speichern als …", "-", "Als PDF exportieren …",
        "Als PNG exportieren …", "Als Excel exportieren …", "-", "Zuletzt geöffnet", "-", "Beenden"},
       {"Bedienungsanleitung …", "Sprache: Deutsch → English", "-", "Nach Updates suchen …", "-",
        "Über Kolvera …"}},
      {"en",
       {"File", "Edit", "Help"},
       {"New\tCtrl+N", "Open …\tCtrl+O", "Save\tCtrl+S", "Save as …", "-", "Export as PDF …", "Export as PNG …",
        "Export as Excel …", "-", "Recent files", "-", "Quit"},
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
    ASSERT_EQ(edit.size(), 23u);
    EXPECT_EQ(edit.front(), c.lang == std::string("de") ? "Rückgängig\tCtrl+Z" : "Undo\tCtrl+Z");
    EXPECT_EQ(edit.back(), c.lang == std::string("de") ? "Kabelplan anzeigen …" : "Show cable plan …");
    EXPECT_EQ(app.status_text(), "Bereit");
  }
}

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
  for (const char* op : {"new", "open", "save", "duplicate_selected", "undo", "redo", "copy_selected", "paste",
                         "select_all", "delete_selected", "cancel_connect"}) {
    app.commands().add(op, [&calls, op] { ++calls[op]; });
  }
  app.show();
  app.activateWindow();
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
  for (const auto& k : {keys[6], keys[7], keys[8], keys[9], keys[4]}) {
    QTest::keyClick(field, k.key, k.mods);
    EXPECT_EQ(calls[k.op], 1) << k.op << " acted on the diagram while a text field had the focus";
  }
  // File keys still work there.
  QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(calls["save"], 2);
}

TEST(MainWindow, CommandNotBuiltYetSaysSoOnTheStatusLine) {
  App app;
  app.run("show_kabelplan");
  EXPECT_NE(app.status_text().find("show_kabelplan"), std::string::npos);
}

namespace {

struct ScriptedBoxes : MessageBoxes {
  std::vector<std::string> asked;
  Answer answer = Answer::cancel;
  void error(const std::string& t, const std::string& x) override { asked.push_back("error:" + t + ":" + x); }
  void warning(const std::string& t, const std::string&) override { asked.push_back("warning:" + t); }
  void info(const std::string& t, const std::string&) override { asked.push_back("info:" + t); }
  bool ask_yes_no(const std::string& t, const std::string&) override {
    asked.push_back("yesno:" + t);
    return answer == Answer::yes;
  }
  Answer ask_yes_no_cancel(const std::string& t, const std::string&) override {
    asked.push_back("yesnocancel:" + t);
    return answer;
  }
};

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
    boxes.answer = c.answer;
    NoFiles files;
    App app(App::Ports{&files, &boxes, nullptr});
    app.show();
    app.doc().add_node(Num(0), Num(0));
    app.session().mark_modified();
    app.run("quit");
    QApplication::processEvents();
    EXPECT_EQ(app.isVisible(), !c.closes);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], "yesnocancel:" + T("close_warn_title"));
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
  EXPECT_TRUE(boxes.asked.empty());
}

TEST(MainWindow, StartsInTheConfiguredLightTheme) {
  LanguageGuard lg("en", false);
  App app;
  EXPECT_EQ(app.theme.BG, LIGHT_THEME.BG);
  app.run("toggle_theme");
  EXPECT_EQ(app.theme.BG, DARK_THEME.BG);
  EXPECT_TRUE(app.settings().values().dark_mode);
}
