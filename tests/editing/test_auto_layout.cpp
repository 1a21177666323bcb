/*
 * Checks the automatic arrangement at two levels. The table and the wide-root test call
 * arrange_devices on a bare Document and compare exact coordinates. The fixture tests go through
 * Editor::auto_layout and check what it adds around the arrangement: the undo step, the status
 * text, the modified flag and the centred view.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editing/auto_layout.h"
#include "editing/editor_fixture.h"
#include "geometry/card_size.h"

using namespace kolvera;
using namespace kolvera::test;

namespace {

// One graph and the positions expected for it. Ids count up from 1 in the order of adding, so a
// device's number is also its id, and want follows the same order.
struct LayoutCase {
  const char* name;
  int devices;                              // named "1", "2", …: cards 220 × 60
  std::vector<std::pair<int, int>> cables;  // by device number
  std::vector<std::pair<int, int>> want;    // position of each device
};

class AutoLayout : public ::testing::TestWithParam<LayoutCase> {};

}  // namespace

TEST_P(AutoLayout, PlacesDevicesInLayers) {
  const LayoutCase& c = GetParam();
  Document d;
  // The starting positions differ from the wanted ones, so a device left where it was would show
  // up as a failure.
  for (int i = 1; i <= c.devices; ++i) d.add_node(Num(1000 + i), Num(7), std::to_string(i));
  for (auto [a, b] : c.cables) d.add_connection(a, b);
  arrange_devices(d);
  std::vector<std::pair<int, int>> got;
  for (const Node& n : d.nodes) {
    EXPECT_TRUE(n.x.is_int && n.y.is_int);
    got.emplace_back(static_cast<int>(n.x.i), static_cast<int>(n.y.i));
  }
  EXPECT_EQ(got, c.want);
}

// The expected numbers fit rows 130 apart, snapped to a grid of 20 with halves going to the even
// line: 40 + 130 = 170 is 8.5 lines and becomes 160, 300 stays, 430 is 21.5 lines and becomes 440.
// A root keeps the unsnapped x 490 = 600 − 220 / 2. A chain roots at device 2, which has the most
// neighbours, and the triangle's tie goes to device 1. A child of two parents sits at their mean:
// (480 + 760) / 2 = 620.
INSTANTIATE_TEST_SUITE_P(
    Editor, AutoLayout,
    ::testing::Values(
        LayoutCase{"OneDevice", 1, {}, {{490, 40}}},
        LayoutCase{"TwoDevices", 2, {{1, 2}}, {{490, 40}, {480, 160}}},
        LayoutCase{"HubWithLeaves", 3, {{1, 2}, {1, 3}}, {{490, 40}, {480, 160}, {760, 160}}},
        LayoutCase{"ChainRootsAtTheMiddle", 3, {{1, 2}, {2, 3}}, {{480, 160}, {490, 40}, {760, 160}}},
        LayoutCase{"Triangle", 3, {{1, 2}, {2, 3}, {3, 1}}, {{490, 40}, {480, 160}, {760, 160}}},
        LayoutCase{
            "ParallelCablesCountOnce", 3, {{1, 2}, {1, 2}, {2, 3}}, {{480, 160}, {490, 40}, {760, 160}}},
        LayoutCase{"TwoParentsMeetInTheMiddle",
                   4,
                   {{1, 2}, {1, 3}, {2, 4}, {3, 4}},
                   {{490, 40}, {480, 160}, {760, 160}, {620, 300}}},
        LayoutCase{"UnconnectedDevicesFormAColumn", 3, {}, {{490, 40}, {490, 160}, {490, 300}}},
        LayoutCase{
            "OtherGroupGetsARowEach", 4, {{1, 2}, {3, 4}}, {{490, 40}, {480, 160}, {490, 300}, {490, 440}}},
        LayoutCase{"CableToAMissingDeviceIsIgnored", 2, {{1, 99}, {1, 1}}, {{490, 40}, {490, 160}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(AutoLayout, AWideRootStaysAtTheLeftBound) {
  Document d;
  d.add_node(Num(0), Num(0), std::string(250, 'W'));
  d.add_node(Num(0), Num(0), "2");
  d.add_connection(1, 2);
  const int w = calc_node_width(*d.nodes.find(1));
  // Centred on 600, a card wider than 1120 would start left of 40, since 600 − 1120 / 2 = 40.
  // Without this check a change in text width could make the test pass without reaching the bound.
  ASSERT_GT(w, 1120);
  arrange_devices(d);
  EXPECT_EQ(d.nodes.find(1)->x.i, 40);
  // The child is centred under the root's real middle, not under 600; 110 is half its own width.
  EXPECT_EQ(d.nodes.find(2)->x.value(), snap(40 + w / 2.0 - 110).value());
}

TEST_F(EditorFixture, AutoArrangeIsOneUndoStep) {
  doc().add_node(Num(0), Num(0), "1");
  doc().add_node(Num(0), Num(0), "2");
  Connection& c = doc().add_connection(1, 2);
  c.waypoints = {{Num(5), Num(5)}};
  c.dst_port = EndPort{"left", 0.5};
  doc().add_textbox(Num(3), Num(4));
  doc().add_zone(Num(5), Num(6));
  st.locked_nodes = {1};
  st.selected_node = 2;
  // Taken after the setup, which writes to the document directly and so leaves no undo step of its
  // own.
  const std::string before = content_text(doc());

  ed->auto_layout();
  EXPECT_EQ(doc().nodes.find(1)->x.i, 490);  // locked devices move too
  EXPECT_TRUE(doc().connections.at_index(0).waypoints.empty());
  // The cable loses its bends but keeps the end port that was set on it.
  EXPECT_TRUE(doc().connections.at_index(0).dst_port);
  EXPECT_EQ(doc().textboxes.at_index(0).x.i, 3);
  EXPECT_EQ(doc().zones.at_index(0).y.i, 6);
  EXPECT_EQ(st.selected_node, 2);
  EXPECT_EQ(ui.last_status(), "Automatisch ausgerichtet  –  Ctrl+Z zum Rückgängigmachen");
  EXPECT_EQ(ed->history().undo_depth(), 1u);
  EXPECT_TRUE(session->modified());
  // Centred at the unchanged zoom: the content box (the note's corner at 3 to the first card's right
  // edge at 710) in the middle of a canvas 1200 wide.
  EXPECT_DOUBLE_EQ(st.view.zoom, 1.0);
  // With these numbers the pan is 600 − 356.5 = 243.5.
  EXPECT_DOUBLE_EQ(st.view.pan_x, 600 - (3 + 710) / 2.0);
  ed->undo();
  EXPECT_EQ(content_text(doc()), before);
}

TEST_F(EditorFixture, AutoArrangeWithoutDevicesOnlySaysSo) {
  doc().add_textbox(Num(3), Num(4));
  // The command returns with the message alone: no undo step, no redraw, and the project stays
  // unmodified although it holds a note.
  ed->auto_layout();
  EXPECT_EQ(ui.last_status(), "Keine Geräte zum Anordnen.");
  EXPECT_EQ(ed->history().undo_depth(), 0u);
  EXPECT_EQ(ui.redraws, 0);
  EXPECT_FALSE(session->modified());
}
