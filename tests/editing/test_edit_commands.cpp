/*
 * Runs the editor's commands for selecting, copying, pasting, duplicating, deleting and locking
 * against a real session. Each test fills the document directly, which records no undo step, sets
 * the selection in the EditorState, and then calls the command. The outcome is read from the
 * document, the selection, the recording UI and the undo history. Because setup is not recorded,
 * the undo depth counts the commands alone, and a text snapshot taken before a command can be
 * compared with the document after undo.
 */
#include <gtest/gtest.h>

#include <functional>

#include "editing/editor_fixture.h"

using namespace kolvera;
using namespace kolvera::test;

namespace {
// An empty result means that nothing was logged, which the delete cases rely on.
std::string last_log(const Document& d) {
  return d.changelog.empty() ? "" : d.changelog.back()["msg"].get<std::string>();
}
// Ids come in document order, so comparing the list checks the order as well as the members.
std::vector<std::int64_t> ids(const Document& d) {
  std::vector<std::int64_t> out;
  for (const Node& n : d.nodes) out.push_back(n.id);
  return out;
}
}  // namespace

TEST_F(EditorFixture, SelectAll) {
  // With no devices the command is silent: neither a message nor a redraw.
  ed->select_all();
  EXPECT_TRUE(ui.statuses.empty());
  EXPECT_EQ(ui.redraws, 0);
  for (int i = 0; i < 5; ++i) doc().add_node(Num(i), Num(0), "D");
  st.selected_tb = 1;
  st.selected_zone = 1;
  st.selected_conn = 4;
  ed->select_all();
  EXPECT_EQ(st.multi_selected, (std::set<std::int64_t>{1, 2, 3, 4, 5}));
  // The last device in document order becomes the single selection beside the full set.
  EXPECT_EQ(st.selected_node, 5);
  EXPECT_FALSE(st.selected_tb || st.selected_zone);
  // The note and zone selections are dropped, but a selected cable stays selected.
  EXPECT_EQ(st.selected_conn, 4);
  EXPECT_EQ(ui.last_status(), "5 Geräte ausgewählt");
  EXPECT_EQ(ui.infos, 0);
  EXPECT_EQ(ed->history().undo_depth(), 0u);
}

TEST_F(EditorFixture, CopyTakesTheDevicesAsTheyAre) {
  ed->copy_selected();
  EXPECT_EQ(ui.last_status(), "Nichts ausgewählt zum Kopieren.");
  EXPECT_FALSE(ed->clipboard());
  for (const char* n : {"A", "B", "C"}) doc().add_node(Num(0), Num(0), n);
  st.multi_selected = {1, 3, 99};
  ed->copy_selected();
  ASSERT_TRUE(ed->clipboard());
  EXPECT_EQ(ed->clipboard()->items.size(), 2u);  // an id no longer in the model is passed over
  EXPECT_EQ(ui.last_status(), "2 Geräte kopiert  –  Ctrl+V zum Einfügen");
  // A multi-selection of one counts only through the selected device.
  st.multi_selected = {1};
  st.selected_node = 2;
  ed->copy_selected();
  // The set {1} is ignored in favour of device 2, so B is copied and not A.
  EXPECT_TRUE(ed->clipboard()->single);
  EXPECT_EQ(ui.last_status(), "'B' kopiert  –  Ctrl+V zum Einfügen");
  // Nothing selected keeps the clipboard.
  st.multi_selected.clear();
  st.selected_node.reset();
  ed->copy_selected();
  EXPECT_EQ(ed->clipboard()->items.at(0).name, "B");
  EXPECT_FALSE(session->modified());
}

