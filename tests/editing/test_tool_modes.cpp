/*
 * Switches the Editor's tool modes and selection directly, without mouse events, and reads the
 * outcome from the shared EditorState and from what the fixture's `ui` recorded. A parameter table
 * runs sequences of mode switches and checks the modes, buttons and status texts after the last
 * one. Single tests then cover what a switch drops or keeps, curved routing, cancelling and the
 * selection setters. Several of them plant state by hand between calls, so the order of their
 * lines matters.
 */
#include <gtest/gtest.h>

#include "editing/editor_fixture.h"

using namespace kolvera;
using namespace kolvera::test;

namespace {

struct ModeCase {
  const char* name;
  std::vector<const char*> presses;  // "connect", "note", "zone"
  bool connect, note, zone;
  // When one mode replaces another, the text for the mode that ends comes before the text for the
  // one that begins.
  std::vector<std::string> statuses;  // of the last press, in order
};

class ModeSwitches : public EditorFixture, public ::testing::WithParamInterface<ModeCase> {};

// A word that matches none of the three does nothing, so a misspelt press in the table shows up
// only as a wrong outcome.
void press(Editor& ed, std::string_view p) {
  if (p == "connect") ed.toggle_connect();
  if (p == "note") ed.toggle_textbox_mode();
  if (p == "zone") ed.toggle_zone_mode();
}

}  // namespace

