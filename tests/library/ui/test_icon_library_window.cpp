/*
 * Drives the icon library window and the category manager without a person at the screen. Scripted
 * ports stand in for the file chooser, message boxes, name prompt and desktop: a test queues the
 * answers first, triggers an action on the window, then checks what was asked, what the window
 * shows and what lies on disk. The fixture owns the ports and the temporary folders, and the
 * window only gets pointers to them. Box texts are compared as "kind|title|text" in the current
 * interface language, so a test that switches the language has to restore "de".
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <deque>

#include <QDir>
#include "common/files.h"
#include "common/paths.h"
#include "common/texts.h"
#include "library/image_library.h"
#include "library/ui/category_manager.h"
#include "library/ui/icon_library_window.h"
#include "model/records.h"
#include "support/scripted_ports.h"

namespace kolvera {
namespace {

// Only choosing several files is scripted; the other two dialogs answer as if cancelled. The
// request is kept so that a test can check the folder the dialog started in.
struct Files : FileChooser {
  std::vector<std::string> picks;
  std::optional<std::string> open_file(const OpenFileRequest&) override { return std::nullopt; }
  std::optional<std::string> save_file(const SaveFileRequest&) override { return std::nullopt; }
  std::vector<std::string> open_files(const OpenFileRequest& r) override {
    last = r;
    return picks;
  }
  OpenFileRequest last;
};

using Boxes = kolvera::testing::ScriptedBoxes;

// Answers are used up from the front, one for each prompt. An empty queue gives no value, so a
// prompt the test did not expect gets no name instead of reading past the end.
struct Names : NamePrompt {
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> presets;
  std::optional<std::string> next(const std::string& preset) {
    presets.push_back(preset);
    auto a = answers.empty() ? std::nullopt : answers.front();
    if (!answers.empty()) answers.pop_front();
    return a;
  }
  // File name and suggestion are recorded as one text, such as "cam.png|cam", so one comparison
  // covers both and the order of the prompts.
  std::optional<std::string> name_for_import(QWidget*, const std::string& f, const std::string& p) override {
    return next(f + "|" + p);
  }
  std::optional<std::string> rename(QWidget*, const std::string& p) override { return next(p); }
};

// Green by default, because the caption test finds the picture by looking for green pixels.
void put_png(const QString& path, int w, int h, QColor c = Qt::green) {
  QImage img(w, h, QImage::Format_RGBA8888);
  img.fill(c);
  ASSERT_TRUE(img.save(path, "PNG"));
}

// Takes a C string, so writing stops at the first zero byte; enough for the short texts used here.
void put_bytes(const QString& path, const char* bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

std::string read(const QString& path) {
  Result<std::string> r = read_file(path.toStdString());
  return r ? *r : std::string("<missing>");
}

struct Fixture : ::testing::Test {
  QTemporaryDir lib, src;
  Files files;
  Boxes boxes;
  Names names;
  std::vector<std::string> opened;
  bool open_ok = true;  // what the desktop answers
  // The ports point into the fixture and the callback captures it, so they are valid only while
  // the test runs. The callback reads open_ok at the time of the click, not when the ports are
  // made.
  IconLibraryPorts ports() {
    IconLibraryPorts p{&files, &boxes, &names, [this](const std::string& d) {
                         opened.push_back(d);
                         return open_ok;
                       }};
    return p;
  }
};

using IconLibrary = Fixture;

TEST_F(IconLibrary, OpensOnTheBuiltInIconsWithRenameAndDeleteDisabled) {
  IconLibraryWindow w(nullptr, lib.path().toStdString(), ports());
  EXPECT_EQ(w.active_tab(), IconLibraryWindow::Tab::icons);
  EXPECT_EQ(w.captions(), (std::vector<std::string>{"Switch", "Router", "IP-Kamera", "Server", "Firewall",
                                                    "Access Point", "Patchpanel", "Zentrale"}));
  EXPECT_FALSE(w.rename_button()->isEnabled());
  // A built-in icon can be chosen but has no file behind it, so there is image data but nothing to
  // rename or delete.
  w.select(2);
  ASSERT_TRUE(w.selected_b64());
  EXPECT_FALSE(w.selected_file());
  EXPECT_FALSE(w.rename_button()->isEnabled());
  EXPECT_FALSE(w.delete_button()->isEnabled());
  w.apply();
  EXPECT_EQ(w.chosen(), w.selected_b64());
  EXPECT_GE(w.width(), 400);
}

TEST_F(IconLibrary, LibraryTabListsPicturesUnderTheirNamesAndAppliesThumbnails) {
  put_png(lib.filePath("router.png"), 200, 100);
  put_png(lib.filePath("a.png"), 16, 16);
  // Has a picture's name but cannot be decoded, so it gets no caption. It would sort between the
  // other two, yet position 1 is the router: positions count only the pictures shown.
  put_bytes(lib.filePath("broken.png"), "junk");
  LibraryIndex idx;
  idx.map["router.png"] = "Kern-Router";
  ASSERT_TRUE(save_meta(lib.path().toStdString(), idx));

  IconLibraryWindow w(nullptr, lib.path().toStdString(), ports());
  w.tab_button(IconLibraryWindow::Tab::bilder)->click();
  // Sorted by file name, not by caption: "a" is the stem of a.png, which has no index entry.
  EXPECT_EQ(w.captions(), (std::vector<std::string>{"a", "Kern-Router"}));
  w.select(1);
  EXPECT_EQ(w.selected_file(), "router.png");
  EXPECT_TRUE(w.rename_button()->isEnabled());
  std::optional<QImage> icon = image_from_base64(*w.selected_b64());
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size(), QSize(48, 24));
  // Pressing the active tab again rebuilds it and drops the selection.
  w.tab_button(IconLibraryWindow::Tab::bilder)->click();
  EXPECT_FALSE(w.selected_b64());
  EXPECT_FALSE(w.delete_button()->isEnabled());
  // With nothing selected, apply() warns and leaves the choice empty.
  w.apply();
  EXPECT_FALSE(w.chosen());
  EXPECT_EQ(boxes.lines().back(), "warning|Hinweis|Bitte zuerst ein Icon auswählen.");
}

// The captions of one row stand at one height, however tall the pictures above them are.
TEST_F(IconLibrary, CaptionsOfARowLineUp) {
  // Wide, small, square and tall pictures force different heights, while the shared caption "Bild"
  // makes the top pixel row of the text comparable between cells.
  const struct {
    const char* file;
    int w, h;
  } pictures[] = {{"a.png", 200, 100}, {"b.png", 16, 16}, {"c.png", 48, 48}, {"d.png", 12, 60}};
  LibraryIndex idx;
  for (const auto& p : pictures) {
    put_png(lib.filePath(p.file), p.w, p.h);
    idx.map[p.file] = "Bild";
  }
  ASSERT_TRUE(save_meta(lib.path().toStdString(), idx));
  IconLibraryWindow w(nullptr, lib.path().toStdString(), ports());
  w.show();
  w.tab_button(IconLibraryWindow::Tab::bilder)->click();
  // Lets the pending layout and paint events run, so that the cell rectangles and the grabbed
  // image belong to the same state.
  QApplication::processEvents();
  const QImage img = w.grid()->viewport()->grab().toImage();
  const qreal dpr = img.devicePixelRatio();
  // Per cell: the first row of caption grey and the last row of picture green, from the cell's top.
  std::vector<int> caption_tops;
  for (int i = 0; i < 4; ++i) {
    const QRect cell = w.grid()->visualRect(w.grid()->model()->index(i, 0));
    int caption = -1, picture_bottom = -1;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) {
        // Cell rectangles are in logical pixels and the image in device pixels: at a ratio of 2,
        // column 10 is read at 20.
        const QColor c = img.pixelColor(int(x * dpr), int(y * dpr));
        // Grey means fairly bright with nearly equal channels. The cell background must not meet
        // this test, or the caption would seem to begin at the very top.
        const bool grey =
            c.red() > 120 && std::abs(c.red() - c.green()) < 24 && std::abs(c.green() - c.blue()) < 24;
        const bool green = c.green() > 200 && c.red() < 80 && c.blue() < 80;
        // Scanning from the top, the first grey row is kept while the green row is overwritten,
        // leaving the start of the text and the end of the picture.
        if (grey && caption < 0) caption = y - cell.top();
        if (green) picture_bottom = y - cell.top();
      }
    SCOPED_TRACE(pictures[i].file);
    ASSERT_GE(caption, 0);
    EXPECT_GT(caption, picture_bottom);
    caption_tops.push_back(caption);
  }
  EXPECT_EQ(caption_tops, std::vector<int>(4, caption_tops.front()));
}

TEST_F(IconLibrary, ImportNamesEachFileAndAsksBeforeReplacingAnother) {
  put_png(src.filePath("cam.png"), 10, 10);
  put_png(src.filePath("router.png"), 10, 10, Qt::red);
  put_png(lib.filePath("router.png"), 12, 12, Qt::blue);
  put_bytes(src.filePath("notes.png"), "text");
  const std::string old_router = read(lib.filePath("router.png"));
  files.picks = {src.filePath("cam.png").toStdString(), src.filePath("notes.png").toStdString(),
                 src.filePath("router.png").toStdString()};
  // Two answers for three files, because notes.png is no picture and is refused before a name is
  // asked for. The first answer is trimmed; the empty one keeps the suggested "router".
  names.answers = {std::string("  Kamera Flur "), std::string("")};
  boxes.yes_no = {false};  // keep the library's router.png

  IconLibraryWindow w(nullptr, lib.path().toStdString(), ports());
  w.tab_button(IconLibraryWindow::Tab::bilder)->click();
  w.import_images();
  EXPECT_EQ(files.last.start_dir, lib.path().toStdString());
  EXPECT_EQ(names.presets, (std::vector<std::string>{"cam.png|cam", "router.png|router"}));
  // Declining the replacement keeps the old bytes, but the name prompt still comes and its result
  // goes into the index.
  EXPECT_EQ(read(lib.filePath("router.png")), old_router);
  EXPECT_FALSE(QFile::exists(lib.filePath("notes.png")));
  EXPECT_EQ(read(lib.filePath("_meta.json")),
            "{\r\n  \"cam.png\": \"Kamera Flur\",\r\n  \"router.png\": \"router\"\r\n}");
  EXPECT_EQ(w.captions(), (std::vector<std::string>{"Kamera Flur", "router"}));
  ASSERT_FALSE(boxes.shown.empty());
  // The refused file comes second in the selection, yet its box is the last one: it is reported
  // after the other files are dealt with.
  EXPECT_NE(boxes.lines().back().find("notes.png"), std::string::npos);
}

TEST_F(IconLibrary, RenameAndDelete) {
  put_png(lib.filePath("a.png"), 8, 8);
  put_png(lib.filePath("b.png"), 8, 8);
  IconLibraryWindow w(nullptr, lib.path().toStdString(), ports());
  w.tab_button(IconLibraryWindow::Tab::bilder)->click();
  w.select(0);
  names.answers = {std::string("Älpha")};
  w.rename_selected();
  EXPECT_EQ(names.presets.back(), "a");
  EXPECT_EQ(read(lib.filePath("_meta.json")), "{\r\n  \"a.png\": \"Älpha\"\r\n}");
  // Renaming rebuilds the list and drops the selection, which is why the steps below select again.
  EXPECT_FALSE(w.selected_file());

  w.select(0);
  names.answers = {std::string("   ")};  // an emptied entry keeps the old name
  w.rename_selected();
  EXPECT_EQ(w.captions().front(), "Älpha");

  w.select(0);
  boxes.yes_no = {false};
  w.delete_selected();
  EXPECT_TRUE(QFile::exists(lib.filePath("a.png")));
  // The question names the file, not the caption "Älpha". After a "no", file and selection are as
  // before, so the second attempt needs no new selection.
  EXPECT_EQ(boxes.lines().back(), "yes_no|Löschen|'a.png' aus der Bibliothek entfernen?");
  EXPECT_EQ(w.selected_file(), "a.png");
  boxes.yes_no = {true};
  w.delete_selected();
  EXPECT_FALSE(QFile::exists(lib.filePath("a.png")));
  EXPECT_EQ(read(lib.filePath("_meta.json")), "{}");
  EXPECT_EQ(w.captions(), (std::vector<std::string>{"b"}));
}

// The user gets out of a broken index with the first rename: told once, the old file kept, the names then
// stick.
TEST_F(IconLibrary, RenameOverABrokenIndexKeepsItAsideAndSaysSoOnce) {
  put_png(lib.filePath("a.png"), 8, 8);
  put_png(lib.filePath("b.png"), 8, 8);
  // Cut off in the middle of a name, so nothing can be read from it and the captions fall back to
  // the stems.
  put_bytes(lib.filePath("_meta.json"), "{\"a.png\": \"Al");
  IconLibraryWindow w(nullptr, lib.path().toStdString(), ports());
  w.tab_button(IconLibraryWindow::Tab::bilder)->click();
  EXPECT_EQ(w.captions(), (std::vector<std::string>{"a", "b"}));
  w.select(0);
  names.answers = {std::string("Alpha")};
  w.rename_selected();
  EXPECT_EQ(
      boxes.lines(),
      (std::vector<std::string>{
          "warning|Hinweis|Die Namensliste der Bibliothek war nicht lesbar. Sie wurde als „" +
          lib.filePath("_meta.json.broken").toStdString() + "“ aufbewahrt und durch eine neue ersetzt."}));
  EXPECT_EQ(read(lib.filePath("_meta.json.broken")), "{\"a.png\": \"Al");
  EXPECT_EQ(read(lib.filePath("_meta.json")), "{\r\n  \"a.png\": \"Alpha\"\r\n}");
  // The first rename has already put a sound index in place, so this one must add its name without
  // another box.
  w.select(1);
  names.answers = {std::string("Beta")};
  w.rename_selected();
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(w.captions(), (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(IconLibrary, EmptyLibraryShowsTheHintAndTheFolderButtonOpensIt) {
  IconLibraryWindow w(nullptr, lib.path().toStdString(), ports());
  w.tab_button(IconLibraryWindow::Tab::bilder)->click();
  EXPECT_TRUE(w.captions().empty());
  EXPECT_EQ(w.notice().toStdString(), "Keine Einträge vorhanden.\nMit 'Importieren' Bilder hinzufügen.");
  w.open_folder();
  EXPECT_EQ(opened, (std::vector<std::string>{lib.path().toStdString()}));
  // The desktop accepted the folder, so no message may appear.
  EXPECT_TRUE(boxes.shown.empty());
}

// Without a file manager the click is not lost: an error box names the folder, in the interface language.
TEST_F(IconLibrary, AFolderTheDesktopCannotShowIsNamedInAnErrorBox) {
  open_ok = false;
  const std::string dir = lib.path().toStdString();
  const struct {
    const char* lang;
    std::string said;
  } cases[] = {
      {"de", "error|Ordner öffnen|Der Ordner „" + dir +
                 "“ kann nicht angezeigt werden: Das System hat keinen "
                 "Dateimanager dafür geöffnet."},
      {"en", "error|Open folder|The folder \"" + dir +
                 "\" cannot be shown: the system opened no file manager for it."},
  };
  for (const auto& c : cases) {
    // Set before the window is built, so that all of its texts are made in the language under
    // test.
    set_language(c.lang);
    IconLibraryWindow w(nullptr, dir, ports());
    // Drops the box of the case before, so the comparison sees only what this click shows.
    boxes.shown.clear();
    w.open_folder();
    EXPECT_EQ(boxes.lines(), std::vector<std::string>{c.said});
  }
  set_language("de");
}

TEST(CategoryManagerWindow, AddsDeletesAndSaves) {
  std::vector<std::string> list(std::begin(Node::BUILTIN_KATEGORIEN), std::end(Node::BUILTIN_KATEGORIEN));
  Boxes boxes;
  std::vector<std::string> status;
  int saves = 0;
  // The manager works on the caller's own list, so changes show up in "list" directly. Status
  // texts and save requests come back through the two callbacks.
  CategoryManager m(nullptr, list,
                    {&boxes, [&](const std::string& s) { status.push_back(s); }, [&] { ++saves; }});
  ASSERT_EQ(m.list_box()->count(), 9);
  EXPECT_EQ(m.list_box()->item(0)->text().toStdString(), "🔒 Switch");
  m.entry()->setText(" Türsprechstelle ");
  m.add();
  EXPECT_EQ(list.back(), "Türsprechstelle");
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(m.entry()->text().isEmpty());
  // Row 9 follows the nine built-in rows and has blanks where those carry the lock. The list
  // itself is one entry longer than the rows, which is why its sizes below are 11 and 10.
  EXPECT_EQ(m.list_box()->item(9)->text().toStdString(), "   Türsprechstelle");

  // A built-in category is refused with a warning and no question.
  m.list_box()->setCurrentRow(0);
  m.delete_selected();
  EXPECT_EQ(boxes.lines().back(),
            "warning|Hinweis|'Switch' ist eine Standard-Kategorie und kann nicht gelöscht werden.");
  m.list_box()->setCurrentRow(9);
  boxes.yes_no = {false};
  m.delete_selected();
  EXPECT_EQ(list.size(), 11u);
  // Selected again, so that the second attempt does not depend on what the declined one left
  // selected.
  m.list_box()->setCurrentRow(9);
  boxes.yes_no = {true};
  m.delete_selected();
  EXPECT_EQ(list.size(), 10u);
  // One save for the addition and one for the confirmed removal; the refused and the declined
  // removal cause none.
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(status.back(), "Kategorie 'Türsprechstelle' gelöscht.");
  EXPECT_EQ(m.width(), 380);
}

}  // namespace
}  // namespace kolvera

namespace kolvera {
namespace {

TEST(IconLibraryRun, AFolderThatCannotBeMadeIsReported) {
  const QString blocker = QString::fromStdString(user_dir()) + "/Bilder";
  // Whatever stands in that folder is deleted first, since a file cannot be created where a folder
  // is.
  QDir(blocker).removeRecursively();
  QFile f(blocker);  // a file where the folder belongs
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  Boxes boxes;
  // Only the message boxes are supplied: the run gives up before it needs the file chooser, the
  // name prompt or the desktop callback.
  EXPECT_FALSE(run_icon_library(nullptr, {nullptr, &boxes, nullptr, {}}));
  ASSERT_EQ(boxes.shown.size(), 1u);
  // rfind with position 0 tests for a beginning. The text after the line break is left open.
  EXPECT_EQ(boxes.lines()[0].rfind("error|Fehler|Die Icon-Bibliothek kann nicht geöffnet werden:\n", 0), 0u)
      << boxes.lines()[0];
  // Clears the way, so that later runs can create the folder again.
  QFile::remove(blocker);
}

}  // namespace
}  // namespace kolvera
