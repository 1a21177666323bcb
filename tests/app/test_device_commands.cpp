/*
 * Runs device commands by name on a whole App whose dialogs are replaced by scripted ports. A test
 * queues the answers, runs a command, then checks the document along with traces such as undo
 * depth, change log, status text and the forms the editor was given. One further test checks the
 * placement arithmetic by itself.
 */
#include <gtest/gtest.h>

#include <deque>

#include <QDir>
#include <QFileInfo>

#include "app/app.h"
#include "app/device_wiring.h"
#include "common/paths.h"
#include "common/texts.h"
#include "support/scripted_ports.h"

using namespace kolvera;

namespace {

// Each call records the form it was given, even when the answer is a cancel, then takes the next
// answer from the front. A queued nullopt and an empty queue both count as cancelling.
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

// Unlike the editor's queue, the answer is not used up: it holds for each call until a test
// changes it. Empty means cancelled, otherwise it is the index of the template.
struct ScriptedPicker : TemplatePickerPort {
  std::optional<std::size_t> answer;
  int opened = 0;
  std::optional<std::size_t> pick(const Json&) override {
    ++opened;
    return answer;
  }
};

struct NoFiles : FileChooser {
  std::optional<std::string> open_file(const OpenFileRequest&) override { return std::nullopt; }
  std::optional<std::string> save_file(const SaveFileRequest&) override { return std::nullopt; }
};

// Sets three fields only; the rest keep their defaults, which the editing test relies on to see a
// room cleared.
DeviceAnswer answer_named(std::string name) {
  DeviceAnswer a;
  a.name = std::move(name);
  a.haus = "Haus 2";
  a.status = "geplant";
  return a;
}

std::string last_log(App& app) {
  const Json& log = app.doc().changelog;
  return log.empty() ? "" : log.back().at("msg").get<std::string>();
}

// The ports are declared before `app`, which takes their addresses when it is built; members die
// in reverse order, so the ports also outlive it.
struct DeviceCommandsTest : ::testing::Test {
  kolvera::testing::ScriptedBoxes boxes;
  NoFiles files;
  ScriptedEditor editor;
  ScriptedPicker picker;
  App app{App::Ports{&files, &boxes, nullptr}};
  void SetUp() override {
    app.devices().set_editor(&editor);
    app.devices().set_template_picker(&picker);
  }
};

}  // namespace

TEST(DevicePlacement, CentredOnTheVisibleCanvasAndSnapped) {
  // The expected values fit the canvas middle in world units, less 110 and 30, rounded to steps of
  // 20. First row: 505 − 110 = 395 gives 400, and 310 − 30 = 280 stays. Third row: 200 − 30 = 170
  // is 8.5 steps, which goes to 8, so 160.
  struct Case {
    ViewState view;
    double w, h;
    double x, y;
  } cases[] = {
      {{}, 1010, 620, 400, 280},
      {{}, 1000, 600, 400, 280},              // 390 and 270: halves go to the even multiple
      {{}, 0, 0, 240, 160},                   // no size yet: 700 × 400
      {{2.0, 100, -40}, 1000, 600, 80, 140},  // (500 − 100) / 2 − 110 = 90 → 80
  };
  for (const Case& c : cases) {
    const Point p = new_device_position(c.view, c.w, c.h);
    EXPECT_EQ(p.x.value(), c.x) << c.w << "x" << c.h;
    EXPECT_EQ(p.y.value(), c.y) << c.w << "x" << c.h;
  }
}

TEST_F(DeviceCommandsTest, AddingADeviceWithUndo) {
  // A cancelled editor must leave no trace: no device, undo step, log entry or modified mark. The
  // recorded form proves that the editor was really asked.
  editor.answers = {std::nullopt};
  app.run("add_node");
  EXPECT_EQ(app.doc().nodes.size(), 0u);
  EXPECT_EQ(app.editor().history().undo_depth(), 0u);
  EXPECT_FALSE(app.session().modified());
  EXPECT_TRUE(app.doc().changelog.empty());
  ASSERT_EQ(editor.forms.size(), 1u);
  EXPECT_TRUE(editor.forms[0].is_new());

  editor.answers = {answer_named("Core")};
  app.run("add_node");
  ASSERT_EQ(app.doc().nodes.size(), 1u);
  const Node& n = *app.doc().nodes.begin();
  EXPECT_EQ(n.name, "Core");
  EXPECT_EQ(n.haus, "Haus 2");
  EXPECT_EQ(n.status, "geplant");
  EXPECT_EQ(app.state().selected_node, n.id);
  EXPECT_EQ(app.status_text(), "'Core' hinzugefügt.");
  EXPECT_EQ(last_log(app), "Gerät hinzugefügt: Core");
  EXPECT_TRUE(app.session().modified());

  app.run("undo");
  EXPECT_EQ(app.doc().nodes.size(), 0u);
}