TEST_P(ModeSwitches, AtMostOneModeIsOn) {
  const ModeCase& c = GetParam();
  // Plays everything but the last press; writing i + 1 keeps the unsigned comparison from
  // wrapping. The list needs at least one entry, since back() is called on it below.
  for (std::size_t i = 0; i + 1 < c.presses.size(); ++i) press(*ed, c.presses[i]);
  // Planted after the earlier presses, so that the last switch happens with a pick and a rectangle
  // under way.
  st.connect_src = 7;
  st.zone_drag_start = CanvasPoint{3, 4};
  ui.statuses.clear();
  press(*ed, c.presses.back());
  EXPECT_EQ(st.connect_mode, c.connect);
  EXPECT_EQ(st.textbox_mode, c.note);
  EXPECT_EQ(st.zone_mode, c.zone);
  EXPECT_EQ(ui.statuses, c.statuses);
  // Every button shows its mode.
  for (auto [mode, on] :
       {std::pair{ToolMode::Connect, c.connect}, {ToolMode::Note, c.note}, {ToolMode::Zone, c.zone}})
    if (ui.buttons.count(mode)) {
      // count() comes first because operator[] would add a missing button as false. A button that
      // was not reported is passed over.
      EXPECT_EQ(ui.buttons[mode], on);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editor, ModeSwitches,
    ::testing::Values(
        ModeCase{"ConnectOn", {"connect"}, true, false, false, {"Verbinde-Modus: erstes Gerät anklicken …"}},
        ModeCase{"ConnectOff", {"connect", "connect"}, false, false, false, {"Verbinde-Modus beendet."}},
        ModeCase{"ConnectEndsNote",
                 {"note", "connect"},
                 true,
                 false,
                 false,
                 {"Notiz-Modus beendet.", "Verbinde-Modus: erstes Gerät anklicken …"}},
        ModeCase{"NoteEndsConnect",
                 {"connect", "note"},
                 false,
                 true,
                 false,
                 {"Verbinde-Modus beendet.", "Notiz-Modus: auf freie Fläche klicken …"}},
        ModeCase{"ZoneEndsConnect",
                 {"connect", "zone"},
                 false,
                 false,
                 true,
                 {"Verbinde-Modus beendet.", "Zonen-Modus: Rechteck aufziehen …"}},
        ModeCase{"ZoneEndsNote",
                 {"note", "zone"},
                 false,
                 false,
                 true,
                 {"Notiz-Modus beendet.", "Zonen-Modus: Rechteck aufziehen …"}},
        ModeCase{"ZoneOff", {"zone", "zone"}, false, false, false, {"Zonen-Modus beendet."}},
        ModeCase{
            "NoteOffTouchesNothingElse", {"note", "note"}, false, false, false, {"Notiz-Modus beendet."}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EditorFixture, ModeSwitchDetails) {
  // Switching connect either way drops the first device; switching zone off drops its rectangle.
  ed->toggle_connect();
  st.connect_src = 1;
  st.connect_waypoints = {{Num(1), Num(1)}};
  // Turning zone mode on ends connect mode, and that drops the picked device.
  ed->toggle_zone_mode();
  EXPECT_FALSE(st.connect_src);
  EXPECT_EQ(st.connect_waypoints.size(), 1u);  // stale bend points go with the next pick
  st.zone_drag_start = CanvasPoint{1, 2};
  ed->toggle_zone_mode();
  EXPECT_FALSE(st.zone_drag_start);
  // Only the connect switch repaints.
  int r = ui.redraws;
  ed->toggle_textbox_mode();
  ed->toggle_textbox_mode();
  EXPECT_EQ(ui.redraws, r);
  // Connect mode ended when the zone switch came on, so this call turns it on again, with one
  // repaint.
  ed->toggle_connect();
  EXPECT_EQ(ui.redraws, r + 1);
}

TEST_F(EditorFixture, CurvedSwitch) {
  ed->toggle_curved();
  EXPECT_TRUE(st.curved_routing);
  EXPECT_EQ(ui.curve_on, true);
  EXPECT_EQ(ui.last_status(), "Verbindungen: geschwungene Kurven");
  ed->toggle_curved();
  EXPECT_FALSE(st.curved_routing);
  EXPECT_EQ(ui.curve_on, false);
  EXPECT_EQ(ui.last_status(), "Verbindungen: orthogonale Linien");
}

TEST_F(EditorFixture, Escape) {
  // A connect pick with three bend points: both dropped, the mode and the status line stay.
  ed->toggle_connect();
  st.connect_src = 2;
  st.connect_waypoints = {{Num(1), Num(1)}, {Num(2), Num(2)}, {Num(3), Num(3)}};
  ui.statuses.clear();
  ed->cancel_connect();
  EXPECT_TRUE(st.connect_mode);
  EXPECT_FALSE(st.connect_src);
  EXPECT_TRUE(st.connect_waypoints.empty());
  EXPECT_TRUE(ui.statuses.empty());

  // Picture placement ends and the status line is blanked, in the same press as the pick.
  st.image_mode = true;
  st.pending_cimg_data = PendingImage{"x", Num(200), Num(150), ""};
  // A pick is pending next to the picture, so one call has to end both.
  st.connect_src = 2;
  ed->cancel_connect();
  EXPECT_FALSE(st.image_mode);
  EXPECT_FALSE(st.pending_cimg_data);
  EXPECT_EQ(ui.image_pending, false);
  EXPECT_EQ(ui.statuses, std::vector<std::string>{""});
  EXPECT_FALSE(st.connect_src);

  // Nothing else: note mode, a zone being drawn and the selection stay.
  ed->toggle_zone_mode();
  st.zone_drag_start = CanvasPoint{1, 1};
  st.selected_node = 1;
  // With neither a pick nor a picture pending, the call finds nothing to cancel.
  ed->cancel_connect();
  EXPECT_TRUE(st.zone_mode);
  EXPECT_TRUE(st.zone_drag_start);
  EXPECT_EQ(st.selected_node, 1);
}

TEST_F(EditorFixture, SelectionSetters) {
  st.selected_tb = 3;
  st.selected_cimg = 4;
  st.selected_zone = 5;
  st.multi_selected = {1, 2};
  st.selected_conn = 9;
  ed->select_node(1);
  EXPECT_EQ(st.selected_node, 1);
  EXPECT_FALSE(st.selected_conn);
  // Selecting a device replaces only the selected cable; the note and the group stay selected
  // until deselect().
  EXPECT_EQ(st.selected_tb, 3);
  EXPECT_EQ(st.multi_selected.size(), 2u);
  ed->select_conn(9);
  EXPECT_EQ(st.selected_conn, 9);
  EXPECT_FALSE(st.selected_node);
  // Set by hand just before deselect(), to show that it also ends a device drag.
  st.drag_node = 1;
  ed->deselect();
  EXPECT_FALSE(st.selected_conn || st.selected_tb || st.selected_zone || st.drag_node);
  EXPECT_TRUE(st.multi_selected.empty());
  // The picture's selection outlives deselect(), unlike the others.
  EXPECT_EQ(st.selected_cimg, 4);
  // Two selections and one deselect, with one info update and one repaint for each call.
  EXPECT_EQ(ui.infos, 3);
  EXPECT_EQ(ui.redraws, 3);
}