// Pasting one device again and again at an unchanged view: the cascade offset runs 20 … 100, 0, 20, and
// each coordinate is snapped on its own, halves to the even grid line.
TEST_F(EditorFixture, PasteCascade) {
  ed->paste();
  EXPECT_EQ(ui.last_status(), "Zwischenablage ist leer.");
  EXPECT_EQ(ed->history().undo_depth(), 0u);
  EXPECT_FALSE(ed->paste_offset());

  doc().add_node(Num(100), Num(60), "A");
  st.selected_node = 1;
  ed->copy_selected();
  // The card's centre goes to the canvas centre plus the offset, then its corner is snapped to a
  // grid of 20. For offset 20, x is 600 + 20 − 110 = 510, which is 25.5 lines and goes to 26, so
  // 520. For offset 40, 530 is 26.5 lines and also goes to 26, so x repeats. y is 350 + offset −
  // 30, a multiple of 20 each time, so it moves evenly.
  struct Step {
    int offset, x, y;
  } steps[] = {{20, 520, 340},  {40, 520, 360}, {60, 560, 380}, {80, 560, 400},
               {100, 600, 420}, {0, 480, 320},  {20, 520, 340}};
  // The original has id 1, so the first copy gets 2 and each paste takes the next one.
  std::int64_t expect_id = 2;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.offset);
    ed->paste();
    EXPECT_EQ(ed->paste_offset(), s.offset);
    const Node& n = doc().nodes.at_index(doc().nodes.size() - 1);
    EXPECT_EQ(n.id, expect_id++);
    EXPECT_EQ(n.x.i, s.x);
    EXPECT_EQ(n.y.i, s.y);
    EXPECT_EQ(st.selected_node, n.id);
    EXPECT_TRUE(st.multi_selected.empty());
    EXPECT_EQ(ui.last_status(), "'A' eingefügt.");
  }
  EXPECT_TRUE(doc().changelog.empty());  // a single device is not logged
  // Seven pastes make seven steps; the attempt with an empty clipboard added none.
  EXPECT_EQ(ed->history().undo_depth(), 7u);
}