TEST_F(DeviceCommandsTest, EditingTheSelectedDeviceWithUndo) {
  // Added straight to the document, so no undo step exists yet and the depth of 0 checked below
  // holds. Later checks look the device up by id instead of relying on this reference after an
  // edit or undo.
  Node& n = app.doc().add_node(Num(40), Num(60), "Alt");
  n.raum = "R1";
  const std::int64_t id = n.id;
  app.editor().select_node(id);

  editor.answers = {std::nullopt};
  app.run("edit_selected");
  EXPECT_EQ(app.editor().history().undo_depth(), 0u);
  ASSERT_EQ(editor.forms.size(), 1u);
  EXPECT_EQ(editor.forms[0].raum, "R1");
  EXPECT_FALSE(editor.forms[0].is_new());

  // The answer carries no room, so "R1" is overwritten with an empty text, while the position,
  // which the editor does not supply here, stays at 40.
  editor.answers = {answer_named("Neu")};
  app.run("edit_selected");
  const Node* e = app.doc().nodes.find(id);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->name, "Neu");
  EXPECT_EQ(e->raum, "");
  EXPECT_EQ(e->x.value(), 40);
  EXPECT_EQ(last_log(app), "Gerät bearbeitet: Alt");  // under the name it had
  EXPECT_EQ(app.state().selected_node, id);
  EXPECT_EQ(app.status_text(), "Bereit");  // no status message

  app.run("undo");
  e = app.doc().nodes.find(id);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->name, "Alt");
  EXPECT_EQ(e->raum, "R1");
}

TEST_F(DeviceCommandsTest, DeviceFromATemplate) {
  app.devices().templates().list() = default_vorlagen();
  // Cancelling the picker ends the command before the editor is opened.
  picker.answer.reset();
  app.run("add_from_template");
  EXPECT_EQ(picker.opened, 1);
  EXPECT_TRUE(editor.forms.empty());

  picker.answer = 1;
  // Two answers for two runs: the first cancels the editor after the template has filled its form,
  // the second accepts. The picker keeps answering 1 for both.
  editor.answers = {std::nullopt, answer_named("SW-48")};
  app.run("add_from_template");
  ASSERT_EQ(editor.forms.size(), 1u);
  EXPECT_EQ(editor.forms[0].name, "Switch 48-Port");
  EXPECT_EQ(editor.forms[0].info, "48x RJ45, 4x SFP+");
  EXPECT_EQ(editor.forms[0].rows().size(), 1u);
  EXPECT_EQ(app.doc().nodes.size(), 0u);  // cancelled editor: nothing
  EXPECT_EQ(app.editor().history().undo_depth(), 0u);

  app.run("add_from_template");
  ASSERT_EQ(app.doc().nodes.size(), 1u);
  EXPECT_EQ(app.doc().nodes.begin()->name, "SW-48");
  EXPECT_EQ(last_log(app), "Gerät hinzugefügt: SW-48");
  // Using a template neither changes the list nor writes it to disk.
  EXPECT_EQ(app.devices().templates().list(), default_vorlagen());
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(app.devices().templates().path())));
  app.run("undo");
  EXPECT_EQ(app.doc().nodes.size(), 0u);

  // With no templates a notice appears instead of the picker, whose count stays at the 3 of the
  // runs before.
  app.devices().templates().list() = Json::array();
  app.run("add_from_template");
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().title + "|" + boxes.shown.back().text, "Hinweis|" + T("msg_no_vorlagen"));
  EXPECT_EQ(picker.opened, 3);
}
