#include "app/qt_ports.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/qt_language.h"
#include "common/texts.h"

namespace kolvera {
namespace {

// What an open file dialog showed: its size and the texts of the row of `file` (name, size, type, date).
struct Seen {
  QSize size;
  QStringList row;
  std::vector<int> column_widths;
  QString typed_name;  // the file name field
};

// Runs `open` (which execs a file dialog) and looks at the dialog while it is open, then cancels it.
Seen look_at_dialog(const QString& file, const std::function<void()>& open) {
  Seen seen;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    auto* view = dlg->findChild<QTreeView*>("treeView");
    QAbstractItemModel* m = view ? view->model() : nullptr;
    const auto row_of_file = [&]() -> int {
      if (!m) return -1;
      for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
        if (m->index(r, 0, view->rootIndex()).data().toString() == file) return r;
      return -1;
    };
    // The folder is read in the background.
    if (QTest::qWaitFor([&] { return row_of_file() >= 0; }, 5000)) {
      const int r = row_of_file();
      for (int c = 0; c < 4; ++c) seen.row << m->index(r, c, view->rootIndex()).data().toString();
      for (int c = 0; c < 4; ++c) seen.column_widths.push_back(view->header()->sectionSize(c));
    }
    seen.size = dlg->size();
    if (auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit")) seen.typed_name = edit->text();
    dlg->reject();
  });
  open();
  return seen;
}

struct Language {
  explicit Language(const char* lang) {
    set_language(lang);
    install_qt_translation(lang);
  }
  ~Language() {
    set_language("de");
    install_qt_translation("de");
  }
};

TEST(QtFileChooser, OpensReadableDialogsWithDatesAndSizesInTheInterfaceLanguage) {
  QTemporaryDir dir;
  const QString name = QStringLiteral("Anlage Süd mit einem recht langen Namen.kvx");
  {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2345, 'x'));
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(
        f.setFileTime(QDateTime(QDate(2026, 12, 26), QTime(23, 23, 35)), QFileDevice::FileModificationTime));
  }
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QSize want(std::min(FILE_DIALOG_W, static_cast<int>(screen.width() * 0.92)),
                   std::min(FILE_DIALOG_H, static_cast<int>(screen.height() * 0.9)));
  const struct {
    const char* lang;
    const char *size, *date, *month;
  } cases[] = {
      {"de", "2,29 KiB", "26.12.26 23:23", "Dezember"},
      {"en", "2.29 KiB", "12/26/26 11:23 PM", "December"},
  };
  QWidget parent;
  QtFileChooser chooser(&parent);
  const OpenFileRequest open{"Öffnen", {{"Kolvera", "*.kvx"}}, dir.path().toStdString()};
  const SaveFileRequest save{"Speichern", {{"Kolvera", "*.kvx"}}, dir.path().toStdString(), "neu", ".kvx"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    Language lang(c.lang);
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 26), "MMMM"), c.month);
    const struct {
      const char* what;
      std::function<void()> run;
      const char* typed_name;
    } dialogs[] = {
        {"open", [&] { EXPECT_FALSE(chooser.open_file(open)); }, ""},
        {"open several", [&] { EXPECT_TRUE(chooser.open_files(open).empty()); }, ""},
        {"save", [&] { EXPECT_FALSE(chooser.save_file(save)); }, "neu"},
    };
    for (const auto& d : dialogs) {
      SCOPED_TRACE(d.what);
      const Seen seen = look_at_dialog(name, d.run);
      EXPECT_EQ(seen.size, want);
      EXPECT_EQ(seen.typed_name.toStdString(), d.typed_name);
      ASSERT_EQ(seen.row.size(), 4);
      EXPECT_EQ(seen.row[1].toStdString(), c.size);
      EXPECT_EQ(seen.row[3].toStdString(), c.date);
      // Size, type and date are wide enough for their texts; the name takes what is left.
      ASSERT_EQ(seen.column_widths.size(), 4u);
      for (int col = 1; col < 4; ++col)
        EXPECT_GE(seen.column_widths[col],
                  QFontMetrics(QApplication::font()).horizontalAdvance(seen.row[col]))
            << col;
      EXPECT_GT(seen.column_widths[0], seen.column_widths[1] + seen.column_widths[2]);
    }
  }
}

// Typing a name in the open dialog shows its completion list, a window of its own that takes every key
// while it is shown; Return there chooses the file. Keys typed next belong to the window the dialog
// came from, also while the dialog waits to be taken down.
TEST(QtFileChooser, KeysTypedRightAfterChoosingAFileReachTheWindow) {
  QTemporaryDir dir;
  for (const char* name : {"plan.kvx", "plan alt.kvx"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QWidget window;
  window.resize(400, 300);
  int saves = 0;
  auto* save = new QAction(&window);
  save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  save->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(save, &QAction::triggered, [&] { ++saves; });
  window.addAction(save);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  bool completion_shown = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* edit = dlg ? dlg->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (!edit || !edit->completer()) return;
    // The folder is read in the background; the list opens once its names are known.
    auto* view = dlg->findChild<QTreeView*>("treeView");
    if (!view || !QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 2; }, 5000))
      return;
    QTest::keyClicks(edit, "pla");
    completion_shown = edit->completer()->popup()->isVisible();
    QTest::keyClicks(edit->completer()->popup(), "n.kvx");
    QTest::keyClick(edit->completer()->popup(), Qt::Key_Return);
  });
  QtFileChooser chooser(&window);
  const std::optional<std::string> chosen =
      chooser.open_file({"Öffnen", {{"Kolvera", "*.kvx"}}, dir.path().toStdString()});
  ASSERT_TRUE(completion_shown);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(QString::fromStdString(*chosen), dir.filePath("plan.kvx"));

  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace kolvera
