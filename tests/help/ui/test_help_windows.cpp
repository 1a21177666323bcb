/*
 * Builds the manual window and the about box without a parent, reads their widgets and triggers by
 * hand the signals and clicks a user would cause. Nothing reaches the desktop: requests to show a
 * folder end in a recording opener, and error boxes in a scripted one. The interface language is
 * shared by the whole process, so tests that change it do so through a guard object that puts
 * German back. The folder tests work on real folders below the home directory and compare what
 * lies there with what the opener was asked to show.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include "common/texts.h"
#include "help/ui/about_dialog.h"
#include "help/ui/folder_opener.h"
#include "help/ui/manual_window.h"
#include "model/ui_ports.h"
#include "support/scripted_ports.h"

namespace kolvera {
namespace {

// The path is recorded before the answer is given, so a refused request counts too. Tests flip ok
// between two clicks to make the same window meet a failing desktop.
struct FakeOpener : FolderOpener {
  std::vector<std::string> opened;
  bool ok = true;
  bool open_folder(const std::string& path) override {
    opened.push_back(path);
    return ok;
  }
};

// The destructor sets "de" whatever was active before, so even a test left early by a failed
// ASSERT hands German to the next one.
struct Lang {
  explicit Lang(const char* l) { set_language(l); }
  ~Lang() { set_language("de"); }
};

// Walks the document block by block and fragment by fragment and returns the target of the first
// link whose text contains the label. No match gives an empty string.
QString anchor_of(QTextBrowser* t, const QString& label) {
  for (QTextBlock b = t->document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      if (it.fragment().charFormat().isAnchor() && it.fragment().text().contains(label))
        return it.fragment().charFormat().anchorHref();
    }
  }
  return {};
}

TEST(ManualWindow, ShowsTheTextOfTheInterfaceLanguage) {
  const struct {
    const char* lang;
    const char* title;
    const char* first;
    const char* key_row;
  } cases[] = {
      {"de", "Kolvera 6.0 – Bedienungsanleitung", "\nGRUNDLAGEN\n",
       "  Ctrl+Z  –  Rückgängig (bis zu 50 Schritte)\n"},
      {"en", "Kolvera 6.0 – User manual", "\nBASICS\n", "  Ctrl+Z  –  Undo (up to 50 steps)\n"},
      {"fr", "Kolvera 6.0 – Bedienungsanleitung", "\nGRUNDLAGEN\n", "  Entf  –  Ausgewähltes löschen\n"},
  };
  // The "fr" row has no text of its own: it expects the German title and headings, which pins the
  // fallback.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    // Both the process language and the constructor argument are set, because T() below takes no
    // language of its own.
    Lang lang(c.lang);
    FakeOpener opener;
    ManualWindow w(nullptr, opener, c.lang);
    EXPECT_EQ(w.windowTitle().toStdString(), c.title);
    EXPECT_EQ(w.size(), QSize(640, 600));
    const std::string text = w.text_area()->toPlainText().toStdString();
    EXPECT_TRUE(text.starts_with(c.first)) << text.substr(0, 40);
    EXPECT_NE(text.find(c.key_row), std::string::npos);
    EXPECT_TRUE(w.text_area()->isReadOnly());
    EXPECT_EQ(w.findChild<QPushButton*>("close")->text().toStdString(), T("btn_close"));
  }
}

TEST(ManualWindow, FolderLinksMakeTheFolderAndShowIt) {
  FakeOpener opener;
  ManualWindow w(nullptr, opener, "en");
  const QString projects = QDir::homePath() + "/Documents/Kolvera/Projekte";
  const QString images = QDir::homePath() + "/Documents/Kolvera/Bilder";
  // Removed first, so that isDir() below can only hold if the click made the folder.
  QDir(QDir::homePath() + "/Documents").removeRecursively();

  const QString href = anchor_of(w.text_area(), "Documents\\Kolvera\\Projekte\\");
  ASSERT_FALSE(href.isEmpty());
  emit w.text_area()->anchorClicked(QUrl(href));
  ASSERT_EQ(opener.opened, std::vector<std::string>{projects.toStdString()});
  EXPECT_TRUE(QFileInfo(projects).isDir());
  // Pressed again: just shown.
  emit w.text_area()->anchorClicked(QUrl(href));
  EXPECT_EQ(opener.opened.size(), 2u);

  // A file where the image folder belongs: nothing is made, the path still goes to the file manager.
  QFile blocker(images);
  // The first click already made the parent folder, so a plain file can take the name.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  emit w.text_area()->anchorClicked(QUrl(anchor_of(w.text_area(), "Documents\\Kolvera\\Bilder\\")));
  EXPECT_EQ(opener.opened.back(), images.toStdString());
  EXPECT_TRUE(QFileInfo(images).isFile());
  QFile::remove(images);

  // Other links in the text open nothing.
  emit w.text_area()->anchorClicked(QUrl("https://example.org/"));
  // Two for the projects folder and one for the images; the web address added none.
  EXPECT_EQ(opener.opened.size(), 3u);
}

// A desktop without a file manager: the link answers with an error box naming the folder.
TEST(ManualWindow, AFolderLinkTheDesktopCannotShowSaysSo) {
  const std::string images = (QDir::homePath() + "/Documents/Kolvera/Bilder").toStdString();
  const struct {
    const char* lang;
    const char* label;
    std::string said;
  } cases[] = {
      {"de", "Dokumente\\Kolvera\\Bilder\\",
       "error|Ordner öffnen|Der Ordner „" + images +
           "“ kann nicht angezeigt werden: Das System hat keinen Dateimanager dafür geöffnet."},
      {"en", "Documents\\Kolvera\\Bilder\\",
       "error|Open folder|The folder \"" + images +
           "\" cannot be shown: the system opened no file manager for it."},
  };
  // The label differs by language, the folder does not: "Dokumente" in the German text leads to
  // the same path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    Lang lang(c.lang);
    FakeOpener opener;
    kolvera::testing::ScriptedBoxes boxes;
    ManualWindow w(nullptr, opener, c.lang, &boxes);
    const QString href = anchor_of(w.text_area(), c.label);
    ASSERT_FALSE(href.isEmpty());
    emit w.text_area()->anchorClicked(QUrl(href));
    EXPECT_TRUE(boxes.shown.empty());  // shown: nothing to say
    // Only the opener's answer changes here, so the box can have no other cause.
    opener.ok = false;
    emit w.text_area()->anchorClicked(QUrl(href));
    EXPECT_EQ(opener.opened, (std::vector<std::string>{images, images}));
    EXPECT_EQ(boxes.lines(), std::vector<std::string>{c.said});
  }
}

TEST(AboutDialog, ShowsNameVersionMakerAndTheYear) {
  for (const char* l : {"de", "en"}) {
    SCOPED_TRACE(l);
    Lang lang(l);
    AboutDialog d(nullptr, 2031);
    EXPECT_EQ(d.windowTitle().toStdString(), T("dlg_about_title"));
    EXPECT_EQ(d.size(), QSize(400, 370));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());  // not resizable
    EXPECT_EQ(d.findChild<QLabel*>("name")->text(), "Kolvera");
    EXPECT_EQ(d.findChild<QLabel*>("version")->text(), "Version 6.0");
    EXPECT_EQ(d.findChild<QLabel*>("value_about_creator")->text(), "Arvid Velmora");
    EXPECT_EQ(d.findChild<QLabel*>("copyright")->text().toStdString(), T("about_copyright", 2031));
    // The comparison above uses the same T() call on both sides and would pass even if the text
    // lost the year; this one looks for the digits.
    EXPECT_NE(d.findChild<QLabel*>("copyright")->text().indexOf("2031"), -1);
    bool has_caption = false;
    for (QLabel* label : d.findChildren<QLabel*>())
      has_caption |= label->text().toStdString() == T("about_firma") + ":";
    EXPECT_TRUE(has_caption);
  }
}

TEST(AboutDialog, CloseButtonAndTitleBarBothEndIt) {
  AboutDialog d(nullptr, 2026);
  // exec() blocks in its own event loop, so the click is queued beforehand and fires once that
  // loop runs.
  QTimer::singleShot(0, &d, [&] { d.findChild<QPushButton*>("close")->click(); });
  EXPECT_EQ(d.exec(), QDialog::Accepted);
  AboutDialog e(nullptr, 2026);
  QTimer::singleShot(0, &e, [&] { e.close(); });
  // That exec() returns at all shows that close() ended the loop; its result is not checked.
  e.exec();
  EXPECT_FALSE(e.isVisible());
}

}  // namespace
}  // namespace kolvera
