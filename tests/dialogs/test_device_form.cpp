/*
 * Drives DeviceForm without a window: a device or template goes in, rows are edited and bridges
 * clicked, and answer() gives back what would be saved. Rows are addressed by keys that stay with
 * their row, while bridges hold positions that have to be recounted whenever a row goes. Most
 * checks on stored data lay the answer over a copy of the original device and compare its compact
 * JSON, so member order and number or text kinds count too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/device_form.h"
#include "library/templates.h"
#include "model/record_io.h"

using namespace kolvera;
using kolvera::testing_io::compact;
using kolvera::testing_io::read_record;

namespace {

// Takes the two lists as JSON text. If it cannot be read, the failure is recorded and an empty
// device returned, so the remaining cases still run.
Node node_of(const std::string& rows, const std::string& bridges = "[]") {
  auto n = read_record<Node>(R"({"id": 7, "x": 40, "y": 60, "name": "SW1", "patch_entries": )" + rows +
                             R"(, "patch_bridges": )" + bridges + "}");
  EXPECT_TRUE(n.ok()) << n.error();
  return n.ok() ? *n : Node{};
}

// Positions shift when a row is removed, keys do not. A test that needs the same row after a
// removal must fetch its key beforehand; at() throws for a position that is not shown.
DeviceForm::RowKey key(const DeviceForm& f, std::size_t shown) {
  return f.rows().at(shown);
}

// The answer applied to the device it came from, as the device's stored form.
std::string applied(const Node& base, const DeviceForm& f) {
  // Starts from the original device because the answer covers only part of it; the rest has to
  // come through unchanged.
  Node n = base;
  apply_answer(n, f.answer());
  return compact(n);
}

// Cuts out the text from the rows up to the icon member. This relies on the stored order, with the
// bridges between the two.
std::string rows_and_bridges(const std::string& s) {
  const auto a = s.find("\"patch_entries\"");
  const auto b = s.find(", \"icon_b64\"");
  return s.substr(a, b - a);
}

}  // namespace

// In the first case row 0 goes: bridge 0-3 loses an end and is dropped, and 1-3 becomes 0-2
// because both ends move up by one. The later cases are about rows dropped on saving, which need
// the same recount.
TEST(DeviceForm, AnswerFromRowsAndBridges) {
  struct Case {
    const char* what;
    std::string rows, bridges;
    std::function<void(DeviceForm&)> edit;
    const char* want;  // patch_entries and patch_bridges of the saved device
  } cases[] = {
      {"removing a row drops its bridges and moves the others up with their rows",
       R"([{"port": "1"}, {"port": "2"}, {"port": "3"}, {"port": "4"}])",
       R"([{"label": "X", "idx_a": 1, "idx_b": 3, "farbe": "rot"}, {"label": "Y", "idx_a": 0, "idx_b": 3}])",
       [](DeviceForm& f) { f.remove_row(key(f, 0)); },
       R"("patch_entries": [{"port": "2"}, {"port": "3"}, {"port": "4"}], "patch_bridges": [{"label": "X", "idx_a": 0, "idx_b": 2, "farbe": "rot"}])"},
      {"a row with only a panel is dropped and the bridge over it counts the kept rows",
       R"([{"patchfeld": "A", "port": "1"}, {"patchfeld": "PP"}, {"ziel": "x"}])", "[]",
       [](DeviceForm& f) {
         // The clicks go from the third row to the first, yet the lower position is saved as
         // idx_a. The row "PP" between them is dropped, so the third row counts as 1 and the
         // bridge is 0-1.
         f.bridge_click(key(f, 2));
         f.bridge_click(key(f, 0));
       },
       R"("patch_entries": [{"patchfeld": "A", "port": "1"}, {"ziel": "x"}], "patch_bridges": [{"label": "Brücke", "idx_a": 0, "idx_b": 1}])"},
      {"a bridge to a dropped row is not saved", R"([{"port": "1"}, {"port": "2"}])", "[]",
       [](DeviceForm& f) {
         f.bridge_click(key(f, 0));
         f.bridge_click(key(f, 1));
         // Blanks count as nothing after trimming, so the row is dropped and the bridge made just
         // before goes with it.
         f.row(key(f, 1)).port = "   ";
       },
       R"("patch_entries": [{"port": "1"}], "patch_bridges": [])"},
      {"a pending first click is no bridge", R"([{"port": "1"}, {"port": "2"}])", "[]",
       [](DeviceForm& f) { f.bridge_click(key(f, 0)); },
       R"("patch_entries": [{"port": "1"}, {"port": "2"}], "patch_bridges": [])"},
      {"members the form does not show keep their values and places; texts are trimmed",
       R"([{"ziel": "Raum 3", "farbe": "blau", "port": "1", "richtung": "abgehend"}])", "[]",
       [](DeviceForm& f) {
         f.row(key(f, 0)).port = " 7 ";
         // The stored row had no panel, so the new member goes to the end, while the port is
         // replaced at its old place.
         f.row(key(f, 0)).patchfeld = "PP2";
       },
       R"("patch_entries": [{"ziel": "Raum 3", "farbe": "blau", "port": "7", "richtung": "abgehend", "patchfeld": "PP2"}], "patch_bridges": [])"},
      {"a direction the row lacked stays lacking until one is chosen", R"([{"port": "1"}, {"port": "2"}])",
       "[]", [](DeviceForm& f) { f.row(key(f, 1)).richtung = "abgehend"; },
       R"("patch_entries": [{"port": "1"}, {"port": "2", "richtung": "abgehend"}], "patch_bridges": [])"},
      {"a number stored for a text stays a number until it is changed", R"([{"port": 1}, {"port": 2}])", "[]",
       [](DeviceForm& f) { f.row(key(f, 1)).port = "3"; },
       R"("patch_entries": [{"port": 1}, {"port": "3"}], "patch_bridges": [])"},
      {"a new row is a plain entry in the fixed member order", "[]", "[]",
       [](DeviceForm& f) {
         // A device without rows shows one empty row. Removing it leaves the added row as the only
         // one.
         f.remove_row(key(f, 0));
         auto k = f.add_row();
         f.row(k).ziel = "AP";
       },
       R"("patch_entries": [{"patchfeld": "", "port": "", "richtung": "ankommend", "ziel": "AP"}], "patch_bridges": [])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Node base = node_of(c.rows, c.bridges);
    DeviceForm f(base);
    c.edit(f);
    EXPECT_EQ(rows_and_bridges(applied(base, f)), c.want);
  }
}

TEST(DeviceForm, StoredKindsOfDeviceMembers) {
  // Both members are stored as numbers where texts are usual. Only raum is edited, so it turns
  // into the text "13" while name stays the number 5.
  auto base = read_record<Node>(R"({"id": 7, "x": 0, "y": 0, "name": 5, "raum": 12})");
  ASSERT_TRUE(base.ok()) << base.error();
  DeviceForm f(*base);
  f.raum = "13";
  const std::string out = applied(*base, f);
  // The comma belongs to the search text, so that a longer number such as 50 would not match.
  EXPECT_NE(out.find(R"("name": 5,)"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("raum": "13",)"), std::string::npos) << out;
}

TEST(DeviceForm, FieldsOfTheAnswer) {
  Node base = node_of("[]");
  DeviceForm f(base);
  f.name = " \t ";
  f.info = "\n  erste Zeile\nzweite  \n";
  f.haus = " Haus 1 ";
  f.kategorie = " Drucker ";
  f.status = "defekt";  // not one of the three: returned as it is
  const DeviceAnswer a = f.answer();
  // A name of blanks alone is replaced by a default, not saved empty.
  EXPECT_EQ(a.name, "Gerät");
  // Only the outer white space goes; the line break between the two lines stays.
  EXPECT_EQ(a.info, "erste Zeile\nzweite");
  EXPECT_EQ(a.haus, "Haus 1");
  EXPECT_EQ(a.kategorie, "Drucker");
  EXPECT_EQ(a.status, "defekt");
  EXPECT_TRUE(a.patch_entries.empty());  // the one empty row a device without rows shows is dropped

  DeviceForm fresh;
  ASSERT_EQ(fresh.rows().size(), 1u);
  EXPECT_EQ(fresh.row(key(fresh, 0)).richtung, "ankommend");
  EXPECT_EQ(fresh.status, "aktiv");
  EXPECT_TRUE(fresh.is_new());
}

TEST(DeviceForm, BridgeClicks) {
  Node base = node_of(R"([{"port": "0"}, {"port": "1"}, {"port": "2"}, {"port": "3"}])",
                      R"([{"label": "Brücke", "idx_a": 1, "idx_b": 3}])");
  auto pairs = [](const DeviceForm& f) {
    // Lists the bridges in their stored order, so the comparisons below also check that a new
    // bridge is added at the end.
    std::string s;
    for (const auto& b : f.bridges()) s += std::to_string(b.idx_a) + "-" + std::to_string(b.idx_b) + " ";
    return s;
  };
  {
    DeviceForm f(base);
    f.bridge_click(key(f, 2));
    EXPECT_EQ(f.row_state(key(f, 2)), RowState::pending);
    f.bridge_click(key(f, 0));
    EXPECT_EQ(pairs(f), "1-3 0-2 ");
    EXPECT_FALSE(f.pending());
    // A click on a bridged end parts only that row's bridges.
    f.bridge_click(key(f, 0));
    EXPECT_EQ(pairs(f), "1-3 ");
  }
  {
    DeviceForm f(base);
    f.bridge_click(key(f, 2));
    f.bridge_click(key(f, 2));
    // The second click on the same row takes the first one back and makes no bridge from a row to
    // itself.
    EXPECT_FALSE(f.pending());
    EXPECT_EQ(pairs(f), "1-3 ");
  }
  {
    // A row already bridged can end one more bridge as the second click.
    DeviceForm f(base);
    f.bridge_click(key(f, 0));
    // Row 1 is already joined to row 3, but with row 0 pending the click completes a bridge and
    // does not part the old one.
    f.bridge_click(key(f, 1));
    EXPECT_EQ(pairs(f), "1-3 0-1 ");
    // With nothing pending, a click on a bridged row parts it from every bridge and does not make it pending.
    f.bridge_click(key(f, 1));
    // Row 1 was an end of both 1-3 and 0-1, so nothing is left.
    EXPECT_EQ(pairs(f), "");
    EXPECT_FALSE(f.pending());
    EXPECT_EQ(f.row_state(key(f, 1)), RowState::plain);
  }
  {
    // Removing rows keeps the pending click on its row, or clears it with the row.
    DeviceForm f(base);
    // Fetched before the removal, since position 2 belongs to another row afterwards.
    const auto k2 = key(f, 2);
    f.bridge_click(k2);
    f.remove_row(key(f, 0));
    EXPECT_EQ(f.pending(), k2);
    // Removing row 0 moves both ends of 1-3 up by one.
    EXPECT_EQ(pairs(f), "0-2 ");
    f.remove_row(k2);
    EXPECT_FALSE(f.pending());
    // The removed row lay between the ends, so only the far end moves: 0-2 becomes 0-1.
    EXPECT_EQ(pairs(f), "0-1 ");
    f.remove_row(key(f, 0));
    f.remove_row(key(f, 0));
    EXPECT_TRUE(f.rows().empty());  // the list may become empty
  }
}

TEST(DeviceForm, OldBridgeRowsOfATemplateKeepTheirPlace) {
  auto list =
      parse_vorlagen(R"([{"name": "PP", "patch_entries": [{"port": "1"}, {"type": "bruecke", "label": "B"},
      {"port": "2"}, {"port": "3"}]}])");
  ASSERT_TRUE(list.ok()) << list.error();
  const TemplateDevice t = template_device((*list)[0]);
  DeviceForm f(t);
  // The template stores four entries, of which the one at stored position 1 is the old bridge.
  ASSERT_EQ(f.rows().size(), 3u);  // the old bridge row is not shown
  f.bridge_click(key(f, 0));
  f.bridge_click(key(f, 2));
  // Shown position 1 is port "2", stored at position 2. What remains is "1", the old bridge row
  // and "3".
  f.remove_row(key(f, 1));
  const DeviceAnswer a = f.answer();
  ASSERT_EQ(a.patch_entries.size(), 3u);
  EXPECT_TRUE(a.patch_entries[1].is_legacy_bridge());
  EXPECT_EQ(a.patch_entries[2].port, "3");
  ASSERT_EQ(a.patch_bridges.size(), 1u);
  // The bridge still joins the rows "1" and "3", counted with the old row between them.
  EXPECT_EQ(a.patch_bridges[0].idx_a, 0);
  EXPECT_EQ(a.patch_bridges[0].idx_b, 2);
  EXPECT_TRUE(a.bg_color.empty());
}

TEST(DeviceForm, NewCategoryJoinsTheList) {
  std::vector<std::string> list = {"", "Switch", "Router"};
  // The result tells whether the list grew. Empty names and names already present are refused, and
  // a new one goes to the end.
  EXPECT_TRUE(take_category("switch", list));  // case matters
  EXPECT_FALSE(take_category("Switch", list));
  EXPECT_FALSE(take_category("", list));
  EXPECT_EQ(list, (std::vector<std::string>{"", "Switch", "Router", "switch"}));
}
