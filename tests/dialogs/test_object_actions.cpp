/*
 * Tests the actions that turn dialog answers into document changes: connecting devices, editing
 * cables, notes and project data, and handling pictures. A test scripts what the editors and
 * choosers reply, calls a method of actions, and then reads the host, which records undo steps,
 * status lines, redraws and the modified flag. The shared rule is that an applied change takes one
 * undo step, and undo_once() brings back the text that now() gave before, while a cancelled one
 * leaves document and undo stack alone. The zone dialog and picture loading stop earlier: they
 * return an answer or set a pending picture without changing the document.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "action_fixture.h"
#include "common/texts.h"

using namespace kolvera;
using namespace kolvera::testing_dialogs;

namespace {

// The label differs from the "alt" that ConnectTable gives its existing cables, so a test can tell
// whether the editor's answer was applied.
CableAnswer fibre() {
  CableAnswer a;
  a.cable_type = "LWL Multimode";
  a.stecker_a = "LC";
  a.stecker_b = "SC";
  a.kabel_bezeichnung = "OM3";
  a.meter = "12";
  return a;
}

struct CableActions : ActionFixture {
  std::int64_t a = 0, b = 0, c = 0;
  // Adds the devices directly to the document, which takes no undo step. It assigns the ids anew
  // on each run, so ConnectTable can call it again after replacing the document.
  void SetUp() override {
    set_language("de");
    a = host.document.add_node(0, 0, "Core").id;
    b = host.document.add_node(300, 0, "Edge").id;
    c = host.document.add_node(600, 0, "Access").id;
  }
};

}  // namespace

TEST_F(CableActions, ConnectTable) {
  // Each case starts from a project with the given cables between Core and Edge, three pending bend points,
  // and a chooser/editor script.
  struct Case {
    const char* name;
    // The order within a pair is the stored direction. A cable from Edge to Core counts as joining
    // the two just as well, so connecting Core to Edge still opens the chooser.
    std::vector<std::pair<int, int>> existing;  // 0 = Core, 1 = Edge
    ChooserAnswer chooser;
    bool editor_confirms;
    ConnectOutcome want;
    // The calls in the order made, joined by commas. A cancelled chooser must not be followed by a
    // cable entry.
    const char* want_calls;
    int want_cables;
    std::optional<int> edited;  // index into existing
  } cases[] = {
      {"new pair", {}, {}, true, ConnectOutcome::Created, "cable Core|Edge", 1, std::nullopt},
      {"new pair, editor cancelled",
       {},
       {},
       false,
       ConnectOutcome::Cancelled,
       "cable Core|Edge",
       0,
       std::nullopt},
      {"joined the other way, new",
       {{1, 0}},
       {ChooserAnswer::Action::New, 0},
       true,
       ConnectOutcome::Created,
       "chooser Core|Edge,cable Core|Edge",
       2,
       std::nullopt},
      {"two joined, edit second",
       {{0, 1}, {1, 0}},
       {ChooserAnswer::Action::Edit, 1},
       true,
       ConnectOutcome::Edited,
       "chooser Core|Edge,cable Core|Edge",
       2,
       1},
      {"edit without a selection",
       {{0, 1}, {1, 0}},
       {ChooserAnswer::Action::Edit, 0},
       true,
       ConnectOutcome::Edited,
       "chooser Core|Edge,cable Core|Edge",
       2,
       0},
      {"chooser cancelled",
       {{0, 1}},
       {ChooserAnswer::Action::Cancel, 0},
       true,
       ConnectOutcome::Cancelled,
       "chooser Core|Edge",
       1,
       std::nullopt},
      {"edit, editor cancelled",
       {{0, 1}},
       {ChooserAnswer::Action::Edit, 0},
       false,
       ConnectOutcome::Cancelled,
       "chooser Core|Edge,cable Core|Edge",
       1,
       std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeHost fresh;
    // The fixture lives through the whole table, so each case clears by hand what the one before
    // left. The document is replaced before SetUp, because the devices have to go into the new
    // one.
    host.document = Document{};
    host.undo.clear();
    host.modified = false;
    host.statuses.clear();
    editors.calls.clear();
    SetUp();
    std::vector<std::int64_t> ids;
    for (auto [s, d] : k.existing) {
      Connection& x = host.document.add_connection(s == 0 ? a : b, d == 0 ? a : b);
      // One bend point and an old label mark the existing cables, so that an edit that replaced
      // the bend points by the pending ones would show.
      x.waypoints = {{Num(1), Num(1)}};
      x.kabel_bezeichnung = "alt";
      ids.push_back(x.id);
    }
    editors.chooser = k.chooser;
    editors.cable = k.editor_confirms ? std::optional<CableAnswer>(fibre()) : std::nullopt;
    // The state after a first click on Core and three bend points. The 30.5 checks that a fraction
    // survives the way into the cable.
    host.st.connect_src = a;
    host.st.connect_waypoints = {{Num(10), Num(20)}, {Num(30), Num(20)}, {Num(30.5), Num(40)}};
    host.redrawn_with_pick.clear();
    host.info_updates = 0;
    // Taken last, when the case is fully set up. Both the cancelled cases and the undo at the end
    // compare with it.
    const std::string before = host.now();

    EXPECT_EQ(actions.finish_connection(a, b), k.want);

    std::string calls;
    for (const auto& s : editors.calls) calls += (calls.empty() ? "" : ",") + s;
    EXPECT_EQ(calls, k.want_calls);
    // The pick is gone on every way out, and the canvas drawn once without it.
    EXPECT_FALSE(host.st.connect_src);
    EXPECT_TRUE(host.st.connect_waypoints.empty());
    EXPECT_EQ(host.redrawn_with_pick, std::vector<bool>{false});
    EXPECT_EQ(static_cast<int>(host.document.connections.size()), k.want_cables);
    // The chooser has to list all cables between the pair, in either direction. Without existing
    // cables it does not open, so there is no list to check.
    if (k.existing.size() > 0) {
      EXPECT_EQ(editors.listed.size(), k.existing.size());
    }
    if (k.want == ConnectOutcome::Cancelled) {
      EXPECT_EQ(host.now(), before);
      EXPECT_TRUE(host.undo.empty());
      EXPECT_FALSE(host.modified);
      // No longer asks for a target: connect mode waits for the first device again.
      EXPECT_EQ(host.statuses, std::vector<std::string>{"Verbinde-Modus: erstes Gerät anklicken …"});
      EXPECT_EQ(host.info_updates, 0);
      continue;
    }
    // Creating and editing are alike up to here: one undo step, the modified flag and one status
    // line that names the devices in the order picked.
    EXPECT_EQ(host.undo.size(), 1u);
    EXPECT_TRUE(host.modified);
    EXPECT_EQ(host.statuses.back(), "Verbindung Core ↔ Edge gespeichert.");
    EXPECT_EQ(host.info_updates, 1);  // the panel counts the new cable
    if (k.edited) {
      // The chooser answers with a position in its list, which must lead to the right cable. In
      // "two joined, edit second" index 1 stands for the cable stored from Edge to Core, so the
      // editor has to show ids[1].
      EXPECT_EQ(editors.cable_shown, ids[*k.edited]);
      const Connection& e = *host.document.connections.find(ids[*k.edited]);
      EXPECT_EQ(e.kabel_bezeichnung, "OM3");
      EXPECT_EQ(e.waypoints, (std::vector<Point>{{Num(1), Num(1)}}));  // its own bend points stay
    } else {
      EXPECT_EQ(editors.cable_shown, std::nullopt);
      // A new cable is appended, so it is the last one. It runs from Core to Edge as picked, even
      // where the existing cable runs the other way.
      const Connection& n = host.document.connections.at_index(host.document.connections.size() - 1);
      EXPECT_EQ(n.src_id, a);
      EXPECT_EQ(n.dst_id, b);
      EXPECT_EQ(n.stecker_a, "LC");
      // The pending bend points have moved into the cable. The pick itself was already checked to
      // be empty.
      EXPECT_EQ(n.waypoints.size(), 3u);
      EXPECT_TRUE(n.waypoints[2] == (Point{Num(30.5), Num(40)}));
      EXPECT_FALSE(n.src_port || n.dst_port);
    }
    // A single undo takes back the whole cable together with its bend points.
    host.undo_once();
    EXPECT_EQ(host.now(), before);
  }
}

TEST_F(CableActions, StalePickAndSelfCableMakeNothing) {
  editors.cable = fibre();
  // Left over from the pick. They have to be cleared on refusal too, or the next cable could
  // inherit them.
  host.st.connect_waypoints = {{Num(1), Num(2)}};
  host.document.remove_node(a);  // the first device went away while the pick was pending
  EXPECT_EQ(actions.finish_connection(a, b), ConnectOutcome::Refused);
  EXPECT_TRUE(host.document.connections.empty());
  EXPECT_TRUE(editors.calls.empty());
  EXPECT_TRUE(host.st.connect_waypoints.empty());
  ASSERT_EQ(host.statuses.size(), 1u);

  // A device cannot be joined to itself. This is refused like the missing device, with a status
  // line of its own, hence two in total.
  EXPECT_EQ(actions.finish_connection(b, b), ConnectOutcome::Refused);
  EXPECT_TRUE(host.document.connections.empty());
  EXPECT_TRUE(host.undo.empty());
  EXPECT_EQ(host.statuses.size(), 2u);
}

TEST_F(CableActions, EditingACableTakesAnUndoStepAndMarksModified) {
  // A cable whose end has no device can still be edited. The editor then gets "?" in place of the
  // missing name.
  Connection& x = host.document.add_connection(a, 99);  // the target device is missing
  const std::int64_t id = x.id;
  const std::string before = host.now();

  // First the cancelled editor: it was opened, as the recorded call shows, but there is no undo
  // step and no modified flag.
  editors.cable.reset();
  EXPECT_FALSE(actions.edit_connection(id));
  EXPECT_EQ(editors.calls.back(), "cable Core|?");
  EXPECT_TRUE(host.undo.empty());
  EXPECT_FALSE(host.modified);

  editors.cable = fibre();
  // The editor's answer is applied even though one end is missing, and a single undo step covers
  // the whole edit.
  EXPECT_TRUE(actions.edit_connection(id));
  EXPECT_EQ(host.document.connections.find(id)->cable_type, "LWL Multimode");
  EXPECT_TRUE(host.modified);
  EXPECT_EQ(host.info_updates, 1);
  host.undo_once();
  EXPECT_EQ(host.now(), before);

  // An id without a cable gives false, the same result as a cancelled edit.
  EXPECT_FALSE(actions.edit_connection(12345));
}

TEST_F(CableActions, LengthStoredAsNumberStaysANumberUntilEdited) {
  // The lengths are JSON numbers here, one whole and one with a fraction. Both must be written
  // back without quotes as long as nobody edits them.
  auto doc = load_data_text(
      R"({"nodes": [{"id": 1, "x": 0, "y": 0, "name": "A"}, {"id": 2, "x": 0, "y": 0, "name": "B"}],
          "connections": [{"id": 5, "src_id": 1, "dst_id": 2, "meter": 54},
                          {"id": 6, "src_id": 1, "dst_id": 2, "meter": 2.5}]})");
  ASSERT_TRUE(doc) << doc.error();
  host.document = std::move(*doc);
  // Builds the text anew on each call, so the checks see the document as it is after the latest
  // edit.
  auto written = [&] { return host.written(); };
  EXPECT_NE(written().find(R"("meter": 54,)"), std::string::npos) << written();
  EXPECT_NE(written().find(R"("meter": 2.5,)"), std::string::npos);

  // The answer always carries the length as text. "54" equals the text of the stored number, so
  // the number stays and is written without quotes.
  CableAnswer same;  // saved with the length untouched
  same.meter = "54";
  editors.cable = same;
  ASSERT_TRUE(actions.edit_connection(5));
  EXPECT_NE(written().find(R"("meter": 54,)"), std::string::npos);

  CableAnswer typed;
  typed.meter = "55";
  editors.cable = typed;
  ASSERT_TRUE(actions.edit_connection(5));
  // The comparison is with the current value, not with the one loaded. "55" has already turned the
  // length into text, so typing "54" again gives the quoted "54".
  typed.meter = "54";  // typed back: still text now
  editors.cable = typed;
  ASSERT_TRUE(actions.edit_connection(5));
  EXPECT_NE(written().find(R"("meter": "54",)"), std::string::npos) << written();
}

TEST_F(ActionFixture, ZoneDialogAnswersWithoutChangingTheZone) {
  const std::int64_t id = host.document.add_zone(10, 20).id;
  const std::string before = host.now();
  // One round with an answer and one cancelled. Both are passed on as they are, and neither may
  // touch the document.
  for (const auto& answer : {std::optional<ZoneDialog::Answer>({"Serverraum", "#e63946", "#1f2937"}),
                             std::optional<ZoneDialog::Answer>()}) {
    editors.zone = answer;
    EXPECT_EQ(actions.zone_dialog(id), answer);
    EXPECT_EQ(editors.calls.back(), "zone " + std::to_string(id));
  }
  EXPECT_EQ(host.now(), before);  // the caller applies the answer with its own undo step
  EXPECT_TRUE(host.undo.empty());
  // An unknown zone gives an empty answer, which a caller cannot tell from a cancelled dialog.
  EXPECT_FALSE(actions.zone_dialog(999));
}

TEST_F(ActionFixture, NoteEditsTakeAnUndoStepAndMarkModified) {
  const std::int64_t id = host.document.add_textbox(40, 40).id;
  const std::string before = host.now();
  // applied is the wanted return value and also the wanted modified flag, as the two must agree.
  struct Case {
    std::optional<NoteAnswer> answer;
    bool applied;
  } cases[] = {{NoteAnswer{"Hallo\nWelt", "#52b788", "#1e3a5f"}, true},
               {NoteAnswer{"Notiz", "#facc15", std::nullopt}, true},
               {std::nullopt, false}};
  for (const Case& c : cases) {
    // Cleared for each case. The flag set by an applied edit would otherwise still be on when the
    // cancelled one is checked.
    host.modified = false;
    editors.note = c.answer;
    EXPECT_EQ(actions.edit_textbox(id), c.applied);
    EXPECT_EQ(host.modified, c.applied);
    if (!c.applied) {
      EXPECT_EQ(host.now(), before);
      EXPECT_TRUE(host.undo.empty());
      continue;
    }
    const TextBox& t = *host.document.textboxes.find(id);
    // The stored fields are put back into an answer, so one comparison covers text, colour and
    // background. In the second case the empty background has to arrive as empty.
    EXPECT_EQ((NoteAnswer{t.text, t.color, t.bg_color}), *c.answer);
    ASSERT_EQ(host.undo.size(), 1u);
    // Brings the note back to its first state and empties the undo stack. The cases that follow
    // rely on both.
    host.undo_once();
    EXPECT_EQ(host.now(), before);
  }
  EXPECT_FALSE(actions.edit_textbox(999));
}

TEST_F(ActionFixture, CustomerDataEdit) {
  host.document.project.firma = "Alt";
  // Cancelled first: nothing is marked as modified and the box is not rebuilt.
  editors.project.reset();
  EXPECT_FALSE(actions.edit_project());
  EXPECT_FALSE(host.modified);
  EXPECT_EQ(host.box_rebuilds, 0);

  // The editor returns a whole project, so the answer starts as a copy of the current one and
  // changes two fields. The emptied revision must be stored as empty.
  Project p = host.document.project;
  p.firma = "Neu GmbH";
  p.revision = "";
  editors.project = p;
  const std::string before = host.now();
  EXPECT_TRUE(actions.edit_project());
  EXPECT_EQ(host.document.project.firma, "Neu GmbH");
  EXPECT_EQ(host.document.project.revision, "");
  EXPECT_TRUE(host.modified);
  // The box is rebuilt once for the applied edit. The cancelled attempt before it left the count
  // at 0.
  EXPECT_EQ(host.box_rebuilds, 1);
  host.undo_once();
  EXPECT_EQ(host.now(), before);
}

TEST_F(ActionFixture, PictureToolLoadsAndPlaces) {
  QTemporaryDir dir;
  const std::string png = (dir.path() + "/plan.png").toStdString();
  ASSERT_TRUE(QImage(1200, 900, QImage::Format_ARGB32).save(QString::fromStdString(png)));
  const std::string broken = (dir.path() + "/broken.png").toStdString();
  {
    // The file starts with a PNG signature and then holds plain text, so neither its name nor its
    // first bytes give it away and the load fails only on decoding. The block closes it before it
    // is used.
    QFile f(QString::fromStdString(broken));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n not really");
  }

  files.open.reset();  // cancelled: nothing pending
  EXPECT_FALSE(actions.insert_picture());
  // The request is recorded even if the user cancels, so the filters can be checked here.
  EXPECT_EQ(files.asked.filters.size(), 2u);
  EXPECT_FALSE(host.st.image_mode);

  files.open = png;
  ASSERT_TRUE(actions.insert_picture());
  ASSERT_TRUE(host.st.pending_cimg_data);
  EXPECT_TRUE(host.st.image_mode);
  // 1200 x 900 is brought down to a third, 400 x 300, with the proportions kept. This is the size
  // for placing.
  EXPECT_EQ(host.st.pending_cimg_data->width.value(), 400);
  EXPECT_EQ(host.st.pending_cimg_data->height.value(), 300);
  EXPECT_EQ(host.st.pending_cimg_data->filename, "plan.png");
  EXPECT_EQ(host.tool_active, true);

  // A broken file and a cancelled dialog both keep the picture that is pending.
  files.open = broken;
  EXPECT_FALSE(actions.insert_picture());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "error");
  EXPECT_EQ(boxes.shown[0].title, "Fehler");
  files.open.reset();
  EXPECT_FALSE(actions.insert_picture());
  ASSERT_TRUE(host.st.pending_cimg_data);
  EXPECT_EQ(host.st.pending_cimg_data->filename, "plan.png");
  // Loading only makes the picture pending. The document has not changed yet, so there is nothing
  // to undo.
  EXPECT_TRUE(host.undo.empty());
}

TEST_F(ActionFixture, PictureContextMenuActions) {
  const std::int64_t id = host.document.add_canvas_image(0, 0, "").id;
  // Opening the menu already selects the picture, even if it is then dismissed. Selecting takes no
  // undo step.
  editors.menu.reset();  // dismissed
  actions.picture_context_menu(id, 5, 5);
  EXPECT_EQ(host.st.selected_cimg, id);
  EXPECT_TRUE(host.undo.empty());

  editors.menu = PictureMenuChoice{PictureMenuChoice::Kind::Preset, 4};  // "Rot"
  actions.picture_context_menu(id, 5, 5);
  // The border passed to the menu is the one from before the choice. The picture had none,
  // although it is red by now.
  EXPECT_EQ(editors.menu_border, std::nullopt);
  EXPECT_EQ(host.document.canvas_images.find(id)->border_color, "#ef4444");
  EXPECT_TRUE(host.modified);
  EXPECT_EQ(host.undo.size(), 1u);

  editors.menu = PictureMenuChoice{PictureMenuChoice::Kind::Custom, 0};
  editors.color.reset();
  actions.picture_context_menu(id, 5, 5);
  // The chooser starts at the picture's current border, the red set just before. The undo count
  // staying at 1 shows that the step is not taken until a colour has been chosen.
  EXPECT_EQ(editors.color_initial, "#ef4444");
  EXPECT_EQ(host.undo.size(), 1u);  // a cancelled chooser changes nothing
  editors.color = "#123456";
  actions.picture_context_menu(id, 5, 5);
  EXPECT_EQ(host.document.canvas_images.find(id)->border_color, "#123456");

  // The first preset removes the border: the field becomes empty instead of holding a colour.
  editors.menu = PictureMenuChoice{PictureMenuChoice::Kind::Preset, 0};  // "Kein Rahmen"
  actions.picture_context_menu(id, 5, 5);
  EXPECT_FALSE(host.document.canvas_images.find(id)->border_color);

  // Taken after the border changes, so the undo below has to restore just the deletion.
  const std::string before = host.now();
  editors.menu = PictureMenuChoice{PictureMenuChoice::Kind::Delete, 0};
  actions.picture_context_menu(id, 5, 5);
  EXPECT_FALSE(host.document.canvas_images.contains(id));
  // Deleting also tells the host to forget this picture by its id and clears the selection, which
  // would otherwise point to a picture that no longer exists.
  EXPECT_EQ(host.forgotten, std::vector<std::int64_t>{id});
  EXPECT_FALSE(host.st.selected_cimg);
  host.undo_once();
  EXPECT_EQ(host.now(), before);

  actions.picture_context_menu(999, 5, 5);  // no such picture: no menu, selection unchanged
  EXPECT_EQ(editors.menu_border, std::nullopt);
}
