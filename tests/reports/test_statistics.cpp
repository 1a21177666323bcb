/*
 * Checks the project statistics in two steps: compute_statistics counts what a document holds, and
 * statistics_lines turns the counts into captioned, coloured lines with rules between the groups.
 * The dump helper flattens these lines into one text, so a single comparison covers captions,
 * values, colours and order. Captions depend on the language, so each test sets it first.
 */
#include <gtest/gtest.h>

#include "common/texts.h"
#include "report_fixture.h"
#include "reports/statistics.h"

using namespace kolvera;
using kolvera::testing_reports::project;

namespace {

// A rule prints as "---" and its other fields are ignored; any other line prints as caption, value
// and colour.
std::string dump(const std::vector<StatsLine>& lines) {
  std::string out;
  for (const StatsLine& l : lines)
    out += l.rule ? "---\n" : l.caption + " = " + l.value + " " + l.color + "\n";
  return out;
}

PatchEntry entry(std::string richtung) {
  PatchEntry e;
  e.richtung = std::move(richtung);
  return e;
}

}  // namespace

// The three cable types are listed even at 0, but without a length line. Status and category list
// only values that occur, so their groups are empty and two rules meet at the end.
TEST(Statistics, EmptyProject) {
  set_language("de");
  Document doc;
  EXPECT_EQ(
      dump(statistics_lines(compute_statistics(doc))),
      "Geräte gesamt = 0 #4fa3f7\nVerbindungen = 0 #4fa3f7\nZonen = 0 #4fa3f7\nNotizen = 0 #4fa3f7\n---\n"
      "Kupfer-Leitungen = 0 #f4a261\nLWL Singlemode-Strecken = 0 #52b788\nLWL Multimode-Strecken = 0 "
      "#4fc3f7\n"
      "---\nPatchfeld-Einträge gesamt = 0 #a78bfa\n  davon ankommend (AN) = 0 #52b788\n"
      "  davon abgehend (AB) = 0 #f4a261\n---\n---\n");
}

TEST(Statistics, SmallProject) {
  set_language("de");
  Document doc = project({"Server", "a", "Switch", "b", "Switch2"}, {{1, 2, "Kupfer", "12"},
                                                                     {2, 3, "Kupfer", " 7.5 "},
                                                                     {3, 4, "Kupfer", "ca. 5"},
                                                                     {1, 3, "LWL Singlemode", "5"},
                                                                     {1, 4, "LWL Singlemode", "-5"},
                                                                     {4, 5, "Funk", "100"}});
  // Both arrays run parallel to the five devices, so a device added above needs an entry in each.
  const char* kat[] = {"Server", "", "Switch", "", "Switch"};
  const char* status[] = {"inaktiv", "aktiv", "geplant", "aktiv", "kaputt"};
  int i = 0;
  for (Node& n : doc.nodes) {
    n.kategorie = kat[i];
    n.status = status[i];
    ++i;
  }
  // Only the exact "ankommend" is incoming; the other four, among them the empty and the default
  // direction, count as outgoing: 1 + 4 = 5.
  doc.nodes.at_index(0).patch_entries = {entry("ankommend"), entry("abgehend"), entry(""), PatchEntry{}};
  doc.nodes.at_index(2).patch_entries = {entry("Ankommend")};  // only the exact text is incoming
  doc.add_zone(0, 0);
  doc.add_textbox(0, 0);
  doc.add_textbox(0, 0);

  const Statistics s = compute_statistics(doc);
  // The copper lengths give 12 + 7.5 = 19.5 m, as "ca. 5" does not read. The two single-mode
  // cables add up to 5 - 5 = 0, and a total of 0 gets no length line.
  ASSERT_EQ(s.kabel.size(), 4u);  // the foreign type is counted but never shown
  EXPECT_EQ(s.kabel[3].type, "Funk");
  EXPECT_EQ(
      dump(statistics_lines(s)),
      "Geräte gesamt = 5 #4fa3f7\nVerbindungen = 6 #4fa3f7\nZonen = 1 #4fa3f7\nNotizen = 2 #4fa3f7\n---\n"
      "Kupfer-Leitungen = 3 #f4a261\n  → Gesamtlänge Kupfer = 19.5 m #f4a261\n"
      "LWL Singlemode-Strecken = 2 #52b788\nLWL Multimode-Strecken = 0 #4fc3f7\n---\n"
      "Patchfeld-Einträge gesamt = 5 #a78bfa\n  davon ankommend (AN) = 1 #52b788\n"
      "  davon abgehend (AB) = 4 #f4a261\n---\n"
      "Status 'aktiv' = 2 #22c55e\nStatus 'geplant' = 1 #f59e0b\nStatus 'inaktiv' = 1 #ef4444\n"
      "Status 'kaputt' = 1 #e2e8f0\n---\n"
      "Kategorie '(keine)' = 2 #9ca3af\nKategorie 'Switch' = 2 #9ca3af\nKategorie 'Server' = 1 #9ca3af\n");
}

TEST(Statistics, EnglishCaptionsKeepTheFixedGermanOnes) {
  set_language("en");
  Document doc = project({"A", "B"}, {{1, 2, "LWL Multimode", "3"}});
  const std::string text = dump(statistics_lines(compute_statistics(doc)));
  // German is put back before the checks, since later tests share the setting.
  set_language("de");
  EXPECT_NE(text.find("Total devices = 2"), std::string::npos);
  EXPECT_NE(text.find("  → Gesamtlänge MM = 3.0 m"), std::string::npos);
  EXPECT_NE(text.find("Kategorie '(keine)' = 2"), std::string::npos);
  // No status was set here, so new devices start as "aktiv".
  EXPECT_NE(text.find("Status 'aktiv' = 2"), std::string::npos);
}
