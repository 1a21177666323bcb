// Scripted gestures through the canvas mouse state machine, without a window: presses, moves, releases
// and double-clicks at canvas pixels, and what each leaves in the model, the selection, the undo steps
// and the dialogs asked for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editing/mouse.h"
#include "editing/undo_history.h"
#include "geometry/geometry.h"

namespace kolvera {
namespace {

// The project's content; the id counters are left out, as a step never lowers them.
std::string content(const Document& d) {
  // The document arrives const and is copied before its counters are reset, so taking the text
  // leaves the live ids alone. An undo can restore every record and still leave higher counters,
  // which would make two equal projects compare unequal.
  Document c = d;
  c.counters = {};
  return project_data(c, JsonWriter::Style::Compact);
}

// Stands in for the window. The machine's requests either change the shared EditorState at once or
// are noted down for the checks, and dialogs answer immediately. `st` and `doc` stay null until
// Scene's constructor fills them, so no callback that uses them may run before that.
struct Host : MouseHost {
  int undo = 0, redraws = 0;
  std::vector<std::string> calls;
  std::string last_status;
  CanvasCursor cursor = CanvasCursor::Cross;
  // Left unset, this makes the zone dialog behave as cancelled; a case that wants the dialog
  // accepted fills it in its setup.
  std::optional<ZoneAnswer> zone_answer;
  EditorState* st = nullptr;
  Document* doc = nullptr;
  // Real undo steps, with the project as it was when each was taken.
  UndoHistory history;
  // Grows in step with `history`, one text for each push, so the text at index i - 1 belongs to
  // the i-th step recorded.
  std::vector<std::string> taken;

