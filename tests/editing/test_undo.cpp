#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <QTemporaryDir>

#include "common/files.h"
#include "editing/editor_fixture.h"

using namespace kolvera;
using namespace kolvera::test;

namespace {

// A project that has something in every part of the document.
void fill(Document& d) {
  d.project.firma = "Firma";
  d.project.kunde = "Kunde Ä";
  Node& a = d.add_node(Num(40), Num(60), "Switch");
  a.icon_b64 = std::string(3000, 'A');
  a.patch_entries.push_back({"P1", "1", "ankommend", "Raum 1", {}});
  a.patch_entries.push_back({"P1", "2", "abgehend", "Raum 2", {}});
  a.patch_bridges.push_back({"Brücke", 0, 1, {}});
  d.add_node(Num(300.5), Num(60), "Router");
  Connection& c = d.add_connection(1, 2);
  c.waypoints = {{Num(100), Num(200)}, {Num(150.0), Num(200)}};
  c.src_port = EndPort{"top", 0.25};
  d.add_textbox(Num(5), Num(6), "Hinweis\nzweite Zeile");
  d.add_canvas_image(Num(7), Num(8), std::string(5000, 'B')).border_color = "#ff0000";
  d.add_zone(Num(0), Num(0)).label = "Keller";
  d.changelog.push_back({{"ts", "01.02.2026 03:04"}, {"msg", "Gerät hinzugefügt: Switch"}});
  d.counters.conn = 9;  // counters above the ids stay as they are
  d.touch();
}

std::string text(const Document& d) {
  return project_data(d, JsonWriter::Style::Compact);
}

}  // namespace

// A device at x = 0; every "change" records a step and moves it one to the right, so x tells which state
// the model is in.
struct UndoCase {
  const char* name;
  std::vector<std::string> steps;
  int x;
  std::size_t undo_depth, redo_depth;
  std::string status;  // the last status text; "" when none was shown
};

