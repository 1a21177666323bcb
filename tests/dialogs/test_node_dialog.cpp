/*
 * Tests NodeDialog with real widgets and scripted file, message and colour ports. Widgets are
 * looked up by object name, and a few public methods such as pick_icon() and add_row() are called
 * directly. form() shows the edits in progress, while answer() has a value only after saving. The
 * dialog reaches the fixture through the pointers and callbacks of ports(), so its side effects,
 * such as a new category or a copied picture, are read back from the fixture's members and its
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <deque>

#include "common/base64.h"
#include "common/texts.h"
#include "dialogs/color_chooser.h"
#include "dialogs/icon_choice.h"
#include "dialogs/node_dialog.h"
#include "model/record_io.h"
#include "model/ui_ports.h"
#include "support/disk_full.h"
#include "support/scripted_ports.h"

using namespace kolvera;

namespace {

// Replies are taken from the front of the queue, one for each request, and an empty queue means
// the user cancelled. The requests are logged in order so that titles can be checked.
struct ScriptedFiles : FileChooser {
  std::deque<std::optional<std::string>> opens;
  std::vector<OpenFileRequest> asked;
  std::optional<std::string> open_file(const OpenFileRequest& r) override {
    asked.push_back(r);
    if (opens.empty()) return std::nullopt;
    // Copied before pop_front, which destroys the element. A reference to it would dangle.
    auto p = opens.front();
    opens.pop_front();
    return p;
  }
  std::optional<std::string> save_file(const SaveFileRequest&) override { return std::nullopt; }
};

// Unlike the file queue, one answer serves all calls until a test changes it. The start colours
// are logged in order.
struct ScriptedColors : ColorChooser {
  std::optional<std::string> answer;
  std::vector<std::string> started_at;
  std::optional<std::string> choose(const std::string& initial, const std::string&) override {
    started_at.push_back(initial);
    return answer;
  }
};

// The dialogs are locals of the test bodies and so are destroyed before these members, which they
// point to. Google Test builds a new fixture for each test, so the category list, counter and
// folder start fresh.
struct DialogFixture : ::testing::Test {
  ScriptedFiles files;
  kolvera::testing::ScriptedBoxes boxes;
  ScriptedColors colors;
  std::vector<std::string> kategorien{"", "Switch"};
  int config_saves = 0;
  QTemporaryDir dir;

  // Hands out pointers to the fixture's own members, not copies. The library folder is a callback
  // and names a subfolder of the temporary folder that the fixture itself does not create.
  NodeDialogPorts ports() {
    NodeDialogPorts p;
    p.files = &files;
    p.boxes = &boxes;
    p.colors = &colors;
    p.kategorien = &kategorien;
    p.library_dir = [this] { return dir.path().toStdString() + "/Bilder"; };
    p.category_added = [this] { ++config_saves; };
    return p;
  }
  // A missing widget is reported by name. EXPECT is used because ASSERT only works in functions
  // that return void.
  template <class W>
  static W* find(QWidget& dlg, const char* name) {
    auto* w = dlg.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // The list is a snapshot: after a row is added it has to be fetched again.
  static QList<QPushButton*> bridge_buttons(QWidget& dlg) {
    return dlg.findChildren<QPushButton*>("row_bridge");
  }
  std::string png_file(const char* name, int w, int h) {
    QImage img(w, h, QImage::Format_RGBA8888);
    // A QImage made from a size and format has uninitialised pixels, so they are filled before
    // saving.
    img.fill(Qt::red);
    const QString p = dir.filePath(name);
    EXPECT_TRUE(img.save(p, "PNG"));
    return p.toStdString();
  }
};

}  // namespace

TEST_F(DialogFixture, NewDeviceKeysAndButtons) {
  NodeDialog dlg(nullptr, DeviceForm(), ports());
  // Needed for the visibility checks, since a child widget counts as visible only when its window
  // is shown.
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Neues Gerät");
  EXPECT_EQ(dlg.size(), QSize(560, 580));
  EXPECT_TRUE(find<QRadioButton>(dlg, "status_aktiv")->isChecked());
  EXPECT_EQ(find<QLabel>(dlg, "icon_label")->text(), "(kein Icon)");
  EXPECT_EQ(bridge_buttons(dlg).size(), 1);
  auto* cancel_bridge = find<QPushButton>(dlg, "bridge_cancel");
  EXPECT_FALSE(cancel_bridge->isVisible());

  auto* name = find<QLineEdit>(dlg, "nd_name");
  QTest::keyClicks(name, "  Core-Switch ");
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_TRUE(dlg.isVisible());  // Return saves nothing
  EXPECT_FALSE(dlg.answer());

  QTest::keyClick(&dlg, Qt::Key_Escape);  // nothing pending: nothing happens
  EXPECT_TRUE(dlg.isVisible());

  // The new device starts with one row, and this adds the second. The bridge buttons are read
  // again, as the earlier list would still hold one.
  find<QPushButton>(dlg, "patch_add")->click();
  auto bridges = bridge_buttons(dlg);
  ASSERT_EQ(bridges.size(), 2);
  // One clicked end makes the bridge pending and brings up the cancel button. Escape then drops
  // only the pending bridge and the dialog stays open.
  bridges[0]->click();
  EXPECT_TRUE(cancel_bridge->isVisible());
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_FALSE(cancel_bridge->isVisible());
  EXPECT_FALSE(dlg.form().pending());
  EXPECT_TRUE(dlg.isVisible());

  // Typed into the second row, which gets a direction from the list.
  auto ports_edits = dlg.findChildren<QLineEdit*>("row_port");
  // The first row never gets a port and is left out on saving, so the row typed here ends up as
  // entry 0 of the answer.
  ASSERT_EQ(ports_edits.size(), 2);
  QTest::keyClicks(ports_edits[1], "24");
  auto* kat = find<QComboBox>(dlg, "nd_kat");
  // Not in the list yet, so saving appends it to the fixture's categories and calls category_added
  // exactly once.
  kat->setCurrentText("Drucker");
  find<QPushButton>(dlg, "save")->click();
  EXPECT_FALSE(dlg.isVisible());
  ASSERT_TRUE(dlg.answer());
  EXPECT_EQ(dlg.answer()->name, "Core-Switch");
  ASSERT_EQ(dlg.answer()->patch_entries.size(), 1u);
  EXPECT_EQ(dlg.answer()->patch_entries[0].port, "24");
  EXPECT_EQ(dlg.answer()->patch_entries[0].richtung, "ankommend");
  EXPECT_EQ(kategorien.back(), "Drucker");
  EXPECT_EQ(config_saves, 1);
}

// A category typed into the box is stored as typed, whatever the list holds in another letter case or
// begins with, once the focus has left the box.
TEST_F(DialogFixture, TypedCategoryIsKeptAsTyped) {
  struct Case {
    const char* typed;
    bool added;
  } cases[] = {{"switch", true}, {"Sw", true}, {"Switch", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Reset for each case, because a saved new category stays in the list. Otherwise "Sw" from the
    // second case would be the last entry in the third, where "Switch" is expected.
    kategorien = {"", "Switch"};
    NodeDialog dlg(nullptr, DeviceForm(), ports());
    dlg.show();
    // Focus events reach widgets only in the active window, and the case depends on the category
    // box losing focus.
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto* kat = find<QComboBox>(dlg, "nd_kat");
    kat->setFocus();
    QTest::keyClicks(kat->lineEdit(), c.typed);
    // Leaving the box is the moment when completion could replace the typed text. The next line
    // stops the test if the focus did not move, as the checks after it would prove nothing.
    find<QLineEdit>(dlg, "nd_ip")->setFocus();
    ASSERT_FALSE(kat->lineEdit()->hasFocus());
    EXPECT_EQ(kat->currentText().toStdString(), c.typed);
    find<QPushButton>(dlg, "save")->click();
    ASSERT_TRUE(dlg.answer());
    EXPECT_EQ(dlg.answer()->kategorie, c.typed);
    EXPECT_EQ(kategorien.back(), c.added ? c.typed : "Switch");
  }
}

TEST_F(DialogFixture, CancelLeavesNoAnswerAndTheDeviceAsItWas) {
  auto node = testing_io::read_record<Node>(
      R"({"id": 1, "x": 0, "y": 0, "name": "AP", "patch_entries": [{"port": "1"}, {"port": "2"}, {"port": "3"}],
          "patch_bridges": [{"label": "Brücke", "idx_a": 0, "idx_b": 2}]})");
  ASSERT_TRUE(node.ok());
  // A copy to compare with at the end: edits in the dialog must not reach the device the form was
  // made from.
  const Node before = *node;
  NodeDialog dlg(nullptr, DeviceForm(*node), ports());
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Gerät bearbeiten");
  // Both ends of the stored bridge are coloured as bridged from the start.
  auto bridges = bridge_buttons(dlg);
  // The bridge joins rows 0 and 2, so these two buttons carry the bridged colour and the middle
  // one the plain background.
  ASSERT_EQ(bridges.size(), 3);
  EXPECT_TRUE(bridges[0]->styleSheet().contains("#f4a261;"));
  EXPECT_TRUE(bridges[2]->styleSheet().contains("background: #f4a261"));
  EXPECT_TRUE(bridges[1]->styleSheet().contains("background: #2a1f0a"));
  // Makes an unsaved change for Cancel to drop. The categories are emptied as well, so that
  // anything Cancel wrote to the list would show.
  dlg.findChildren<QPushButton*>("row_remove")[0]->click();
  kategorien.clear();
  find<QPushButton>(dlg, "cancel")->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_FALSE(dlg.answer());
  EXPECT_EQ(*node, before);
  EXPECT_TRUE(kategorien.empty());
}

// A library on a full disk gets no copy of the picked picture, not a truncated one; the icon is still taken.
TEST_F(DialogFixture, IconFromPictureFileOnAFullDiskLeavesNoPartOfItInTheLibrary) {
  const std::string big = png_file("big.png", 100, 50);
  {
    // The zeros after the image data bring the file above 2 MiB (2 << 20 is 2,097,152 bytes), and
    // the picture is still expected to load. The block closes the file, which flushes it before
    // the dialog reads it.
    QFile f(QString::fromStdString(big));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(2 << 20, '\0'));
  }
  NodeDialog dlg(nullptr, DeviceForm(), ports());
  files.opens = {big};
  {
    // Given 1 << 20, half the size of the padding. The block ends its effect before the results
    // are checked.
    kolvera::testing::DiskFull full(1 << 20);
    dlg.pick_icon();
  }
  EXPECT_EQ(find<QLabel>(dlg, "icon_label")->text(), "✓ Icon geladen");
  EXPECT_TRUE(QDir(dir.filePath("Bilder")).isEmpty());
}

TEST_F(DialogFixture, IconFromPictureFile) {
  NodeDialog dlg(nullptr, DeviceForm(), ports());
  const std::string wide = png_file("wide.png", 100, 50);
  files.opens = {wide};
  dlg.pick_icon();
  ASSERT_EQ(files.asked.size(), 1u);
  EXPECT_EQ(files.asked[0].title, "Icon auswählen");
  EXPECT_EQ(find<QLabel>(dlg, "icon_label")->text(), "✓ Icon geladen");
  auto bytes = base64_decode(dlg.form().icon_b64);
  ASSERT_TRUE(bytes);
  const QImage icon = QImage::fromData(QByteArray::fromStdString(*bytes), "PNG");
  // 100 x 50 is scaled to a width of 48: a factor of 0.48 gives a height of 24, so the proportions
  // are kept.
  EXPECT_EQ(icon.size(), QSize(48, 24));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("Bilder/wide.png")));  // copied into the image library
  EXPECT_FALSE(find<QLabel>(dlg, "preview_label")->pixmap().isNull());

  // A file that is no picture: a message, and the icon stays.
  const QString bad = dir.filePath("broken.png");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  // Closed here so that the text is on disk when the dialog opens the file.
  f.close();
  const std::string kept = dlg.form().icon_b64;
  files.opens = {bad.toStdString()};
  dlg.pick_icon();
  ASSERT_EQ(boxes.shown.size(), 1u);
  // rfind with start 0 only matches at the beginning, so this checks the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(boxes.shown[0].line().rfind("error|Fehler|Bild konnte nicht geladen werden:\n", 0), 0u);
  EXPECT_EQ(dlg.form().icon_b64, kept);

  // A small picture is not enlarged.
  files.opens = {png_file("small.png", 16, 16)};
  dlg.pick_icon();
  bytes = base64_decode(dlg.form().icon_b64);
  EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(*bytes), "PNG").size(), QSize(16, 16));

  dlg.clear_icon();
  EXPECT_EQ(find<QLabel>(dlg, "icon_label")->text(), "(kein Icon)");
  EXPECT_TRUE(dlg.form().icon_b64.empty());
}

TEST_F(DialogFixture, Colours) {
  NodeDialog dlg(nullptr, DeviceForm(), ports());
  colors.answer.reset();
  dlg.pick_custom_color();
  dlg.pick_custom_bg_color();
  // With empty form fields the choosers still start at a default colour, one for the border and
  // one for the background. The defaults are not written to the form.
  EXPECT_EQ(colors.started_at, (std::vector<std::string>{"#4fa3f7", "#1e293b"}));
  EXPECT_TRUE(dlg.form().border_color.empty());  // cancelled: unchanged
  find<QPushButton>(dlg, "border_swatch_e63946")->click();
  EXPECT_EQ(dlg.form().border_color, "#e63946");
  EXPECT_TRUE(find<QLabel>(dlg, "color_preview")->styleSheet().contains("#e63946"));
  colors.answer = "#123456";
  dlg.pick_custom_bg_color();
  EXPECT_EQ(dlg.form().bg_color, "#123456");
  find<QPushButton>(dlg, "bg_none")->click();
  EXPECT_TRUE(dlg.form().bg_color.empty());
  // The form now holds no background, but the preview shows #1f2937 in its place.
  EXPECT_TRUE(find<QLabel>(dlg, "bg_color_preview")->styleSheet().contains("#1f2937"));
}

TEST_F(DialogFixture, PatchAreaGrowsWithRowsUpToItsLimit) {
  NodeDialog dlg(nullptr, DeviceForm(), ports());
  dlg.show();
  EXPECT_EQ(dlg.patch_area_height(), 102);
  // 21 rows in all, more than fit, so the height stops at 272.
  for (int i = 0; i < 20; ++i) dlg.add_row();
  EXPECT_EQ(dlg.patch_area_height(), 272);

  // The wheel over a row scrolls the list by whole notches; the direction box under it keeps its value.
  QApplication::processEvents();  // lays the rows out, so the list has something to scroll
  auto* bar = find<QScrollArea>(dlg, "patch_scroll")->verticalScrollBar();
  // With less room to scroll, two steps would be cut off at the maximum and the check below could
  // not tell one step from two.
  ASSERT_GT(bar->maximum(), 2 * bar->singleStep());
  // Hides the fixture's temporary folder of the same name within this test.
  auto* dir = dlg.findChildren<QComboBox*>("row_dir")[0];
  // One notch of a wheel is 120, and negative values scroll down. The event goes straight to the
  // direction box, which as a plain QComboBox would change its selection.
  auto wheel = [&](int delta) {
    QWheelEvent ev(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(dir, &ev);
  };
  // Half a notch must not move the list. The -240 after it is two notches down, and 120 is one
  // back up.
  wheel(-60);
  EXPECT_EQ(bar->value(), 0);
  wheel(-240);
  EXPECT_EQ(bar->value(), 2 * bar->singleStep());
  wheel(120);
  EXPECT_EQ(bar->value(), bar->singleStep());
  EXPECT_EQ(dir->currentIndex(), 0);
}

TEST_F(DialogFixture, EnglishLabelsKeepTheStateWords) {
  set_language("en");
  NodeDialog dlg(nullptr, DeviceForm(), ports());
  // Set back at once, since other tests of this fixture expect German captions without choosing a
  // language themselves.
  set_language("de");
  EXPECT_EQ(dlg.windowTitle(), "New device");
  // The state words and the bridge cancel caption are German even in an English dialog. The
  // directions are translated for display.
  EXPECT_EQ(find<QRadioButton>(dlg, "status_geplant")->text(), "geplant");
  EXPECT_EQ(find<QPushButton>(dlg, "bridge_cancel")->text(), "⋈ Abbrechen");
  EXPECT_EQ(find<QComboBox>(dlg, "row_dir")->currentText(), "incoming");
  EXPECT_EQ(find<QComboBox>(dlg, "row_dir")->itemText(1), "outgoing");
}
