/*
 * Exercises the side panel's widgets: the project data box, the properties text with its two
 * buttons, and the status legend. A click passes an operation name to the callback given at
 * construction, and the tests collect those names or react to them. Content goes the other way,
 * through rebuild() and update_info(), so data has to be fed in before the shown state is read.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "app/side_panel.h"

using namespace kolvera;

TEST(ProjectBoxRows, NonEmptyFieldsInBoxOrder) {
  Project empty;
  // A new Project already carries revision "A", so it has to be cleared to get a record with no
  // rows.
  empty.revision.clear();
  Project full;
  // Each field holds its own name plus "!", so an expected row such as {"AP", "ansprechp!"} shows
  // which field feeds which label.
  for (std::string_view f : Project::_FIELDS) *full.field(f) = std::string(f) + "!";
  Project some;
  some.kunde = "Stadtwerke";
  some.info = "Zeile 1\nZeile 2";
  some.revision = "";
  struct Case {
    const char* what;
    Project p;
    std::vector<ProjectRow> want;
  } cases[] = {
      {"new project: only the revision", Project{}, {{"Rev.", "A"}}},
      {"every field empty", empty, {}},
      {"revision before info, unlike the record",
       full,
       {{"Firma", "firma!"},
        {"Ersteller", "ersteller!"},
        {"Kunde", "kunde!"},
        {"AP", "ansprechp!"},
        {"Adresse", "adresse!"},
        {"Tel.", "telefon!"},
        {"E-Mail", "email!"},
        {"Rev.", "revision!"},
        {"Info", "info!"}}},
      {"values as stored", some, {{"Kunde", "Stadtwerke"}, {"Info", "Zeile 1\nZeile 2"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(project_box_rows(c.p), c.want) << c.what;
}

TEST(ProjectBox, RowsOrNoDataLabelAndTheEditButton) {
  std::vector<std::string> ops;
  ProjectBox box([&](const std::string& op) { ops.push_back(op); });
  box.rebuild(Project{});
  EXPECT_EQ(box.shown_rows(), (std::vector<std::pair<std::string, std::string>>{{"Rev.:", "A"}}));
  EXPECT_EQ(box.no_data_text(), "");

  Project empty;
  empty.revision.clear();
  box.rebuild(empty);
  EXPECT_TRUE(box.shown_rows().empty());
  EXPECT_EQ(box.no_data_text(), "(No project data – ✏ to edit)");

  Project p;
  p.firma = "<b>Netz & Co</b>";
  box.rebuild(p);
  EXPECT_EQ(box.shown_rows(), (std::vector<std::pair<std::string, std::string>>{
                                  {"Firma:", "<b>Netz & Co</b>"}, {"Rev.:", "A"}}));

  box.edit_button()->click();
  EXPECT_EQ(ops, std::vector<std::string>{"edit_project"});
}

TEST(ProjectBox, LongValuesWrapAndAreNeverCutOff) {
  ProjectBox box([](const std::string&) {});
  Project p;
  p.email = "ein.sehr.langer.name.ohne.leerzeichen.und.ohne.bindestrich@beispielunternehmen.de";
  p.info = "Zeile 1\nZeile 2";
  box.rebuild(p);
  box.resize(300, 400);
  box.show();
  // Heights are meaningful only after the show and resize events have been handled and the layout
  // has run.
  QCoreApplication::processEvents();
  for (QLabel* val : box.findChildren<QLabel*>("value")) {
    const QString text = val->text();
    const int one_line = val->fontMetrics().height();
    // The default revision fits on one line, so the two-line minimum does not apply to it.
    if (text == "A") continue;
    // Laid out at most 200 wide, the value needs several lines, and the label is given all of them.
    EXPECT_LE(val->sizeHint().width(), 200) << text.toStdString();
    EXPECT_GE(val->height(), 2 * one_line) << text.toStdString();
    EXPECT_GE(val->height(), val->heightForWidth(val->width())) << text.toStdString();
  }
}

TEST(ProjectBox, RebuildFromItsOwnEditButton) {
  // After a saved edit the box is rebuilt while the click of its "✏" button is still being delivered.
  ProjectBox* self = nullptr;
  int runs = 0;
  ProjectBox box([&](const std::string&) {
    ++runs;
    Project p;
    p.kunde = "K" + std::to_string(runs);
    self->rebuild(p);
  });
  // The callback needs the box that owns it, so the pointer is set after construction and before
  // the first click.
  self = &box;
  box.edit_button()->click();
  QCoreApplication::processEvents();
  box.edit_button()->click();
  // processEvents() does not promise to carry out deleteLater() requests; sending them explicitly
  // makes any widget discarded that way really go before the box is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(box.shown_rows(),
            (std::vector<std::pair<std::string, std::string>>{{"Kunde:", "K2"}, {"Rev.:", "A"}}));
}

namespace {

// ops is declared before panel, so it exists before the callback can run and outlives it. The
// callback captures this, so a fixture must stay where it was built and not be copied.
struct PanelFixture {
  Document doc;
  std::int64_t node = 0, cable = 0;
  std::vector<std::string> ops;
  PropertiesPanel panel{[this](const std::string& op) { ops.push_back(op); }};

  PanelFixture() {
    node = doc.add_node(Num(0), Num(0), "<i>Core</i> &amp;").id;
    const std::int64_t other = doc.add_node(Num(0), Num(0), "Edge").id;
    doc.nodes.find(node)->ip = "10.0.0.1";
    cable = doc.add_connection(node, other).id;
  }
};

}  // namespace

TEST(PropertiesPanel, ShowsTheSelectionAsPlainTextAndFollowsItWithItsButtons) {
  PanelFixture f;
  struct Case {
    const char* what;
    std::optional<std::int64_t> node, conn;
    bool enabled;
  } cases[] = {
      {"device", f.node, std::nullopt, true},
      {"cable", std::nullopt, f.cable, true},
      {"device and cable", f.node, f.cable, true},
      {"nothing", std::nullopt, std::nullopt, false},
      {"a device that is gone", 999, std::nullopt, false},
  };
  // One panel runs through the cases in order, so the last two also prove that earlier text is
  // removed and the buttons are disabled again.
  for (const Case& c : cases) {
    f.panel.update_info(f.doc, c.node, c.conn);
    const std::string want = runs_text(properties_text(f.doc, c.node, c.conn));
    EXPECT_EQ(f.panel.info_text()->toPlainText().toStdString(), want) << c.what;
    EXPECT_EQ(f.panel.edit_btn()->isEnabled(), c.enabled) << c.what;
    EXPECT_EQ(f.panel.del_btn()->isEnabled(), c.enabled) << c.what;
    EXPECT_TRUE(f.panel.info_text()->isReadOnly()) << c.what;
  }
}

TEST(PropertiesPanel, RunsKeepTheirLooks) {
  PanelFixture f;
  f.panel.update_info(f.doc, f.node, std::nullopt);
  const QTextDocument* d = f.panel.info_text()->document();
  // First line: the name in the heading look; second: the address in its own colour.
  const QTextCharFormat name = d->findBlockByNumber(0).begin().fragment().charFormat();
  EXPECT_EQ(name.foreground().color().name().toStdString(), "#4fa3f7");
  EXPECT_EQ(name.fontWeight(), QFont::Bold);
  const QTextCharFormat ip = d->findBlockByNumber(1).begin().fragment().charFormat();
  EXPECT_EQ(ip.foreground().color().name().toStdString(), "#7dd3fc");
  EXPECT_NE(ip.fontWeight(), QFont::Bold);
}

TEST(PropertiesPanel, ButtonsRunTheirOperations) {
  PanelFixture f;
  // A selection must come first: without one the buttons are disabled, and click() on a disabled
  // button does nothing.
  f.panel.update_info(f.doc, f.node, std::nullopt);
  f.panel.edit_btn()->click();
  f.panel.del_btn()->click();
  EXPECT_EQ(f.ops, (std::vector<std::string>{"edit_selected", "delete_selected"}));
}

TEST(StatusLegend, SameColoursAsTheDeviceStates) {
  // Colours are compared by position, so the legend must list the states in the order of
  // STATUS_COLORS; the size check stops the test before an index can run past either table.
  ASSERT_EQ(status_legend().size(), std::size(Node::STATUS_COLORS));
  for (std::size_t i = 0; i < status_legend().size(); ++i)
    EXPECT_EQ(status_legend()[i].color, Node::STATUS_COLORS[i].color) << status_legend()[i].name;
}