class UndoSequence : public EditorFixture, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoSequence, EndsInTheExpectedState) {
  const UndoCase& c = GetParam();
  doc().add_node(Num(0), Num(0), "A");
  for (const std::string& s : c.steps) {
    if (s == "change") {
      ed->push_undo();
      doc().nodes.at_index(0).x = Num(doc().nodes.at_index(0).x.i + 1);
      doc().touch();
    } else if (s == "undo") {
      ed->undo();
    } else if (s == "redo") {
      ed->redo();
    } else if (s.starts_with("change*")) {
      for (int i = std::stoi(s.substr(7)); i > 0; --i) {
        ed->push_undo();
        doc().nodes.at_index(0).x = Num(doc().nodes.at_index(0).x.i + 1);
        doc().touch();
      }
    } else if (s.starts_with("undo*")) {
      for (int i = std::stoi(s.substr(5)); i > 0; --i) ed->undo();
    }
  }
  ASSERT_EQ(doc().nodes.size(), 1u);
  EXPECT_EQ(doc().nodes.at_index(0).x.i, c.x);
  EXPECT_EQ(ed->history().undo_depth(), c.undo_depth);
  EXPECT_EQ(ed->history().redo_depth(), c.redo_depth);
  EXPECT_EQ(ui.last_status(), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, UndoSequence,
    ::testing::Values(
        UndoCase{"UndoWithNothingRecorded", {"undo"}, 0, 0, 0, "Nichts zum Rückgängig machen."},
        UndoCase{"RedoWithNothingUndone", {"change", "redo"}, 1, 1, 0, "Nichts zum Wiederholen."},
        UndoCase{"UndoOne", {"change", "change", "undo"}, 1, 1, 1, "Rückgängig gemacht."},
        UndoCase{"UndoThenRedo", {"change", "change", "undo", "undo", "redo"}, 1, 1, 1, "Wiederholt."},
        UndoCase{"EmptyUndoLeavesRedo", {"change", "undo", "undo"}, 0, 0, 1, "Nichts zum Rückgängig machen."},
        UndoCase{"NewChangeClearsRedo",
                 {"change", "change", "undo", "change", "redo"},
                 2,
                 2,
                 0,
                 "Nichts zum Wiederholen."},
        UndoCase{"FiftyStepsOnly", {"change*51", "undo*50"}, 1, 0, 50, "Rückgängig gemacht."},
        UndoCase{"TheFirstStateIsGoneAfter51",
                 {"change*51", "undo*51"},
                 1,
                 0,
                 50,
                 "Nichts zum Rückgängig machen."},
        UndoCase{"BothStacksTogetherHoldFifty",
                 {"change*60", "undo*20", "change"},
                 41,
                 31,
                 0,
                 "Rückgängig gemacht."},
        UndoCase{
            "RedoPastTheLimitKeepsAll", {"change*50", "undo*50", "redo", "redo"}, 2, 2, 48, "Wiederholt."}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EditorFixture, UndoAndRedoRestoreTheWholeDocument) {
  fill(doc());
  const std::string before = content_text(doc());
  ed->push_undo();
  // Change every part of it.
  doc().project.firma = "Andere";
  doc().nodes.find(1)->patch_entries.clear();
  doc().nodes.find(2)->x = Num(301);  // same value, other kind
  doc().remove_node(1);
  doc().add_node(Num(1), Num(1), "Neu");
  doc().textboxes.clear();
  doc().canvas_images.find(1)->border_color.reset();
  doc().zones.find(1)->w = Num(10);
  doc().changelog.push_back({{"ts", "x"}, {"msg", "später"}});
  doc().touch();
  const std::string after = content_text(doc());
  ASSERT_NE(before, after);

  st.selected_node = 2;
  st.selected_tb = 1;
  st.multi_selected = {2, 3};
  ed->undo();
  EXPECT_EQ(content_text(doc()), before);
  // Each counter is raised by the records rebuilt, from the stored {2, 9, 1, 1, 1}.
  EXPECT_EQ(doc().counters, (IdCounters{4, 10, 2, 2, 2}));
  EXPECT_FALSE(st.selected_node);
  EXPECT_FALSE(st.selected_tb);
  EXPECT_TRUE(st.multi_selected.empty());
  ed->redo();
  EXPECT_EQ(content_text(doc()), after);
  // The stored {3, 9, 1, 1, 1} raised by two devices, a picture and a zone, and never below the counters
  // before the redo.
  EXPECT_EQ(doc().counters, (IdCounters{5, 10, 2, 2, 2}));
  EXPECT_EQ(doc().add_node(Num(0), Num(0)).id, 6);
}

// Ids given out after an undo or a redo are new since the project was loaded, so a lock kept across the
// step stays with the device it was set on.
TEST_F(EditorFixture, IdsNeverComeBackAfterUndoOrRedo) {
  for (int i = 0; i < 3; ++i) doc().add_node(Num(100 * i), Num(0));
  std::set<std::int64_t> seen{1, 2, 3};
  auto duplicate_first = [&] {
    ed->select_node(1);
    ed->duplicate_selected();
    const std::int64_t id = *st.selected_node;
    EXPECT_FALSE(seen.contains(id)) << id;
    EXPECT_FALSE(st.locked_nodes.contains(id)) << id;
    seen.insert(id);
    return id;
  };
  const std::int64_t copy = duplicate_first();
  st.locked_nodes.insert(copy);
  ed->undo();
  ASSERT_FALSE(doc().nodes.find(copy));
  const std::int64_t second = duplicate_first();  // the undone copy's id is not handed out again
  ed->undo();
  ed->redo();
  EXPECT_TRUE(doc().nodes.find(second));
  duplicate_first();
  ed->undo();
  ed->undo();  // back to the three devices
  ASSERT_EQ(doc().nodes.size(), 3u);
  // A paste of many devices undone: more ids were given out than the restored project holds records.
  ed->select_node(1);
  ed->copy_selected();
  for (int i = 0; i < 8; ++i) {
    ed->paste();
    seen.insert(*st.selected_node);
  }
  ed->undo();
  ed->undo();
  duplicate_first();
  // The same for the other kinds: a cable added and undone leaves its id behind.
  ed->push_undo();
  const std::int64_t cable = doc().add_connection(1, 2).id;
  ed->undo();
  ASSERT_TRUE(doc().connections.empty());
  EXPECT_GT(doc().add_connection(2, 3).id, cable);
}

TEST_F(EditorFixture, TheGeometryFollowsARestore) {
  doc().add_node(Num(0), Num(0), "A");
  (void)geo->cards();
  ed->push_undo();
  doc().nodes.at_index(0).x = Num(500);
  doc().touch();
  ASSERT_EQ(geo->card(1)->x, 500);
  ed->undo();
  EXPECT_EQ(geo->card(1)->x, 0);
}

TEST_F(EditorFixture, EveryStepMarksTheProjectModified) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("p.kvx").toStdString();
  doc().add_node(Num(0), Num(0), "A");
  ed->push_undo();
  EXPECT_TRUE(session->modified());
  doc().nodes.at_index(0).x = Num(40);
  ASSERT_TRUE(session->write(path));
  ASSERT_FALSE(session->modified());
  ed->undo();
  EXPECT_TRUE(session->modified());
  ASSERT_TRUE(session->write(path));
  ed->redo();
  EXPECT_TRUE(session->modified());
  ASSERT_TRUE(session->write(path));
  ed->undo();
  ed->undo();  // nothing left: no change, no mark
  ASSERT_TRUE(session->write(path));
  ed->undo();
  EXPECT_FALSE(session->modified());
}

TEST_F(EditorFixture, LocksSurviveUndoAndGesturesEnd) {
  doc().add_node(Num(0), Num(0), "A");
  doc().add_node(Num(0), Num(100), "B");
  ed->push_undo();
  doc().remove_node(2);
  st.locked_nodes = {1, 2};
  st.connect_mode = true;
  st.connect_src = 1;
  st.connect_waypoints = {{Num(1), Num(2)}};
  st.drag_node = 1;
  st.port_drag = PortDrag{1, CableEnd::Src, 1};
  st.wp_drag = WaypointDrag{1, 0};
  st.drag_zone = ZoneDrag{};
  st.sel_rect_start = CanvasPoint{1, 1};
  ed->undo();
  EXPECT_EQ(doc().nodes.size(), 2u);
  EXPECT_EQ(st.locked_nodes, (std::set<std::int64_t>{1, 2}));
  EXPECT_TRUE(st.connect_mode);
  EXPECT_FALSE(st.connect_src);
  EXPECT_TRUE(st.connect_waypoints.empty());
  EXPECT_FALSE(st.drag_node);
  EXPECT_FALSE(st.port_drag);
  EXPECT_FALSE(st.wp_drag);
  EXPECT_FALSE(st.drag_zone);
  EXPECT_FALSE(st.sel_rect_start);
  ed->redo();
  EXPECT_EQ(st.locked_nodes, (std::set<std::int64_t>{1, 2}));
}

TEST_F(EditorFixture, ALoadOrNewEmptiesBothStacksAndClearsLocks) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("other.kvx").toStdString();
  {
    Document other;
    other.add_node(Num(0), Num(0), "Fremd");
    ASSERT_TRUE(write_file_atomic(path, project_data(other, JsonWriter::Style::Indented)).ok());
  }
  for (const char* how : {"open", "open_recent", "new"}) {
    SCOPED_TRACE(how);
    doc().add_node(Num(0), Num(0), "A");
    ed->push_undo();
    ed->push_undo();
    ed->undo();
    st.locked_nodes = {1};
    ASSERT_EQ(ed->history().redo_depth(), 1u);
    const std::string h = how;
    const bool done = h == "open"          ? session->open_path(path)
                      : h == "open_recent" ? session->open_recent(path)
                                           : session->new_project();
    ASSERT_TRUE(done);
    EXPECT_EQ(ed->history().undo_depth(), 0u);
    EXPECT_EQ(ed->history().redo_depth(), 0u);
    EXPECT_TRUE(st.locked_nodes.empty());
    const std::string loaded = text(doc());
    ed->undo();
    EXPECT_EQ(ui.last_status(), "Nichts zum Rückgängig machen.");
    EXPECT_EQ(text(doc()), loaded);
  }
}

