/*
 * Drives the template manager and the template picker as real widgets, with scripted ports in
 * place of the device editor and the message boxes. The manager tests share one fixture: its store
 * writes into a temporary folder, so a test can compare the widget, the list in memory and the
 * file on disk after each action. The picker tests work on a plain JSON list and send mouse clicks
 * to the list's viewport. Two tests use 200000 rows and a name of 20 MiB to hold both windows to
 * showing cut texts.
 */
#include <gtest/gtest.h>

#include <deque>

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "common/files.h"
#include "common/texts.h"
#include "dialogs/node_dialog.h"
#include "library/templates.h"
#include "library/ui/template_manager.h"
#include "library/ui/template_picker.h"
#include "library/ui/template_rows.h"
#include "model/record_io.h"
#include "model/ui_ports.h"
#include "support/scripted_ports.h"
#include "widgets/chrome_style.h"

using namespace kolvera;

namespace {

// Plays back prepared answers from front to back. A queued nullopt and an exhausted queue both
// read as a cancelled dialog, so a test that expects a cancel may queue nothing. The form is
// recorded before the answer is looked up, so the size of forms counts every opening, cancelled
// ones included.
struct ScriptedEditor : DeviceEditorPort {
  std::deque<std::optional<DeviceAnswer>> answers;
  std::vector<DeviceForm> forms;
  std::optional<DeviceAnswer> edit(DeviceForm form) override {
    forms.push_back(form);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

using Boxes = kolvera::testing::ScriptedBoxes;

// Every name is followed by a semicolon, the last one too, so order can be compared as one string.
std::string names(const Json& list) {
  std::string s;
  for (const Json& t : list) s += template_name(t) + ";";
  return s;
}

// Members are initialised in the order they stand, and store takes its path from dir, so dir has
// to stay above it.
struct ManagerFixture : ::testing::Test {
  QTemporaryDir dir;
  ScriptedEditor editor;
  Boxes boxes;
  const Node* selected = nullptr;
  TemplateStore store{dir.path().toStdString()};
  void SetUp() override {
    store.list() = default_vorlagen();
    boxes.yes_no_default = true;
  }
  // The lambda reads selected when it is called, so a test may set the device after the manager
  // has been built.
  TemplateManagerPorts ports() {
    return {&editor, &boxes, [this] { return selected; }};
  }
  // A file that cannot be read gives nullopt, which the tests take as nothing having been saved
  // yet.
  std::optional<std::string> file() {
    auto r = read_file(store.path());
    return r.ok() ? std::optional<std::string>(*r) : std::nullopt;
  }
};

}  // namespace

TEST_F(ManagerFixture, ReorderAndDeleteSaveAtOnce) {
  TemplateManager m(nullptr, store, ports());
  EXPECT_EQ(m.selected(), 0u);
  EXPECT_EQ(m.detail_name()->text(), "Switch 24-Port");
  EXPECT_EQ(m.detail_kat()->text(), "Kategorie: Switch  |  Status: aktiv");
  EXPECT_EQ(m.detail_patch()->text(), "  AN  PF1 / 1-24 → ");

  m.move(-1);  // the first cannot go up: nothing written
  EXPECT_FALSE(file());
  m.move(1);
  EXPECT_EQ(m.selected(), 1u);
  // Both names have 14 characters plus a semicolon, so the first 30 characters cover exactly the
  // first two rows.
  EXPECT_EQ(names(store.list()).substr(0, 30), "Switch 48-Port;Switch 24-Port;");
  ASSERT_TRUE(file());
  EXPECT_EQ(*file(), vorlagen_text(store.list()));

  // A declined question has to leave all nine templates in place; the same call then deletes once
  // the answer is yes.
  boxes.yes_no_default = false;
  m.remove();
  EXPECT_EQ(store.size(), 9u);
  EXPECT_EQ(boxes.shown.back().line(), "yes_no|Löschen|Vorlage 'Switch 24-Port' wirklich löschen?");
  boxes.yes_no_default = true;
  m.remove();
  EXPECT_EQ(store.size(), 8u);
  EXPECT_EQ(m.selected(), 0u);  // the row above the deleted one

  // A write that fails says so; the change stays in memory.
  QFile::remove(QString::fromStdString(store.path()));
  // A folder standing at the store's path makes the next save fail, as a file cannot be written
  // over it.
  QDir().mkpath(QString::fromStdString(store.path()));
  m.remove();
  EXPECT_EQ(store.size(), 7u);
  // Searching backwards from position 0 can match only there, so this tests the beginning of the
  // message and leaves the reason after the line break open.
  EXPECT_EQ(boxes.shown.back().line().rfind("error|Fehler|Vorlagen konnten nicht gespeichert werden:\n", 0),
            0u);
  // Row 0 was deleted and has no row above it, so the selection stays at 0 on the template that
  // moved up.
  EXPECT_EQ(m.selected(), 0u);
}

TEST_F(ManagerFixture, EditingWritesBackSevenMembers) {
  TemplateManager m(nullptr, store, ports());
  DeviceAnswer a;
  a.name = "Firewall HA";
  a.haus = "H1";
  a.bg_color = "#ffffff";
  a.status = "geplant";
  a.patch_bridges = {PatchBridge{}};
  // The first opening is cancelled, the second returns the changed device.
  editor.answers = {std::nullopt, a};
  m.edit_row(2);  // cancelled
  EXPECT_FALSE(file());
  ASSERT_EQ(editor.forms.size(), 1u);
  EXPECT_EQ(editor.forms[0].name, "Firewall");
  EXPECT_TRUE(editor.forms[0].bridges().empty());
  m.edit_row(2);
  // The haus, bg_color and patch_bridges set in the answer do not reach the template: only these
  // seven members are written, in this order.
  EXPECT_EQ(
      write_json(store.at(2), JsonWriter::Style::Compact),
      R"({"name": "Firewall HA", "kategorie": "", "status": "geplant", "info": "", "patch_entries": [], )"
      R"("icon_b64": "", "border_color": ""})");
  EXPECT_EQ(m.selected(), 2u);
  EXPECT_EQ(m.detail_name()->text(), "Firewall HA");
  EXPECT_TRUE(file());
}

TEST_F(ManagerFixture, NewTemplatesBlankAndFromTheSelectedDevice) {
  TemplateManager m(nullptr, store, ports());
  m.new_from_node();
  EXPECT_EQ(boxes.shown.back().line(), "info|Hinweis|Bitte zuerst ein Gerät auf der Canvas auswählen.");
  EXPECT_EQ(store.size(), 9u);

  auto n = testing_io::read_record<Node>(R"({"id": 1, "x": 0, "y": 0, "name": "Kamera Hof", "ip": "10.1.1.1",
      "kategorie": "Kamera"})");
  ASSERT_TRUE(n.ok());
  // The pointer leads into n, so n has to live as long as the manager may ask for the selected
  // device.
  selected = &*n;
  m.new_from_node();
  EXPECT_EQ(store.size(), 10u);
  EXPECT_EQ(m.selected(), 9u);
  EXPECT_EQ(m.detail_name()->text(), "Kamera Hof");
  EXPECT_TRUE(editor.forms.empty());  // no editor for this one