TEST_F(EditorFixture, PasteAGroupKeepsItsLayoutAndIsOneStep) {
  for (auto [x, y] : {std::pair{100, 100}, {400, 100}, {100, 300}}) doc().add_node(Num(x), Num(y), "G");
  st.multi_selected = {1, 2, 3};
  ed->copy_selected();
  // No note has this id. It only shows that a paste leaves the note selection alone.
  st.selected_tb = 7;
  const std::string before = content_text(doc());
  ui.w = 0;  // no size reported yet: an 800 × 600 canvas
  ui.h = 0;
  ed->paste();
  ASSERT_EQ(ids(doc()), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
  std::vector<std::pair<std::int64_t, std::int64_t>> at;
  for (std::int64_t id : {4, 5, 6}) at.emplace_back(doc().nodes.find(id)->x.i, doc().nodes.find(id)->y.i);
  // The first card's centre (210, 130) goes to (420, 320), the canvas centre plus 20, so the group
  // shifts by (210, 190). Each card is then snapped on its own: x 310 is 15.5 lines and becomes
  // 320, while 610 is 30.5 lines and becomes 600. The gap of 300 therefore shrinks to 280, and the
  // layout is kept only to within the grid.
  EXPECT_EQ(at, (std::vector<std::pair<std::int64_t, std::int64_t>>{{320, 280}, {600, 280}, {320, 480}}));
  EXPECT_EQ(st.multi_selected, (std::set<std::int64_t>{4, 5, 6}));
  // The last pasted device becomes the single selection, as it does after selecting all.
  EXPECT_EQ(st.selected_node, 6);
  EXPECT_EQ(st.selected_tb, 7);
  EXPECT_EQ(last_log(doc()), "3 Geräte eingefügt");
  EXPECT_EQ(ui.last_status(), "3 Geräte eingefügt.");
  ed->undo();
  EXPECT_EQ(content_text(doc()), before);
}

// A copy leaves out the patch bridges and the background colour but keeps the patch rows, icon and
// status. The clipboard holds the device as it was when copied, while duplicating reads the
// document at the time of the call.
TEST_F(EditorFixture, CopiesHaveNoBridgesNoBackgroundAndTheirOwnPatchRows) {
  Node& a = doc().add_node(Num(100), Num(60), "A");
  a.patch_entries = {{"P", "1", "ankommend", "Z", {}}, {"P", "2", "abgehend", "Y", {}}};
  a.patch_bridges = {{"Brücke", 0, 1, {}}};
  a.bg_color = "#123456";
  a.icon_b64 = "aWNvbg==";
  a.status = "geplant";
  st.selected_node = 1;
  ed->copy_selected();
  // Later edits of the original do not reach the clipboard.
  doc().nodes.find(1)->name = "umbenannt";
  doc().nodes.find(1)->patch_entries.clear();
  ed->paste();
  ed->paste();
  // Pasting moved the selection to the new copy, so the original has to be selected again before
  // it is duplicated.
  st.selected_node = 1;
  ed->duplicate_selected();
  for (std::int64_t id : {2, 3}) {
    const Node& n = *doc().nodes.find(id);
    EXPECT_EQ(n.name, "A");
    EXPECT_EQ(n.patch_entries.size(), 2u);
    EXPECT_TRUE(n.patch_bridges.empty());
    EXPECT_EQ(n.bg_color, "");
    EXPECT_EQ(n.icon_b64, "aWNvbg==");
    EXPECT_EQ(n.status, "geplant");
  }
  // Editing the rows of one copy must reach neither the other copy nor the clipboard; shared rows
  // would show the new value in all of them.
  doc().nodes.find(2)->patch_entries[0].ziel = "anders";
  EXPECT_EQ(doc().nodes.find(3)->patch_entries[0].ziel, "Z");
  EXPECT_EQ(ed->clipboard()->items[0].patch_entries[0].ziel, "Z");
  const Node& dup = *doc().nodes.find(4);
  // The duplicate carries the later name, where the pasted copies still have the one from the time
  // of copying.
  EXPECT_EQ(dup.name, "umbenannt");
  EXPECT_TRUE(dup.patch_bridges.empty() && dup.bg_color.empty());
}

TEST_F(EditorFixture, Duplicate) {
  // Without a selection, duplicating says nothing, unlike copying, which reports that nothing is
  // selected.
  ed->duplicate_selected();
  EXPECT_TRUE(ui.statuses.empty());
  EXPECT_EQ(ed->history().undo_depth(), 0u);
  doc().add_node(Num(100), Num(60), "Kamera");
  doc().add_node(Num(100.5), Num(0), "B");
  st.selected_node = 1;
  st.multi_selected = {1, 2};
  // Only the selected device is duplicated, even though two are in the multi-selection, and that
  // set is left as it was.
  ed->duplicate_selected();
  const Node& c = *doc().nodes.find(3);
  // The copy lies 40 to the right and 40 below: (100, 60) becomes (140, 100).
  EXPECT_EQ(c.x.i, 140);
  EXPECT_EQ(c.y.i, 100);
  EXPECT_EQ(st.selected_node, 3);
  EXPECT_EQ(st.multi_selected, (std::set<std::int64_t>{1, 2}));
  EXPECT_EQ(ui.last_status(), "'Kamera' dupliziert.");
  EXPECT_EQ(last_log(doc()), "Gerät dupliziert: Kamera");
  st.selected_node = 2;
  ed->duplicate_selected();
  // A fractional coordinate survives: 100.5 + 40 = 140.5, where the snapping done by paste would
  // have given 140.
  EXPECT_TRUE(doc().nodes.find(4)->x.same(Num(140.5)));  // beside it, not snapped
  EXPECT_EQ(ed->history().undo_depth(), 2u);
}

namespace {

// Devices 1 … 5 named A … E; cables 1: A–B, 2: B–C, 3: C–D, 4: D–E, 5: C–(missing 99); a note, a
// picture and a zone.
void delete_fixture(Document& d) {
  for (const char* n : {"A", "B", "C", "D", "E"}) d.add_node(Num(0), Num(0), n);
  // Cable 5 ends at a device that does not exist, so that deleting it has to cope with a missing
  // name.
  for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 4}, {4, 5}, {3, 99}}) d.add_connection(a, b);
  d.add_textbox(Num(0), Num(0));
  d.add_canvas_image(Num(0), Num(0), "cGlj");
  d.add_zone(Num(0), Num(0));
}

// One selection and what must remain after deleting it. An empty status means that nothing may
// happen at all; an empty log beside a status means that the object goes without a changelog
// entry, as notes, pictures and zones do.
struct DeleteCase {
  const char* name;
  // The cases are built before the fixture exists, so each one carries a function that is applied
  // to the fixture's state later.
  std::function<void(EditorState&)> select;
  std::vector<std::int64_t> nodes_left, conns_left;
  std::size_t notes, pictures, zones;
  std::string status, log;  // "" for none
};

// EditorFixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Delete : public EditorFixture, public ::testing::WithParamInterface<DeleteCase> {};

}  // namespace