TEST_F(EditorFixture, AFailedOpenKeepsTheStacks) {
  doc().add_node(Num(0), Num(0), "A");
  ed->push_undo();
  EXPECT_FALSE(session->open_path("/nonexistent/x.kvx"));
  EXPECT_EQ(ed->history().undo_depth(), 1u);
}

namespace {

// Undoes every step, each giving back the state before it, then redoes them all; `states` holds the
// content before each step and, last, the content now.
void undo_and_redo_through(UndoHistory& h, Document& d, const std::vector<std::string>& states) {
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(h.undo(d));
    EXPECT_EQ(content_text(d), states[i - 1]) << i;
  }
  EXPECT_FALSE(h.undo(d));
  for (std::size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(h.redo(d));
    EXPECT_EQ(content_text(d), states[i]) << i;
  }
}

}  // namespace

// A snapshot shares the document's records until the document changes them: the chunk of a changed
// record is copied, the others stay shared, and each snapshot keeps what it captured, down to the kind of
// a number.
TEST(UndoHistory, SharesOnlyWhatDidNotChange) {
  Document d;
  fill(d);
  d.add_canvas_image(Num(70), Num(80), std::string(5000, 'C'));
  const std::string original = text(d);
  UndoHistory h;
  UndoSnapshot a = h.capture(d);
  d.nodes.find(1)->name = "Switch 2";
  d.canvas_images.at_index(0).x = Num(99);  // the other picture's data is not copied
  d.textboxes.at_index(0).text = "anders";
  d.zones.at_index(0).y = Num(0.0);  // same value as a real: a different file
  const std::string changed = text(d);
  UndoSnapshot b = h.capture(d);
  EXPECT_NE(a.nodes.shared.chunks[0], b.nodes.shared.chunks[0]);
  EXPECT_EQ(a.connections.shared.chunks[0], b.connections.shared.chunks[0]);
  EXPECT_NE(a.textboxes.shared.chunks[0], b.textboxes.shared.chunks[0]);
  ASSERT_EQ(b.canvas_images.shared.chunks.size(), 2u);
  EXPECT_NE(a.canvas_images.shared.chunks[0], b.canvas_images.shared.chunks[0]);
  EXPECT_EQ(a.canvas_images.shared.chunks[1], b.canvas_images.shared.chunks[1]);
  EXPECT_TRUE(b.zones.shared.chunks[0]->at(0).y.same(Num(0.0)));
  EXPECT_EQ(a.changelog, b.changelog);
  // Reading through const access copies nothing.
  const Document& reader = d;
  std::size_t names = 0;
  for (const Node& n : reader.nodes) names += n.name.size();
  EXPECT_GT(names + reader.nodes.find(2)->name.size() + reader.connections.at_index(0).id, 0u);
  EXPECT_EQ(d.nodes.share().chunks, b.nodes.shared.chunks);
  // Changes after a capture reach neither snapshot.
  d.nodes.find(2)->name = "später";
  d.zones.clear();
  EXPECT_EQ(text(a.to_document()), original);
  EXPECT_EQ(text(b.to_document()), changed);
}

