/*
 * Checks the cable plan's table logic without a window. A document is turned into rows once;
 * filtering and sorting then work on lists of row positions and leave the rows themselves alone.
 * The ids helper turns such a list back into cable ids, so a case can state the expected order as
 * one short string. The count and summary texts depend on the language set with set_language.
 */
#include <gtest/gtest.h>

#include "common/texts.h"
#include "report_fixture.h"
#include "reports/cable_plan.h"

using namespace kolvera;
using kolvera::testing_reports::CableSpec;
using kolvera::testing_reports::project;

namespace {

// The ids of the shown rows, in shown order.
std::string ids(const std::vector<CablePlanRow>& rows, const std::vector<std::size_t>& shown) {
  std::string out;
  for (std::size_t i : shown) out += (out.empty() ? "" : " ") + rows[i].key;
  return out;
}

}  // namespace

TEST(CablePlan, RowsShowStoredTextsAndMissingDevicesById) {
  // The devices get ids 1 and 2, so target 77 names no device and its id has to stand in for the
  // name.
  Document doc = project({"Core", "Edge"}, {{1, 2, "LWL Multimode", "12", "OM3", "LC", "SC", "Schacht"},
                                            {2, 77, "Funk", "ca. 5"}});
  doc.connections.at_index(0).comment = "prüfen";
  const auto rows = cable_plan_rows(doc);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].cells, (std::array<std::string, 8>{"Core", "Edge", "LWL Multimode", "LC", "SC", "OM3",
                                                       "12", "Schacht"}));  // the note, never the comment
  EXPECT_EQ(rows[0].color, "#4fc3f7");
  EXPECT_EQ(rows[1].cells[KP_NACH], "77");
  EXPECT_EQ(rows[1].color, "");  // a foreign type keeps the table's own colour
}

TEST(CablePlan, FilterMatches) {
  // "lc" finds the plug of cable 2 and the inside of "Klcx" in cable 3. "d s" finds "Nord Süd":
  // blanks are dropped at the ends of the filter but count inside it.
  Document doc = project({"Büro", "Keller", "Dach"}, {{1, 2, "Kupfer", "12", "CAT7"},
                                                      {2, 3, "LWL Singlemode", "20", "", "LC", "SC"},
                                                      {1, 3, "Kupfer", "5", "", "", "", "Klcx"},
                                                      {3, 1, "Kupfer", "100", "Nord Süd"}});
  const auto rows = cable_plan_rows(doc);
  struct Case {
    const char* filter;
    const char* want;
  } cases[] = {
      {"", "1 2 3 4"},      {"   ", "1 2 3 4"}, {"lc", "2 3"}, {"LC", "2 3"},     {"2", "1 2"},
      {"  keller ", "1 2"}, {"BÜRO", "1 3 4"},  {"d s", "4"},  {"nord süd", "4"}, {"xyz", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(rows, filter_cable_plan(rows, c.filter)), c.want) << c.filter;
}

TEST(CablePlan, SortOrders) {
  // ids 1..12; only a few carry text in the length and label columns.
  std::vector<CableSpec> specs;
  for (int i = 0; i < 12; ++i) specs.push_back({1, 2, "Kupfer", ""});
  specs[4].meter = "5";     // id 5
  specs[6].meter = "20";    // id 7
  specs[11].meter = "100";  // id 12
  specs[6].label = "b";
  specs[11].label = "b";  // equal to id 7's label
  specs[0].label = "Ärger";
  specs[1].label = "Zaun";
  specs[2].label = "apfel";
  Document doc = project({"A", "B"}, specs);
  const auto rows = cable_plan_rows(doc);
  // These are positions in rows, not ids: 4, 6 and 11 are the cables with ids 5, 7 and 12.
  std::vector<std::size_t> shown{4, 6, 11};
  sort_cable_plan(rows, shown, KP_LAENGE, false);
  EXPECT_EQ(ids(rows, shown), "12 7 5");  // as text: 100 < 20 < 5
  sort_cable_plan(rows, shown, KP_LAENGE, true);
  EXPECT_EQ(ids(rows, shown), "5 7 12");
  sort_cable_plan(rows, shown, KP_BEZ, false);
  EXPECT_EQ(ids(rows, shown), "5 12 7");  // empty first; equal labels by id text: "12" < "7"
  // Reversing turns the order of equal labels too: 12 before 7 becomes 7 before 12.
  sort_cable_plan(rows, shown, KP_BEZ, true);
  EXPECT_EQ(ids(rows, shown), "7 12 5");

  // The labels are "Ärger", "Zaun" and "apfel". By code point Z comes before a, and a before Ä,
  // which gives the ids 2, 3, 1.
  std::vector<std::size_t> labels{0, 1, 2};
  sort_cable_plan(rows, labels, KP_BEZ, false);
  EXPECT_EQ(ids(rows, labels), "2 3 1");  // capitals before small letters, umlauts after both
}

TEST(CablePlan, SortStateFlipsOnTheSameColumnOnly) {
  CablePlanSort s;
  s.click(KP_LAENGE);
  EXPECT_FALSE(s.rev);
  s.click(KP_LAENGE);
  EXPECT_TRUE(s.rev);
  // A new column starts ascending, although the column before it was left reversed.
  s.click(KP_VON);
  EXPECT_EQ(s.col, KP_VON);
  EXPECT_FALSE(s.rev);
}

TEST(CablePlan, CountAndSummary) {
  set_language("de");
  EXPECT_EQ(cable_plan_count_text(0), "0 Verbindungen");
  EXPECT_EQ(cable_plan_count_text(1), "1 Verbindung");
  EXPECT_EQ(cable_plan_count_text(2), "2 Verbindungen");

  // A length that does not read still counts as a cable: "7", "ca. 5" and "2,5" give 3 cables but
  // 7.0 m. When none of the lengths reads, the length part is left out instead of showing 0.0 m.
  struct Case {
    std::vector<std::string> lengths;
    const char* want;
  } cases[] = {
      {{}, "  Kupfer: 0×"},
      {{"7", "2.5", ""}, "  Kupfer: 3×  |  9.5 m"},
      {{"7", "ca. 5", "2,5"}, "  Kupfer: 3×  |  7.0 m"},
      {{"", ""}, "  Kupfer: 2×"},
      {{"nan", "inf"}, "  Kupfer: 2×"},
  };
  for (const Case& c : cases) {
    std::vector<CableSpec> specs;
    for (const std::string& m : c.lengths) specs.push_back({1, 2, "Kupfer", m});
    specs.push_back({1, 2, "Funk", "50"});  // counted nowhere
    const auto summary = cable_plan_summary(project({"A", "B"}, specs));
    // The three known types each have an entry in a fixed order, even with no cable of that type.
    ASSERT_EQ(summary.size(), 3u);
    EXPECT_EQ(summary[0].text, c.want);
    EXPECT_EQ(summary[0].color, "#f4a261");
    EXPECT_EQ(summary[1].text, "  LWL Singlemode: 0×");
    EXPECT_EQ(summary[2].text, "  LWL Multimode: 0×");
  }
}