  m.new_blank();  // the editor opens at once; cancelled, the blank template stays
  EXPECT_EQ(editor.forms.size(), 1u);
  EXPECT_EQ(store.size(), 11u);
  EXPECT_EQ(template_name(store.at(10)), "Neue Vorlage");
  EXPECT_EQ(m.selected(), 10u);
  EXPECT_NE(file()->find("Neue Vorlage"), std::string::npos);

  // A double-click below the last row edits the last template.
  m.resize(680, 460);
  m.show();
  auto* list = m.findChild<QListView*>("template_list");
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, list->viewport()->height() - 5));
  ASSERT_EQ(editor.forms.size(), 2u);
  EXPECT_EQ(editor.forms[1].name, "Neue Vorlage");

  // The list is swapped without the manager's knowledge, so refresh_list must follow before its
  // view matches the store again.
  store.list() = Json::array();
  m.refresh_list(0);
  EXPECT_FALSE(m.selected());
  EXPECT_TRUE(m.detail_name()->text().isEmpty());
  // With nothing selected, moving, editing, removing and double-clicking all have to do nothing;
  // the count of forms, still 2, shows that no editor opened.
  m.move(1);
  m.edit();
  m.remove();
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(editor.forms.size(), 2u);
}

TEST(TemplatePicker, RowsAndClicks) {
  // A has an info, B only a category and C neither, which gives the three outcomes for the detail:
  // info, category, empty.
  Json list = Json::parse(R"([{"name": "A", "info": "2.4 GHz / 5 GHz"}, {"name": "B", "kategorie": "Router"},
      {"name": "C", "icon_b64": "no picture"}])");
  TemplatePicker p(nullptr, list);
  p.show();
  EXPECT_EQ(p.size(), QSize(400, 460));
  QAbstractItemModel* rows = p.list()->model();
  ASSERT_EQ(rows->rowCount(), 3);
  const int detail = TemplateRows::DetailRole;
  EXPECT_EQ(rows->index(0, 0).data(detail).toString(), "2.4 GHz / 5 GHz");
  EXPECT_EQ(rows->index(1, 0).data(detail).toString(), "Router");
  EXPECT_EQ(rows->index(2, 0).data(detail).toString(), "");
  EXPECT_EQ(rows->index(1, 0).data().toString(), "B");
  // A picture that cannot be read gives no icon.
  EXPECT_FALSE(rows->index(2, 0).data(TemplateRows::IconRole).isValid());
  // visualRect is given in viewport coordinates, which is why the click goes to the viewport and
  // not to the list itself.
  const QPoint second = p.list()->visualRect(rows->index(1, 0)).center();
  QTest::mouseClick(p.list()->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(p.chosen(), 1u);
  EXPECT_FALSE(p.isVisible());

  TemplatePicker q(nullptr, list);
  q.show();
  q.findChild<QPushButton*>("cancel")->click();
  EXPECT_FALSE(q.chosen());
}