// A project larger than one chunk: a move shares every chunk but its own, removing a record copies only
// its own chunk, and steps that add, remove, reorder and edit records across chunk boundaries come back
// exactly.
TEST(UndoHistory, ManyRecordsShareTheirChunksAndComeBack) {
  Document d;
  const std::size_t chunk = RecordMap<Node>::CHUNK;
  for (std::size_t i = 0; i < 2 * chunk + 100; ++i)
    d.add_node(Num(static_cast<std::int64_t>(i % 40) * 300), Num(static_cast<std::int64_t>(i / 40) * 160),
               "Gerät " + std::to_string(i));
  for (std::int64_t i = 1; i + 1 < static_cast<std::int64_t>(d.nodes.size()); i += 2)
    d.add_connection(i, i + 1);
  d.touch();
  UndoHistory h;
  const UndoSnapshot a = h.capture(d);
  d.nodes.at_index(chunk + 5).x = Num(1.5);
  const UndoSnapshot b = h.capture(d);
  ASSERT_EQ(b.nodes.shared.chunks.size(), 4u);
  EXPECT_EQ(a.nodes.shared.chunks[0], b.nodes.shared.chunks[0]);
  EXPECT_NE(a.nodes.shared.chunks[1], b.nodes.shared.chunks[1]);
  EXPECT_EQ(a.nodes.shared.chunks[2], b.nodes.shared.chunks[2]);
  EXPECT_EQ(a.connections.shared.chunks[0], b.connections.shared.chunks[0]);
  d.remove_node(d.nodes.at_index(3).id);  // every later record moves up by one place
  const UndoSnapshot c = h.capture(d);
  EXPECT_NE(b.nodes.shared.chunks[0], c.nodes.shared.chunks[0]);
  EXPECT_EQ(b.nodes.shared.chunks[2], c.nodes.shared.chunks[2]);
  EXPECT_EQ(d.nodes.at_index(3).name, "Gerät 4");
  EXPECT_EQ(d.nodes.find(static_cast<std::int64_t>(chunk + 10))->name, "Gerät " + std::to_string(chunk + 9));
  d.touch();

  std::vector<std::string> states{content_text(d)};
  auto change = [&](auto f) {
    h.push(d);
    f();
    d.touch();
    states.push_back(content_text(d));
  };
  change([&] { d.nodes.at_index(2 * chunk + 50).name = "umbenannt"; });
  change([&] { d.remove_node(d.nodes.at_index(3).id); });  // every later record moves up by one
  change([&] { d.add_node(Num(0), Num(-200), "neu"); });
  change([&] {
    Node moved = d.nodes.at_index(chunk - 1);
    d.nodes.erase(moved.id);
    d.nodes.put(moved);  // now the last record
  });
  change([&] { d.connections.at_index(chunk - 1).dst_id = d.nodes.at_index(0).id; });
  change([&] {
    for (Node& n : d.nodes) n.y = Num(n.y.i + 20);
  });
  undo_and_redo_through(h, d, states);
}