  void push_undo() override {
    ++undo;
    // Both records are made from the same state of the document. Were it changed between the two
    // lines, the comparison after an undo would fail although the step was right.
    history.push(*doc);
    taken.push_back(content(*doc));
  }
  void redraw() override { ++redraws; }
  void status(const std::string& t) override { last_status = t; }
  void select_node(std::int64_t id) override {
    // Selecting a device drops the selected cable but leaves multi_selected alone: the group cases
    // still expect both members in it after the gesture.
    st->selected_node = id;
    st->selected_conn.reset();
  }
  void select_conn(std::int64_t id) override {
    st->selected_conn = id;
    st->selected_node.reset();
  }
  void deselect() override {
    st->selected_node.reset();
    st->selected_conn.reset();
    st->selected_tb.reset();
    st->selected_zone.reset();
    st->multi_selected.clear();
  }
  void set_cursor(CanvasCursor c) override { cursor = c; }
  // A flip, not a switch-off. A second call within one gesture would turn the mode on again, and
  // the checks that the mode has ended would fail.
  void toggle_textbox_mode() override { st->textbox_mode = !st->textbox_mode; }
  void toggle_zone_mode() override { st->zone_mode = !st->zone_mode; }
  void picture_placed() override { calls.push_back("picture placed"); }
  void open_conn_dialog(std::int64_t a, std::int64_t b) override {
    calls.push_back("conn dialog " + std::to_string(a) + "-" + std::to_string(b));
  }
  void edit_node(std::int64_t id) override { calls.push_back("edit node " + std::to_string(id)); }
  void edit_textbox(std::int64_t id) override { calls.push_back("edit note " + std::to_string(id)); }
  void edit_conn(std::int64_t id) override { calls.push_back("edit cable " + std::to_string(id)); }
  std::optional<ZoneAnswer> zone_dialog(std::int64_t id) override {
    calls.push_back("zone dialog " + std::to_string(id));
    return zone_answer;
  }
  void picture_menu(std::int64_t id, double, double) override {
    calls.push_back("picture menu " + std::to_string(id));
  }
};

// Device 1 at (100, 100) and device 2 at (600, 100), both 220 × 60, joined by cable 1, which runs
// straight from (320, 130) to (600, 130); a note at (100, 400); zone 1 at (400, 300), 240 × 180.
// Zoom 1, no pan: canvas pixels are world units.
struct Scene {
  Document doc;
  // Members are built in the order declared. Geometry takes the document, and the machine takes
  // the document, geometry, state and host, so `mouse` has to stay last.
  Geometry geo{doc};
  EditorState st;
  Host host;
  MouseMachine mouse{doc, geo, st, host};
  Scene() {
    // These pointers lead back into this very Scene. A copied Scene would have a host that still
    // writes to the first one, so pass it by reference, as play() does.
    host.st = &st;
    host.doc = &doc;
    doc.add_node(Num(100), Num(100), "A");
    doc.add_node(Num(600), Num(100), "B");
    doc.add_connection(1, 2);
    doc.add_textbox(Num(100), Num(400));
    doc.add_zone(Num(400), Num(300));
  }
  // The result of find is dereferenced unchecked, so the id must exist. The case that removes
  // device 1 therefore reads only device 2 afterwards.
  const Node& node(std::int64_t id) { return *doc.nodes.find(id); }
  const Connection& cable() { return *doc.connections.find(1); }
};

enum class Ev { Press, Move, Release, Double, RightPress, RightMove };
struct Step {
  Ev ev;
  double x, y;
  bool shift = false;
};

// Feeds the steps to the machine in order and keeps nothing itself. A check can therefore call
// play() again and carry on with the gesture where the case's own steps stopped, for instance with
// the button still down.
void play(Scene& s, const std::vector<Step>& steps) {
  for (const Step& st : steps) {
    CanvasMouse m{st.x, st.y, Qt::LeftButton, Qt::LeftButton, st.shift ? Qt::ShiftModifier : Qt::NoModifier};
    switch (st.ev) {
      case Ev::Press:
        s.mouse.press(m);
        break;
      case Ev::Move:
        s.mouse.motion(m);
        break;
      case Ev::Release:
        // Qt's `buttons` holds what is still pressed after the event, so a release of the only
        // button reports none, while `button` goes on naming the one let go.
        m.buttons = Qt::NoButton;
        s.mouse.release(m);
        break;
      case Ev::Double:
        s.mouse.double_click(m);
        break;
      case Ev::RightPress:
        m.button = Qt::RightButton;
        m.buttons = Qt::RightButton;
        s.mouse.press(m);
        break;
      case Ev::RightMove:
        m.button = Qt::NoButton;
        m.buttons = Qt::RightButton;
        s.mouse.motion(m);
        break;
    }
  }
}

// An empty `setup` means the plain Scene will do. `check` is called without a test for emptiness,
// so every case needs one.
struct Case {
  const char* name;
  std::function<void(Scene&)> setup;
  std::vector<Step> steps;
  std::function<void(Scene&)> check;
};

const std::vector<Case>& cases() {
  // Built on the first call and shared by both table tests. The cases hold no scene state, since
  // each run passes its own Scene to the functions.
  static const std::vector<Case> all = {
      {"device drag lands on the grid, one undo step",
       nullptr,
       {{Ev::Press, 110, 110}, {Ev::Move, 140, 125}, {Ev::Move, 175, 152}, {Ev::Release, 175, 152}},
       [](Scene& s) {
         // The grid is 20 units. The press takes the card 10 in from its corner on both axes, so
         // the pointer at (175, 152) asks for (165, 142), which rounds to (160, 140).
         EXPECT_EQ(s.node(1).x.value(), 160);
         EXPECT_EQ(s.node(1).y.value(), 140);
         EXPECT_EQ(s.st.selected_node, 1);
         EXPECT_FALSE(s.st.drag_node);
         EXPECT_EQ(s.host.undo, 1);
       }},
      {"a plain click on a device records an undo step and moves nothing",
       nullptr,
       {{Ev::Press, 110, 110}, {Ev::Release, 110, 110}},
       [](Scene& s) {
         EXPECT_EQ(s.node(1).x.value(), 100);
         // The step is taken at the press, before it is known whether a drag will follow, so even
         // a click costs one.
         EXPECT_EQ(s.host.undo, 1);
       }},
      {"a locked device is selected but stays",
       [](Scene& s) { s.st.locked_nodes = {1}; },
       {{Ev::Press, 110, 110}, {Ev::Move, 300, 300}, {Ev::Release, 300, 300}},
       [](Scene& s) {
         EXPECT_EQ(s.node(1).x.value(), 100);
         EXPECT_EQ(s.st.selected_node, 1);
         // The lock is seen before a step is recorded, unlike the plain click above, which records
         // one without moving anything.
         EXPECT_EQ(s.host.undo, 0);
       }},
      {"a group move leaves its locked member behind",
       [](Scene& s) {
         s.st.multi_selected = {1, 2};
         s.st.locked_nodes = {2};
       },
       {{Ev::Press, 110, 110}, {Ev::Move, 150, 110}, {Ev::Release, 150, 110}},
       [](Scene& s) {
         // Device 1 follows the pointer by 40, from 100 to 140. The lock only exempts device 2
         // from the move; it stays a member of the group.
         EXPECT_EQ(s.node(1).x.value(), 140);
         EXPECT_EQ(s.node(2).x.value(), 600);
         EXPECT_EQ(s.st.multi_selected.size(), 2u);
       }},
      {"a group moves together, each member on the grid",
       [](Scene& s) {
         s.st.multi_selected = {1, 2};
       },
       {{Ev::Press, 110, 110}, {Ev::Move, 150, 170}, {Ev::Release, 150, 170}},
       [](Scene& s) {
         EXPECT_EQ(s.node(1).x.value(), 140);
         EXPECT_EQ(s.node(2).x.value(), 640);
         // The pointer moved by (40, 60), and device 2, which was not the one pressed, gets the
         // same shift: (600, 100) becomes (640, 160). One step covers both devices.
         EXPECT_EQ(s.node(2).y.value(), 160);
         EXPECT_EQ(s.host.undo, 1);
       }},
      {"a device removed during its drag ends the drag",
       nullptr,
       {{Ev::Press, 110, 110}},
       [](Scene& s) {
         // drag_node now names a device that is gone. The next move has to notice that, drop the
         // drag and leave the other device where it is.
         s.doc.remove_node(1);
         play(s, {{Ev::Move, 300, 300}, {Ev::Release, 300, 300}});
         EXPECT_FALSE(s.st.drag_node);
         EXPECT_EQ(s.node(2).x.value(), 600);
       }},
      {"a cable pull within 6 pixels does nothing",
       nullptr,
       {{Ev::Press, 460, 130}, {Ev::Move, 464, 134}, {Ev::Release, 464, 134}},
       [](Scene& s) {
         // The press alone selects the cable. The pointer then strays 4 pixels on each axis, about
         // 5.7 in a straight line, so a slightly shaky click adds no bend and no step.
         EXPECT_EQ(s.st.selected_conn, 1);
         EXPECT_TRUE(s.cable().waypoints.empty());
         EXPECT_EQ(s.host.undo, 0);
         EXPECT_FALSE(s.st.conn_drag_pending);
       }},
      {"a cable pull beyond 6 pixels inserts a bend point at the press point, which then follows",
       nullptr,
       {{Ev::Press, 460, 130}, {Ev::Move, 460, 137}},
       [](Scene& s) {
         // ASSERT rather than EXPECT, because the next lines index the list. The pointer is 7
         // pixels away by now, yet the bend sits at (460, 130), where the button went down.
         ASSERT_EQ(s.cable().waypoints.size(), 1u);
         EXPECT_EQ(s.cable().waypoints[0].x.value(), 460);
         EXPECT_EQ(s.cable().waypoints[0].y.value(), 130);
         EXPECT_EQ(s.host.undo, 1);
         play(s, {{Ev::Move, 470, 250}});
         // 470 and 250 are not multiples of 20, so a dragged bend does not keep to the grid. It is
         // also more than 12 units from both anchors on either axis, so the magnet stays out of
         // it.
         EXPECT_EQ(s.cable().waypoints[0].x.value(), 470);
         EXPECT_EQ(s.cable().waypoints[0].y.value(), 250);
         // The release aligns the point with its neighbours (the cable's two anchors).
         play(s, {{Ev::Release, 470, 250}});
         EXPECT_FALSE(s.st.wp_drag);
         // Inserting the bend took the step; dragging it on and releasing it belong to the same
         // one.
         EXPECT_EQ(s.host.undo, 1);
       }},
      {"the bend-point magnet takes the neighbour's height within 12 world units",
       [](Scene& s) {
         s.doc.connections.find(1)->waypoints = {Point{Num(460), Num(250)}};
         // The bend was written straight into the record, so the document is told that cable 1
         // changed before the gesture runs.
         s.doc.touch_conn(1);
         s.st.selected_conn = 1;
       },
       {{Ev::Press, 460, 250}, {Ev::Move, 465, 139}},
       [](Scene& s) {
         ASSERT_TRUE(s.st.wp_drag);
         // The pointer's 139 is 9 away from the anchor's height of 130, so y jumps to 130. In x
         // the anchors at 320 and 600 are far off, so 465 stays as it is.
         EXPECT_EQ(s.cable().waypoints[0].y.value(), 130);
         EXPECT_EQ(s.cable().waypoints[0].x.value(), 465);
       }},
      {"an end handle drags the end port along the card's edge",
       [](Scene& s) { s.st.selected_conn = 1; },
       {{Ev::Press, 322, 131}, {Ev::Move, 200, 80}, {Ev::Release, 200, 80}},
       [](Scene& s) {
         // The press at (322, 131) lies just beside the cable's start at (320, 130) and takes hold
         // of that end. The port is optional and must exist before its fields are read.
         ASSERT_TRUE(s.cable().src_port);
         EXPECT_EQ(s.cable().src_port->edge, "top");
         // The position is the fraction along the edge: x = 200 is 100 into a card that starts at
         // 100 and is 220 wide.
         EXPECT_NEAR(s.cable().src_port->t, 100.0 / 220.0, 1e-9);
         EXPECT_EQ(s.host.undo, 1);
       }},
      {"a drawn zone is at least 80 × 60 and ends zone mode",
       [](Scene& s) {
         s.st.zone_mode = true;
         s.host.zone_answer = ZoneAnswer{"Serverraum", "#ff0000", std::nullopt};
       },
       {{Ev::Press, 700, 400}, {Ev::Move, 731, 431}, {Ev::Release, 731, 431}},
       [](Scene& s) {
         ASSERT_EQ(s.doc.zones.size(), 2u);
         // Records keep the order in which they were added, so index 1 is the new zone behind the
         // Scene's own. The drag covered 31 × 31, and both sides were raised to the minimum.
         const Zone& z = s.doc.zones.at_index(1);
         EXPECT_EQ(z.x.value(), 700);
         EXPECT_EQ(z.w.value(), 80);
         EXPECT_EQ(z.h.value(), 60);
         EXPECT_EQ(z.label, "Serverraum");
         EXPECT_EQ(s.st.selected_zone, z.id);
         EXPECT_FALSE(s.st.zone_mode);
         EXPECT_EQ(s.host.undo, 1);
       }},
      {"a zone rectangle of 20 pixels or less creates nothing",
       [](Scene& s) { s.st.zone_mode = true; },
       {{Ev::Press, 700, 400}, {Ev::Move, 720, 500}, {Ev::Release, 720, 500}},
       [](Scene& s) {
         // The rectangle is 20 wide and 100 high, so one short side is enough to reject it. Zone
         // mode stays on and the user can draw again.
         EXPECT_EQ(s.doc.zones.size(), 1u);
         EXPECT_TRUE(s.st.zone_mode);
         EXPECT_EQ(s.host.undo, 0);
         EXPECT_EQ(s.node(1).x.value(), 100);
       }},
      {"a zone resized past its corner keeps the smallest size",
       nullptr,
       {{Ev::Press, 640, 480}, {Ev::Move, 300, 200}, {Ev::Release, 300, 200}},
       [](Scene& s) {
         const Zone& z = s.doc.zones.at_index(0);
         // The press is on the bottom right corner, (400 + 240, 300 + 180). Pulling it to (300,
         // 200) would make both sides -100; the size stops at the minimum and the top left corner
         // does not give way.
         EXPECT_EQ(z.x.value(), 400);
         EXPECT_EQ(z.w.value(), 80);
         EXPECT_EQ(z.h.value(), 60);
         EXPECT_EQ(s.host.undo, 1);
       }},
      {"a zone moves on the grid",
       nullptr,
       {{Ev::Press, 450, 350}, {Ev::Move, 505, 392}, {Ev::Release, 505, 392}},
       [](Scene& s) {
         const Zone& z = s.doc.zones.at_index(0);
         // The zone was taken 50 in from its corner, so the pointer at (505, 392) asks for (455,
         // 342), which rounds to (460, 340).
         EXPECT_EQ(z.x.value(), 460);
         EXPECT_EQ(z.y.value(), 340);
         EXPECT_EQ(z.w.value(), 240);
       }},
      {"a rubber band catches the cards it overlaps",
       nullptr,
       {{Ev::Press, 50, 50, true}, {Ev::Move, 700, 200}, {Ev::Release, 700, 200}},
       [](Scene& s) {
         // The band ends at x = 700 while device 2 reaches to 820, so overlapping is enough and a
         // card need not lie inside. Shift is held at the press only; the gesture keeps its kind
         // without it.
         EXPECT_EQ(s.st.multi_selected, (std::set<std::int64_t>{1, 2}));
         EXPECT_EQ(s.st.selected_node, 2);
         EXPECT_EQ(s.host.last_status, "2 Geräte ausgewählt");
         EXPECT_EQ(s.host.undo, 0);
       }},
      {"a rubber band of 5 pixels selects nothing",
       nullptr,
       {{Ev::Press, 95, 95, true}, {Ev::Release, 100, 140}},
       [](Scene& s) { EXPECT_TRUE(s.st.multi_selected.empty()); }},
      {"the left button pans on empty canvas",
       [](Scene& s) { s.st.selected_node = 1; },
       {{Ev::Press, 50, 600}, {Ev::Move, 80, 640}},
       [](Scene& s) {
         // Pan is the pointer's way since the press, (80 - 50, 640 - 600), with no grid involved.
         EXPECT_EQ(s.st.view.pan_x, 30);
         EXPECT_EQ(s.st.view.pan_y, 40);
         EXPECT_FALSE(s.st.selected_node);
         EXPECT_EQ(s.host.cursor, CanvasCursor::Pan);
         play(s, {{Ev::Release, 80, 640}});
         EXPECT_EQ(s.host.cursor, CanvasCursor::Cross);
         EXPECT_EQ(s.host.undo, 0);
       }},
      {"the right button pans over a device and selects nothing",
       nullptr,
       {{Ev::RightPress, 110, 110}, {Ev::RightMove, 130, 100}},
       [](Scene& s) {
         // The pointer went 20 right and 10 up. The same spot with the left button would have
         // selected and dragged device 1.
         EXPECT_EQ(s.st.view.pan_x, 20);
         EXPECT_EQ(s.st.view.pan_y, -10);
         EXPECT_FALSE(s.st.selected_node);
         EXPECT_EQ(s.node(1).x.value(), 100);
       }},
      {"note mode places a snapped note and opens its editor",
       [](Scene& s) { s.st.textbox_mode = true; },
       {{Ev::Press, 733, 611}, {Ev::Release, 733, 611}},
       [](Scene& s) {
         ASSERT_EQ(s.doc.textboxes.size(), 2u);
         const TextBox& t = s.doc.textboxes.at_index(1);
         // 733 and 611 round to the nearest multiples of 20, 740 and 620. The editor is opened for
         // id 2, as the Scene already holds note 1.
         EXPECT_EQ(t.x.value(), 740);
         EXPECT_EQ(t.y.value(), 620);
         EXPECT_FALSE(s.st.textbox_mode);
         EXPECT_EQ(s.host.calls, std::vector<std::string>{"edit note 2"});
         EXPECT_EQ(s.host.undo, 1);
       }},
      {"connect mode: first device, a bend point over a zone, second device",
       [](Scene& s) { s.st.connect_mode = true; },
       {{Ev::Press, 110, 110}, {Ev::Press, 110, 110}, {Ev::Press, 450, 350}},
       [](Scene& s) {
         // The second press hits the source device again and changes nothing: it neither opens a
         // dialog nor leaves a bend, so the single bend comes from the press over the zone.
         EXPECT_EQ(s.st.connect_src, 1);
         EXPECT_EQ(s.host.last_status, "Ziel für 'A' wählen … (Leerfläche: Wegpunkt setzen)");
         ASSERT_EQ(s.st.connect_waypoints.size(), 1u);
         EXPECT_EQ(s.doc.zones.at_index(0).x.value(), 400);  // the zone is not grabbed
         play(s, {{Ev::Press, 610, 110}});
         EXPECT_EQ(s.host.calls, std::vector<std::string>{"conn dialog 1-2"});
         // The pick is used up once the dialog has been asked for, but the mode stays on, ready
         // for the next cable.
         EXPECT_FALSE(s.st.connect_src);
         EXPECT_TRUE(s.st.connect_waypoints.empty());
         EXPECT_TRUE(s.st.connect_mode);
       }},
      {"a pending picture is placed at the press point",
       [](Scene& s) {
         s.st.image_mode = true;
         s.st.pending_cimg_data = PendingImage{"AAAA", Num(120), Num(80), "plan.png"};
       },
       {{Ev::Press, 705, 415}, {Ev::Release, 705, 415}},
       [](Scene& s) {
         ASSERT_EQ(s.doc.canvas_images.size(), 1u);
         const CanvasImage& img = s.doc.canvas_images.at_index(0);
         // 705 is kept as pressed: unlike notes and devices, a picture is not rounded to the grid.
         EXPECT_EQ(img.x.value(), 705);
         EXPECT_EQ(img.width.value(), 120);
         EXPECT_EQ(img.filename, "plan.png");
         EXPECT_EQ(s.st.selected_cimg, img.id);
         EXPECT_FALSE(s.st.image_mode);
         EXPECT_EQ(s.host.undo, 1);
       }},
      {"a double-click on a device opens its editor and starts no drag",
       nullptr,
       {{Ev::Press, 110, 110}, {Ev::Release, 110, 110}, {Ev::Double, 110, 110}, {Ev::Release, 110, 110}},
       [](Scene& s) {
         EXPECT_EQ(s.host.calls, std::vector<std::string>{"edit node 1"});
         // The events follow Qt's order, press, release, double-click, release. The double-click
         // stands in for the second press and must not take hold of the card.
         EXPECT_FALSE(s.st.drag_node);
         EXPECT_EQ(s.host.undo, 1);  // the first press only
       }},
      {"a double-click on a bend point of the selected cable deletes it",
       [](Scene& s) {
         s.doc.connections.find(1)->waypoints = {Point{Num(460), Num(250)}};
         s.doc.touch_conn(1);
         s.st.selected_conn = 1;
       },
       {{Ev::Double, 462, 252}},
       [](Scene& s) {
         // The click is 2 pixels off the bend on each axis, so the hit has some tolerance.
         EXPECT_TRUE(s.cable().waypoints.empty());
         EXPECT_EQ(s.host.undo, 1);
       }},
      {"a double-click on a zone that is cancelled changes nothing",
       nullptr,
       {{Ev::Double, 500, 400}},
       [](Scene& s) {
         EXPECT_EQ(s.host.calls, std::vector<std::string>{"zone dialog 1"});
         // The dialog was asked for but gave no answer, so the step may only be taken once an
         // answer is there.
         EXPECT_EQ(s.host.undo, 0);
       }},
  };
  return all;
}

TEST(MouseGestures, Table) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // A new Scene for each case, so that a half-finished gesture or a changed pan cannot leak into
    // the next one.
    Scene s;
    if (c.setup) c.setup(s);
    play(s, c.steps);
    c.check(s);
  }
}