TEST_P(Delete, RemovesTheSelectionAndOneUndoBringsItBack) {
  const DeleteCase& c = GetParam();
  delete_fixture(doc());
  const std::string before = content_text(doc());
  // Device 2 is locked in all cases, so the cases that delete it also show that a lock does not
  // prevent deletion.
  st.locked_nodes = {2};
  c.select(st);
  ed->delete_selected();
  EXPECT_EQ(ids(doc()), c.nodes_left);
  std::vector<std::int64_t> conns;
  for (const Connection& k : doc().connections) conns.push_back(k.id);
  EXPECT_EQ(conns, c.conns_left);
  EXPECT_EQ(doc().textboxes.size(), c.notes);
  EXPECT_EQ(doc().canvas_images.size(), c.pictures);
  EXPECT_EQ(doc().zones.size(), c.zones);
  EXPECT_EQ(ui.last_status(), c.status);
  EXPECT_EQ(last_log(doc()), c.log);
  EXPECT_EQ(doc().changelog.size(), c.log.empty() ? 0u : 1u);
  // The case without a selection ends here: it has no undo step that could be taken back.
  if (c.status.empty()) {
    EXPECT_EQ(ed->history().undo_depth(), 0u);
    return;
  }
  EXPECT_EQ(ed->history().undo_depth(), 1u);
  ed->undo();
  EXPECT_EQ(content_text(doc()), before);
  // The lock set lives in the EditorState, which content_text does not cover, so it needs a check
  // of its own.
  EXPECT_EQ(st.locked_nodes, std::set<std::int64_t>{2});  // a deleted locked device comes back locked
}