// Steps that each moved every device keep where the devices were, not copies of them: every step holds
// the devices' newest chunks, and each comes back exactly.
TEST(UndoHistory, MovesOfEverythingKeepPlacesNotCopies) {
  Document d;
  for (int i = 0; i < 200; ++i) d.add_node(Num(i * 300), Num(0), "Gerät " + std::to_string(i));
  d.add_textbox(Num(5), Num(6), "Hinweis");
  d.touch();
  UndoHistory h;
  std::vector<std::string> states;
  for (int step = 1; step <= 3; ++step) {
    states.push_back(content_text(d));
    h.push(d);
    for (Node& n : d.nodes) n.y = Num(n.y.i + 20 * step);
    d.textboxes.at_index(0).x = Num(7.5 * step);
    d.touch();
  }
  states.push_back(content_text(d));
  h.push(d);  // its chunks are the document's, and the older steps take them
  const auto& newest = h.undo_stack().back().nodes.shared.chunks;
  for (std::size_t i = 0; i + 1 < h.undo_depth(); ++i) {
    SCOPED_TRACE(i);
    const UndoSnapshot& s = h.undo_stack()[i];
    EXPECT_EQ(s.nodes.shared.chunks, newest);
    EXPECT_EQ(s.textboxes.shared.chunks, h.undo_stack().back().textboxes.shared.chunks);
    ASSERT_EQ(s.nodes.places.size(), newest.size());
    EXPECT_TRUE(s.nodes.places[0]);
  }
  d.nodes.find(1)->name = "umbenannt";  // not a move: the step keeps its own chunk
  d.touch();
  EXPECT_NE(d.nodes.share().chunks[0], newest[0]);
  states.push_back(content_text(d));
  undo_and_redo_through(h, d, states);
}

// Undo and redo through steps that share bodies but differ in positions and content.
TEST(UndoHistory, StepsThroughMovesAndEdits) {
  Document d;
  fill(d);
  UndoHistory h;
  std::vector<std::string> states{content_text(d)};
  auto change = [&](auto f) {
    h.push(d);
    f();
    d.touch();
    states.push_back(content_text(d));
  };
  change([&] {
    for (Node& n : d.nodes) n.y = Num(n.y.i + 20);
  });
  change([&] { d.nodes.find(1)->patch_entries.pop_back(); });
  change([&] { d.canvas_images.at_index(0).x = Num(7.5); });
  change([&] {
    for (Node& n : d.nodes) n.y = Num(0);
    d.zones.clear();
  });
  undo_and_redo_through(h, d, states);
}

// After an undo or redo the geometry, kept from before, agrees with one computed afresh, whatever the
// step changed.
TEST_F(EditorFixture, GeometryAfterAStepEqualsAFreshOne) {
  fill(doc());
  doc().add_node(Num(600), Num(300), "C");
  doc().add_connection(2, 3);
  doc().touch();
  struct Change {
    const char* name;
    std::function<void(Document&)> apply;
  } changes[] = {
      {"move a device", [](Document& d) { d.nodes.find(1)->x = Num(900); }},
      {"rename a device", [](Document& d) { d.nodes.find(2)->name = std::string(60, 'N'); }},
      {"bend a cable",
       [](Document& d) {
         d.connections.at_index(1).waypoints = {{Num(400), Num(500)}};
       }},
      {"reconnect a cable", [](Document& d) { d.connections.at_index(1).dst_id = 1; }},
      {"move a note", [](Document& d) { d.textboxes.at_index(0).x = Num(1000); }},
      {"remove a device", [](Document& d) { d.remove_node(3); }},
  };
  auto same_as_fresh = [&] {
    Geometry fresh(doc());
    for (const Node& n : doc().nodes) {
      ASSERT_TRUE(geo->card(n.id));
      EXPECT_EQ(geo->card(n.id)->x, fresh.card(n.id)->x);
      EXPECT_EQ(geo->card(n.id)->w, fresh.card(n.id)->w);
    }
    for (const Connection& c : doc().connections) {
      const Route* a = geo->route(c.id);
      const Route* b = fresh.route(c.id);
      ASSERT_EQ(a == nullptr, b == nullptr);
      if (a) {
        EXPECT_EQ(*a, *b) << "cable " << c.id;
      }
    }
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    for (const Connection& k : doc().connections) (void)geo->route(k.id);  // warm the caches
    ed->push_undo();
    c.apply(doc());
    doc().touch();
    for (const Connection& k : doc().connections) (void)geo->route(k.id);
    ed->undo();
    same_as_fresh();
    ed->redo();
    same_as_fresh();
    ed->undo();
    same_as_fresh();
  }
}
