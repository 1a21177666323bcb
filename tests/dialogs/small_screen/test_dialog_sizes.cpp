// The object editors on a screen of 1366 × 768 pixels: they open at their own size, centred, and stay on
// the screen whatever the device has in it; the fixed ones cannot be resized.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "dialogs/cable_editor.h"
#include "dialogs/color_chooser.h"
#include "dialogs/connection_chooser.h"
#include "dialogs/editor_look.h"
#include "dialogs/node_dialog.h"
#include "dialogs/note_editor.h"
#include "dialogs/zone_editor.h"

using namespace kolvera;

namespace {

struct NoColors : ColorChooser {
  std::optional<std::string> choose(const std::string&, const std::string&) override { return std::nullopt; }
};

QRect screen_rect() {
  return QGuiApplication::primaryScreen()->geometry();
}

// A window's place (of its frame) and size (inside the frame), as "x,y w×h".
std::string place(const QWidget& w) {
  return std::to_string(w.frameGeometry().x()) + "," + std::to_string(w.frameGeometry().y()) + " " +
         std::to_string(w.width()) + "×" + std::to_string(w.height());
}
// The same for a window of this size centred on the screen.
std::string centred(QSize s) {
  const QRect sc = screen_rect();
  return std::to_string(sc.x() + (sc.width() - s.width()) / 2) + "," +
         std::to_string(sc.y() + (sc.height() - s.height()) / 2) + " " + std::to_string(s.width()) + "×" +
         std::to_string(s.height());
}

void show(QWidget& w) {
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// A name of `n` characters that is no repetition of one letter, so the font cannot make it short.
std::string name_of(int n) {
  std::string s;
  while (static_cast<int>(s.size()) < n) s += "Verteiler-" + std::to_string(s.size()) + " ";
  return s.substr(0, static_cast<std::size_t>(n));
}

}  // namespace

TEST(SmallScreen, TheScreenIsTheOneAskedFor) {
  EXPECT_EQ(screen_rect().size(), QSize(1366, 768));
}

TEST(SmallScreen, DeviceEditorOpensAtItsSizeCentredWithAnyNumberOfRows) {
  for (int rows : {0, 3, 40, 200}) {
    SCOPED_TRACE(rows);
    Node n;
    for (int i = 0; i < rows; ++i)
      n.patch_entries.push_back({"P1", std::to_string(i + 1), "ankommend", "Raum", {}});
    NodeDialog dlg(nullptr, rows ? DeviceForm(n) : DeviceForm(), NodeDialogPorts{});
    show(dlg);
    EXPECT_EQ(place(dlg), centred(QSize(560, 580)));
    EXPECT_LE(dlg.minimumHeight(), 580);
    auto* save = dlg.findChild<QPushButton*>("save");
    ASSERT_TRUE(save);
    EXPECT_TRUE(screen_rect().contains(QRect(save->mapToGlobal(QPoint(0, 0)), save->size())));
    auto* scroll = dlg.findChild<QScrollArea*>("patch_scroll");
    ASSERT_TRUE(scroll);
    EXPECT_GE(scroll->height(), 102);
    EXPECT_LE(scroll->height(), 272);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, rows >= 40);  // many rows scroll
  }
}

TEST(SmallScreen, LongDeviceNamesAreCutNotTheWindowWidened) {
  const QSize cable_size(580, 420);
  ConnectionChooser short_chooser(nullptr, "A", "B", {});
  show(short_chooser);
  const QSize chooser_size = short_chooser.size();
  Connection c;
  for (int n : {16, 90, 250}) {
    SCOPED_TRACE(n);
    const std::string name = name_of(n);
    CableDialog cable(nullptr, name, name, &c);
    show(cable);
    EXPECT_EQ(place(cable), centred(cable_size));
    ConnectionChooser chooser(nullptr, name, "Switch", {&c});
    show(chooser);
    EXPECT_EQ(chooser.size(), chooser_size);
    EXPECT_EQ(place(chooser), centred(chooser_size));

    auto* from = cable.findChildren<ElidedLabel*>().value(0);
    auto* pair = chooser.findChild<ElidedLabel*>();
    ASSERT_TRUE(from && pair);
    EXPECT_EQ(from->text().toStdString(), "Von:   " + name);
    EXPECT_EQ(pair->text().toStdString(), name + "  ↔  Switch");
    const bool cut = n > 16;
    EXPECT_EQ(from->shown_text().endsWith("…"), cut);
    EXPECT_EQ(from->toolTip(), cut ? from->text() : QString());
    EXPECT_EQ(pair->toolTip(), cut ? pair->text() : QString());
    // The short name keeps its room: only the long one is cut.
    EXPECT_TRUE(pair->shown_text().endsWith("  ↔  Switch"));
    EXPECT_EQ(pair->shown_text().contains("…"), cut);
    for (QLabel* l : {static_cast<QLabel*>(from), static_cast<QLabel*>(pair)})
      EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(static_cast<ElidedLabel*>(l)->shown_text()),
                l->contentsRect().width());
  }
}

TEST(SmallScreen, FixedEditorsKeepTheirSize) {
  NoColors colors;
  TextBox note;
  Zone zone;
  Connection cable;
  ZoneDialog zd(nullptr, &zone, colors);
  NoteDialog nd(nullptr, note, colors);
  CableDialog cd(nullptr, "A", "B", &cable);
  struct Case {
    const char* name;
    QWidget* dialog;
    bool width_resizable;
  } cases[] = {{"zone", &zd, false}, {"note", &nd, false}, {"cable", &cd, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    show(*k.dialog);
    EXPECT_EQ(place(*k.dialog), centred(k.dialog->size()));
    EXPECT_EQ(k.dialog->minimumHeight(), k.dialog->maximumHeight());
    EXPECT_EQ(k.dialog->minimumWidth() < k.dialog->maximumWidth(), k.width_resizable);
    // Nothing of the content is squeezed below what it needs.
    EXPECT_EQ(k.dialog->size().expandedTo(k.dialog->minimumSizeHint()), k.dialog->size());
  }
  // The connector row of a fibre cable fits into the fixed height too.
  cd.type_box()->setCurrentText("LWL Singlemode");
  ASSERT_TRUE(cd.connector_row_visible());
  EXPECT_EQ(cd.size().expandedTo(cd.minimumSizeHint()), cd.size());
}