// Deleting a device takes every cable that touches it. Devices 1, 2 and 3 take cables 1, 2, 3 and
// also 5, whose other end is missing, which leaves only 4. Device 4 takes cables 3 and 4, leaving
// 1, 2 and 5. The log names a cable by its two ends, with a question mark for an end that is not
// in the document.
INSTANTIATE_TEST_SUITE_P(
    Editor, Delete,
    ::testing::Values(DeleteCase{"MultiSelectionWithTheirCables",
                                 [](EditorState& s) {
                                   s.multi_selected = {1, 2, 3};
                                   s.selected_conn = 4;  // not at one of them: stays
                                 },
                                 {4, 5},
                                 {4},
                                 1,
                                 1,
                                 1,
                                 "3 Geräte gelöscht.",
                                 "3 Geräte gelöscht"},
                      DeleteCase{"OneDeviceAndItsCables",
                                 [](EditorState& s) { s.selected_node = 2; },
                                 {1, 3, 4, 5},
                                 {3, 4, 5},
                                 1,
                                 1,
                                 1,
                                 "'B' gelöscht.",
                                 "Gerät gelöscht: B"},
                      DeleteCase{"MultiSelectionOfOneCountsAsTheDevice",
                                 [](EditorState& s) {
                                   // A set of one does not count as a multi-selection: device 4 is
                                   // deleted and device 5 stays.
                                   s.multi_selected = {5};
                                   s.selected_node = 4;
                                 },
                                 {1, 2, 3, 5},
                                 {1, 2, 5},
                                 1,
                                 1,
                                 1,
                                 "'D' gelöscht.",
                                 "Gerät gelöscht: D"},
                      DeleteCase{"Cable",
                                 [](EditorState& s) { s.selected_conn = 2; },
                                 {1, 2, 3, 4, 5},
                                 {1, 3, 4, 5},
                                 1,
                                 1,
                                 1,
                                 "Verbindung gelöscht.",
                                 "Verbindung gelöscht: B ↔ C"},
                      DeleteCase{"CableToAMissingDevice",
                                 [](EditorState& s) { s.selected_conn = 5; },
                                 {1, 2, 3, 4, 5},
                                 {1, 2, 3, 4},
                                 1,
                                 1,
                                 1,
                                 "Verbindung gelöscht.",
                                 "Verbindung gelöscht: C ↔ ?"},
                      DeleteCase{"Note",
                                 [](EditorState& s) { s.selected_tb = 1; },
                                 {1, 2, 3, 4, 5},
                                 {1, 2, 3, 4, 5},
                                 0,
                                 1,
                                 1,
                                 "Notiz gelöscht.",
                                 ""},
                      DeleteCase{"Picture",
                                 [](EditorState& s) { s.selected_cimg = 1; },
                                 {1, 2, 3, 4, 5},
                                 {1, 2, 3, 4, 5},
                                 1,
                                 0,
                                 1,
                                 "Bild gelöscht.",
                                 ""},
                      DeleteCase{"Zone",
                                 [](EditorState& s) { s.selected_zone = 1; },
                                 {1, 2, 3, 4, 5},
                                 {1, 2, 3, 4, 5},
                                 1,
                                 1,
                                 0,
                                 "Zone gelöscht.",
                                 ""},
                      DeleteCase{
                          "Nothing", [](EditorState&) {}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 1, 1, 1, "", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// Several kinds of object are selected at once, and each call deletes only one of them. The first
// call takes the device and clears its selection, which lets the second call reach the picture.
TEST_F(EditorFixture, DeleteLeavesWhatTheCaseDoesNotName) {
  delete_fixture(doc());
  // A device with a note selected: the device goes, the note is only deselected.
  st.selected_node = 1;
  st.selected_tb = 1;
  st.selected_cimg = 1;
  st.drag_node = 1;
  ed->delete_selected();
  EXPECT_EQ(doc().textboxes.size(), 1u);
  // The drag target is cleared along with the device, so no id of a deleted device is left in the
  // state.
  EXPECT_FALSE(st.selected_tb || st.drag_node);
  EXPECT_EQ(st.selected_cimg, 1);
  // A picture with a zone selected: the zone stays selected, the picture's images go.
  st.selected_zone = 1;
  ed->delete_selected();
  EXPECT_TRUE(doc().canvas_images.empty());
  // A picture goes before a zone, so the zone is neither deleted nor deselected.
  EXPECT_EQ(st.selected_zone, 1);
  EXPECT_FALSE(st.selected_cimg);
  // The UI is told the id of the removed picture, exactly once over both calls.
  EXPECT_EQ(ui.removed_pictures, std::vector<std::int64_t>{1});
}

TEST_F(EditorFixture, Locks) {
  doc().add_node(Num(0), Num(0), "A");
  doc().add_node(Num(0), Num(0), "B");
  // The steps build on each other: the selection is reset before each one, but the locks carry
  // over. Locking two devices twice leaves both locked and reports 2 again, so the message counts
  // the devices addressed, not those that changed. Unlike copying and deleting, locking accepts a
  // set of one, and even id 7, which is not in the document. Unlocking without a selection
  // releases every device.
  struct Step {
    const char* op;
    std::function<void(EditorState&)> select;
    std::set<std::int64_t> locked;
    std::string status;
  } steps[] = {
      {"lock", [](EditorState&) {}, {}, "Kein Gerät ausgewählt."},
      {"lock",
       [](EditorState& s) {
         s.multi_selected = {1, 2};
       },
       {1, 2},
       "2 Gerät(e) gesperrt 🔒"},
      {"lock",
       [](EditorState& s) {
         s.multi_selected = {1, 2};
       },
       {1, 2},
       "2 Gerät(e) gesperrt 🔒"},
      {"unlock", [](EditorState& s) { s.selected_node = 2; }, {1}, "1 Gerät(e) entsperrt 🔓"},
      {"unlock", [](EditorState& s) { s.selected_node = 2; }, {1}, "1 Gerät(e) entsperrt 🔓"},
      {"lock", [](EditorState& s) { s.multi_selected = {7}; }, {1, 7}, "1 Gerät(e) gesperrt 🔒"},
      {"unlock", [](EditorState&) {}, {}, "Alle Geräte entsperrt 🔓"},
      {"lock", [](EditorState& s) { s.selected_node = 1; }, {1}, "1 Gerät(e) gesperrt 🔒"},
      {"unlock_all", [](EditorState&) {}, {}, "Alle Geräte entsperrt 🔓"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.status);
    // Cleared so that a step sees only its own selection; a leftover one would turn the unlock
    // without a selection into an unlock of single devices.
    st.multi_selected.clear();
    st.selected_node.reset();
    s.select(st);
    if (std::string(s.op) == "lock") ed->lock_selected();
    if (std::string(s.op) == "unlock") ed->unlock_selected();
    if (std::string(s.op) == "unlock_all") ed->unlock_all();
    EXPECT_EQ(st.locked_nodes, s.locked);
    EXPECT_EQ(ui.last_status(), s.status);
  }
  // Locks are not project content: changing them leaves the project unmodified, adds no undo step
  // and logs nothing.
  EXPECT_FALSE(session->modified());
  EXPECT_EQ(ed->history().undo_depth(), 0u);
  EXPECT_TRUE(doc().changelog.empty());
}