// The step a gesture takes holds the model as it was before the gesture changed it: the gesture's
// changes reach the document only, never a step.
TEST(MouseGestures, EachUndoStepGivesBackTheModelBeforeTheGesture) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Scene s;
    // Set before `setup`, so a case that brings its own answer still wins. The zone double-click,
    // cancelled in the table test, now goes through and has to leave a proper step too.
    s.host.zone_answer = ZoneAnswer{"Keller", "#ff0000", "#00ff00"};  // the zone's dialog edits too
    if (c.setup) c.setup(s);
    play(s, c.steps);
    // Undo gives back the newest step first, so the texts are read from the end: with two steps,
    // taken[1] is compared before taken[0]. A case without steps skips the loop.
    for (std::size_t i = s.host.taken.size(); i > 0; --i) {
      ASSERT_TRUE(s.host.history.undo(s.doc));
      EXPECT_EQ(content(s.doc), s.host.taken[i - 1]) << i;
    }
  }
}

TEST(MouseGestures, WheelStepsGatherToWholeNotches) {
  struct Row {
    std::vector<int> deltas;
    std::vector<int> steps;
  };
  // One notch is 120, and what is left over is carried on. In the last row 100 gives 0, 200 gives
  // 1 and keeps 80, then 180 gives 1 and keeps 60. In the row before it, -30 drops the 60, so -150
  // makes -1; with the 60 kept, the sum of -90 would give 0.
  for (const Row& r : std::vector<Row>{{{120}, {1}},
                                       {{-240}, {-2}},
                                       {{40, 40, 40}, {0, 0, 1}},
                                       {{60, -30, -120}, {0, 0, -1}},  // a turn drops the rest
                                       {{100, 100, 100}, {0, 1, 1}}}) {
    // The remainder lives in the object, so every row starts with a fresh one.
    WheelSteps w;
    std::vector<int> got;
    for (int d : r.deltas) got.push_back(w.feed(d));
    EXPECT_EQ(got, r.steps);
  }
}

}  // namespace
}  // namespace kolvera