// A row shows its detail whole where the row has room for it, and cuts only a detail wider than the
// room it may take, so that what is drawn fits its box.
TEST(TemplatePicker, DetailsShowWholeWhereTheyHaveRoom) {
  Json list = default_vorlagen();
  // 28 of the widest letters are meant to exceed the room for a detail, so that the cutting branch
  // below is tried as well.
  list.push_back(Json{{"name", "Lang"}, {"info", std::string(28, 'W')}});
  TemplatePicker p(nullptr, list);
  p.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
  QAbstractItemModel* rows = p.list()->model();
  const QFontMetricsF detail_metrics(chrome_font(8));
  int whole = 0;
  for (int r = 0; r < rows->rowCount(); ++r) {
    const QModelIndex row = rows->index(r, 0);
    const QString detail = row.data(TemplateRows::DetailRole).toString();
    if (detail.isEmpty()) continue;
    SCOPED_TRACE(detail.toStdString());
    // The list paints each row as wide as its viewport.
    QRect shown = p.list()->visualRect(row);
    shown.setWidth(p.list()->viewport()->width());
    const TemplateRowDelegate::Layout l = TemplateRowDelegate::layout(shown, row);
    EXPECT_LE(detail_metrics.horizontalAdvance(l.detail), l.detail_box.width());
    EXPECT_TRUE(l.row.contains(l.detail_box));
    EXPECT_LT(l.name_box.right(), l.detail_box.left());
    // A detail may take up to a third of the row: in a row 390 pixels wide, one of 130 pixels
    // stays whole and a wider one ends in an ellipsis.
    if (detail_metrics.horizontalAdvance(detail) <= l.row.width() / 3) {
      EXPECT_EQ(l.detail, detail);
      ++whole;
    } else {
      EXPECT_TRUE(l.detail.endsWith(QChar(0x2026)));
    }
  }
  // Without this the loop could pass with no detail ever shown whole.
  EXPECT_GT(whole, 0);
  EXPECT_TRUE(
      rows->index(rows->rowCount() - 1, 0).data(TemplateRows::DetailRole).toString().startsWith("WWW"));
}

// Lists and names far beyond what a window shows: rows are made as they are shown, texts cut to a row.
TEST(TemplatePicker, HugeListsAndNamesOpenWithRowsCutToWhatTheyShow) {
  Json list = Json::array();
  for (int i = 0; i < 200000; ++i) list.push_back(Json{{"name", "Vorlage " + std::to_string(i)}});
  // 20 << 20 is 20971520 characters, far more than a row may pass on to be drawn.
  list[1]["name"] = std::string(20 << 20, 'N');
  list[2]["name"] = 42;  // a name stored as a number shows in its JSON form
  TemplatePicker p(nullptr, list);
  p.show();
  QAbstractItemModel* rows = p.list()->model();
  ASSERT_EQ(rows->rowCount(), 200000);
  EXPECT_EQ(rows->index(1, 0).data().toString(), QString(static_cast<qsizetype>(TEMPLATE_ROW_CHARS), 'N'));
  EXPECT_EQ(rows->index(2, 0).data().toString(), "42");
  EXPECT_EQ(rows->index(199999, 0).data().toString(), "Vorlage 199999");
  // The last row must be scrolled into view first, or its rectangle would lie outside the viewport
  // and the click would miss it.
  p.list()->scrollToBottom();
  const QModelIndex last = rows->index(199999, 0);
  QTest::mouseClick(p.list()->viewport(), Qt::LeftButton, {}, p.list()->visualRect(last).center());
  EXPECT_EQ(p.chosen(), 199999u);
}

TEST_F(ManagerFixture, HugeListsOpenAndMoveWithRowsCutToWhatTheyShow) {
  store.list() = Json::array();
  for (int i = 0; i < 200000; ++i) store.list().push_back(Json{{"name", "Vorlage " + std::to_string(i)}});
  store.list()[0]["name"] = std::string(20 << 20, 'N');
  TemplateManager m(nullptr, store, ports());
  m.show();
  auto* list = m.findChild<QListView*>("template_list");
  ASSERT_EQ(list->model()->rowCount(), 200000);
  // The manager puts two spaces before each name; they come on top of the character limit and do
  // not count towards it.
  EXPECT_EQ(list->model()->index(0, 0).data().toString(),
            "  " + QString(static_cast<qsizetype>(TEMPLATE_ROW_CHARS), 'N'));
  // The details of the huge name are cut as well.
  EXPECT_EQ(m.selected(), 0u);
  EXPECT_LT(m.detail_name()->text().size(), 10000);
  EXPECT_TRUE(m.detail_name()->text().startsWith("NNNN"));
  m.refresh_list(199999);
  EXPECT_EQ(m.selected(), 199999u);
  EXPECT_EQ(m.detail_name()->text(), "Vorlage 199999");
  // The selection follows the moved template: it goes from 199999 to 199998, and both store and
  // view show the name at its new place.
  m.move(-1);
  EXPECT_EQ(m.selected(), 199998u);
  EXPECT_EQ(template_name(store.at(199998)), "Vorlage 199999");
  EXPECT_EQ(list->model()->index(199998, 0).data().toString(), "  Vorlage 199999");
}
