// Customer data and devices: construction, the JSON record, the older forms a device record may have,
// and patch rows and bridges passing through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/record_io.h"
#include "model/records.h"

namespace kolvera {
namespace {

using testing_io::compact;
using testing_io::read_record;

// Bridges as "label a-b; …", so a failure shows the whole list.
std::string bridges_text(const Node& n) {
  std::string s;
  for (const auto& b : n.patch_bridges) {
    // The separator goes before a bridge only when text already stands in front of it, so an empty
    // list gives "" and two bridges give "S 0-2; X 0-1" with nothing left over at the end.
    if (!s.empty()) s += "; ";
    s += b.label + " " + std::to_string(b.idx_a) + "-" + std::to_string(b.idx_b);
  }
  return s;
}

// Joins the patchfeld of the rows with commas, which shows their order and number in one text. The
// comma depends on the text so far and not on the position: "A" and "" give "A,", but "" and "A"
// give just "A", so a leading row with an empty patchfeld leaves no trace.
std::string entries_text(const Node& n) {
  std::string s;
  for (const auto& e : n.patch_entries) {
    if (!s.empty()) s += ",";
    s += e.patchfeld;
  }
  return s;
}

// The default revision "A" belongs to a newly constructed project and not to reading: from_dict
// replaces the whole record, so a member the JSON lacks becomes empty instead of falling back to
// the construction default.
TEST(Project, NewAndReadBack) {
  EXPECT_EQ(compact(Project{}),
            R"({"firma": "", "ersteller": "", "kunde": "", "ansprechp": "", "adresse": "", "telefon": "", )"
            R"("email": "", "info": "", "revision": "A"})");

  // Only the customer: every other field empties, the revision as well (not "A").
  Project p;
  // Set before the read so that a merge would show: the JSON has no firma, and the comparison
  // below expects it to be empty afterwards. The unknown member in the same text must neither fail
  // the read nor leave anything behind.
  p.firma = "Alt GmbH";
  auto parsed = parse_json(R"({"kunde": "Bäckerei Groß", "unbekannt": 1})");
  ASSERT_TRUE(parsed);
  ASSERT_TRUE(p.from_dict(parsed->root()));
  Project expected;
  expected.kunde = "Bäckerei Groß";
  expected.revision = "";
  EXPECT_EQ(p, expected);
}

TEST(Project, NotAnObjectChangesNothing) {
  Project p;
  p.kunde = "K";
  // All three texts are valid JSON, so parse_json accepts them and the refusal comes from
  // from_dict. One project serves all rounds; its revision staying "A" shows that the emptying of
  // missing fields did not start before the type was checked.
  for (const char* text : {"[]", "null", "\"text\""}) {
    auto parsed = parse_json(text);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(p.from_dict(parsed->root())) << text;
    EXPECT_EQ(p.kunde, "K");
    EXPECT_EQ(p.revision, "A");
  }
}

// The counter holds the last id given out, so make raises it first and then uses it: 4 becomes 5,
// and the device gets id 5. An empty name is filled from the same number, hence "Gerät 5".
TEST(Node, ConstructionDrawsTheNextIdAndNamesEmptyDevices) {
  std::int64_t counter = 4;
  Node n = Node::make(counter, 40, 60);
  EXPECT_EQ(n.id, 5);
  EXPECT_EQ(counter, 5);
  EXPECT_EQ(
      compact(n),
      R"({"id": 5, "x": 40, "y": 60, "name": "Gerät 5", "haus": "", "raum": "", "ip": "", "info": "", )"
      R"("patch_entries": [], "patch_bridges": [], "icon_b64": "", "border_color": "", "bg_color": "", )"
      R"("kategorie": "", "status": "aktiv"})");
  // A given name is kept, but an id is drawn all the same: the counter goes from 5 to 6.
  Node named = Node::make(counter, 0.5, -1, "Switch");
  EXPECT_EQ(named.name, "Switch");
  EXPECT_EQ(named.id, 6);
}

// Reading a device draws a number from the counter too, although the record brings its own id.
// Here 12 becomes 13 and names the device "Gerät 13", while the stored id 3 stays. Taking the name
// from the stored id would give "Gerät 3" and leave the counter's part untested.
TEST(Node, EmptyStoredNameTakesTheCounterNotTheStoredId) {
  std::int64_t counter = 12;
  auto n = read_record<Node>(R"({"id": 3, "x": 0, "y": 0, "name": ""})", counter);
  ASSERT_TRUE(n) << n.error();
  EXPECT_EQ(n->id, 3);
  EXPECT_EQ(n->name, "Gerät 13");
  EXPECT_EQ(counter, 13);
}

// The presence of haus decides, not its value or the order of members: standort is used only where
// haus is absent. A null haus counts as present and reads as "", so "S" does not come through in
// that case.
TEST(Node, BuildingFromHausOrOlderStandort) {
  struct Case {
    const char* members;
    const char* haus;
  } cases[] = {
      {R"("haus": "H", "standort": "S")", "H"},
      {R"("standort": "S", "haus": "H")", "H"},
      {R"("standort": "S")", "S"},
      {R"("haus": "", "standort": "S")", ""},  // a present haus wins, even when empty
      {R"("haus": null, "standort": "S")", ""},
      {R"("raum": "R")", ""},
  };
  for (const auto& c : cases) {
    auto n = read_record<Node>(std::string(R"({"id": 1, "x": 0, "y": 0, "name": "N", )") + c.members + "}");
    ASSERT_TRUE(n) << c.members << ": " << n.error();
    EXPECT_EQ(n->haus, c.haus) << c.members;
    // The older member is never written back.
    EXPECT_EQ(compact(*n).find("standort"), std::string::npos);
  }
}

// Only id, x, y and name are given, the members a device cannot do without. An unknown member of
// the device itself ("farbe") is dropped on reading, unlike unknown members inside patch rows and
// bridges, which are kept and written back.
TEST(Node, MissingOptionalMembersGetTheirDefaults) {
  auto n = read_record<Node>(R"({"id": 2, "x": 1, "y": 2, "name": "N", "farbe": "rot"})");
  ASSERT_TRUE(n) << n.error();
  EXPECT_EQ(n->status, "aktiv");
  EXPECT_EQ(n->bg_color, "");
  EXPECT_TRUE(n->patch_entries.empty());
  EXPECT_TRUE(n->patch_bridges.empty());
  // Members a device does not know are gone at the next save.
  EXPECT_EQ(
      compact(*n),
      R"({"id": 2, "x": 1, "y": 2, "name": "N", "haus": "", "raum": "", "ip": "", "info": "", )"
      R"("patch_entries": [], "patch_bridges": [], "icon_b64": "", "border_color": "", "bg_color": "", )"
      R"("kategorie": "", "status": "aktiv"})");
}

// Four members are required, and both patch lists, when present, must be real lists: null is
// refused just as a number is and does not count as an absent list. The message has to name the
// member, so each case searches for that part only.
TEST(Node, RequiredMembersAndListShapes) {
  struct Case {
    const char* json;
    const char* error_part;
  } cases[] = {
      {R"({"x": 0, "y": 0, "name": "N"})", "„id“ fehlt"},
      {R"({"id": 1, "y": 0, "name": "N"})", "„x“ fehlt"},
      {R"({"id": 1, "x": 0, "name": "N"})", "„y“ fehlt"},
      {R"({"id": 1, "x": 0, "y": 0})", "„name“ fehlt"},
      {R"({"id": 1, "x": 0, "y": 0, "name": "N", "patch_entries": null})", "patch_entries"},
      {R"({"id": 1, "x": 0, "y": 0, "name": "N", "patch_entries": 3})", "patch_entries"},
      {R"({"id": 1, "x": 0, "y": 0, "name": "N", "patch_entries": {}})", "patch_entries"},
      {R"({"id": 1, "x": 0, "y": 0, "name": "N", "patch_entries": [1]})", "patch_entries"},
      {R"({"id": 1, "x": 0, "y": 0, "name": "N", "patch_bridges": null})", "patch_bridges"},
      {"[]", "kein JSON-Objekt"},
  };
  for (const auto& c : cases) {
    // A new counter for each case, so that 0 at the end proves this very read drew nothing. The
    // number may be drawn only once the record is known to be good, or failed loads would leave
    // gaps in the ids.
    std::int64_t counter = 0;
    auto n = read_record<Node>(c.json, counter);
    ASSERT_FALSE(n) << c.json;
    EXPECT_NE(n.error().find(c.error_part), std::string::npos) << c.json << " -> " << n.error();
    EXPECT_EQ(counter, 0) << "a failed read must not draw an id: " << c.json;
  }
}

TEST(Node, LegacyBridgeRowsBecomeBridges) {
  // A, bridge X, C, bridge, bridge, D, bridge Y, after one bridge stored the current way.
  auto n = read_record<Node>(R"({"id": 1, "x": 0, "y": 0, "name": "PP",
    "patch_entries": [
      {"patchfeld": "A", "port": "1", "richtung": "ankommend", "ziel": "a"},
      {"type": "bruecke", "label": "X"},
      {"patchfeld": "C", "port": "2", "richtung": "abgehend", "ziel": "c"},
      {"type": "bruecke"},
      {"type": "bruecke", "patchfeld": "ignored", "idx_a": 7},
      {"patchfeld": "D", "port": "3", "richtung": "ankommend", "ziel": "d"},
      {"type": "bruecke", "label": "Y"}],
    "patch_bridges": [{"label": "S", "idx_a": 0, "idx_b": 2}]})");
  ASSERT_TRUE(n) << n.error();
  EXPECT_EQ(entries_text(*n), "A,C,D");
  // Indexes count the rows that remain: A is 0, C is 1, D is 2. X stands between A and C and
  // becomes 0-1, the two rows after C both become 1-2, and Y has no row after it and goes. The
  // stored bridge S keeps its place in front. A bridge row's own patchfeld and idx_a are ignored,
  // its neighbours alone decide.
  EXPECT_EQ(bridges_text(*n), "S 0-2; X 0-1; Brücke 1-2; Brücke 1-2");
  // Written the current way: no bridge rows remain, every bridge has its label.
  const std::string written = compact(*n);
  // The search is for the type value "bruecke", spelled with "ue"; the default label "Brücke" does
  // not match it, so a hit can only be a leftover row.
  EXPECT_EQ(written.find("bruecke"), std::string::npos) << written;
  EXPECT_NE(
      written.find(R"("patch_bridges": [{"label": "S", "idx_a": 0, "idx_b": 2}, )"
                   R"({"label": "X", "idx_a": 0, "idx_b": 1}, {"label": "Brücke", "idx_a": 1, "idx_b": 2}, )"
                   R"({"label": "Brücke", "idx_a": 1, "idx_b": 2}])"),
      std::string::npos)
      << written;
}

// A bridge row needs a real row on both sides. In the first case L has none before it and is
// dropped, while the unlabelled one between A and B becomes 0-1. A missing label turns into
// "Brücke" but a null label into an empty one, which is why the last case expects " 0-1": the
// blank is the one bridges_text puts after the label.
TEST(Node, LegacyBridgeRowsWithoutNeighboursAreDropped) {
  struct Case {
    const char* rows;
    const char* entries;
    const char* bridges;
  } cases[] = {
      {R"([{"type": "bruecke", "label": "L"}, {"patchfeld": "A"}, {"type": "bruecke"}, {"patchfeld": "B"}])",
       "A,B", "Brücke 0-1"},
      {R"([{"type": "bruecke"}, {"type": "bruecke"}])", "", ""},
      {R"([{"patchfeld": "A"}, {"type": "bruecke", "label": "Z"}])", "A", ""},
      // Rows of another type are rows; they keep their type member.
      {R"([{"patchfeld": "A", "type": "kupfer"}, {"type": "bruecke", "label": null}, {"patchfeld": "B"}])",
       "A,B", " 0-1"},
  };
  for (const auto& c : cases) {
    auto n = read_record<Node>(std::string(R"({"id": 1, "x": 0, "y": 0, "name": "N", "patch_entries": )") +
                               c.rows + "}");
    ASSERT_TRUE(n) << c.rows << ": " << n.error();
    EXPECT_EQ(entries_text(*n), c.entries) << c.rows;
    EXPECT_EQ(bridges_text(*n), c.bridges) << c.rows;
  }
  // A second look at the type member, this time in the written text: the conversion of the bridge
  // row beside it must neither remove "kupfer" nor add the members that row A lacks.
  auto typed = read_record<Node>(
      R"({"id": 1, "x": 0, "y": 0, "name": "N", "patch_entries": [{"patchfeld": "A", "type": "kupfer"}, )"
      R"({"type": "bruecke"}, {"patchfeld": "B"}]})");
  ASSERT_TRUE(typed);
  EXPECT_NE(compact(*typed).find(R"({"patchfeld": "A", "type": "kupfer"})"), std::string::npos);
}

TEST(Node, PatchRowsAndBridgesPassThroughAsStored) {
  // Without legacy rows, rows and bridges come back exactly as stored: member order, unknown members of
  // any kind, missing members and a bridge without label included.
  const std::string stored =
      R"({"id": 9, "x": 20.5, "y": -40, "name": "PP 🔒", "haus": "Süd", "raum": "", "ip": "", "info": "", )"
      R"("patch_entries": [{"patchfeld": "PF-1", "port": "1-24", "richtung": "ankommend", "ziel": "Etage 1"}, )"
      R"({"ziel": "Büro", "farbe": "blau", "patchfeld": "PF-1", "port": "25", "richtung": "abgehend"}, )"
      R"({"patchfeld": "PF-2", "port": "3", "richtung": "ankommend", "ziel": "x", "type": "kupfer", )"
      R"("meta": {"ü": [1, 2.5, null, true, {}], "n": -7}}, {"port": "4"}, {"patchfeld": "PF-3", "port": "5"}], )"
      R"("patch_bridges": [{"idx_a": 0, "idx_b": 1}, {"idx_b": 3, "label": "Y", "idx_a": 2}, )"
      R"({"label": "X", "idx_a": 1, "idx_b": 2, "farbe": "#ff0000"}], )"
      R"("icon_b64": "QUJD", "border_color": "#112233", "bg_color": "#ffffff", "kategorie": "Eigene", )"
      R"("status": "defekt"})";
  std::int64_t counter = 0;
  auto n = read_record<Node>(stored, counter);
  ASSERT_TRUE(n) << n.error();
  // Compares the whole text, so a reordered member, a default filled in or a number in another
  // form fails here. It works only because the stored text has its device members in the order in
  // which they are written.
  EXPECT_EQ(compact(*n), stored);
  // The default label lives in memory only. The comparison above has shown that it is not written
  // while the stored bridge lacks one.
  EXPECT_EQ(n->patch_bridges[0].label, "Brücke");  // shown as "Brücke" though stored without one

  // Written and read again: the same device, the counter raised once more.
  auto again = read_record<Node>(compact(*n), counter);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, *n);
  // Two reads drew two numbers, even though the record has an id and a name and needed neither.
  EXPECT_EQ(counter, 2);
}

// A member absent from the stored row is written once its value differs from what the read gave
// it. New members go after the stored ones, so richtung and ziel follow farbe; patchfeld was not
// touched and stays absent. The bridge works alike: its default label would be left out, "Kreuz"
// is written.
TEST(Node, EditedPatchMembersAreWrittenEvenWhenTheStoredRowLackedThem) {
  auto n = read_record<Node>(R"({"id": 1, "x": 0, "y": 0, "name": "N",
    "patch_entries": [{"port": "4", "farbe": "rot"}], "patch_bridges": [{"idx_a": 0, "idx_b": 1}]})");
  ASSERT_TRUE(n) << n.error();
  n->patch_entries[0].richtung = "abgehend";
  n->patch_entries[0].ziel = "Dose 4";
  n->patch_bridges[0].label = "Kreuz";
  const std::string written = compact(*n);
  EXPECT_NE(written.find(R"({"port": "4", "farbe": "rot", "richtung": "abgehend", "ziel": "Dose 4"})"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find(R"({"idx_a": 0, "idx_b": 1, "label": "Kreuz"})"), std::string::npos) << written;
}

TEST(Node, WriteAndReadBackGivesAnEqualDevice) {
  std::int64_t counter = 0;
  // x is a real number and y a whole one, to see both kinds through the text form. The name has
  // typographic quotes and a line break, and the break must be escaped in JSON and come back as
  // one character.
  Node n = Node::make(counter, Num::real(40.0), 60, "Kamera „Nord“\n2. Zeile");
  n.haus = "Haus Ü";
  n.patch_entries.push_back({"PF", "1", "ankommend", "Dose", {}});
  n.patch_entries.push_back({"PF", "2", "abgehend", "Dose", {}});
  n.patch_bridges.push_back({"Brücke", 0, 1, {}});
  n.status = "geplant";
  auto back = read_record<Node>(compact(n), counter);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, n);
  // make drew 1 for the new device and the read drew 2; the device read back still has id 1, or
  // the comparison above would fail.
  EXPECT_EQ(counter, 2);
  EXPECT_FALSE(back->x.is_int) << "40.0 must stay a real number";
}

}  // namespace
}  // namespace kolvera

namespace kolvera {

// An absent member and an empty one are told apart by the row's rest: lacks() is true for the
// first two rows, which have no richtung, and false for the third. Without this an empty row would
// come back from a save with four empty members.
TEST(Node, AnEmptyPatchRowStaysEmptyAndLacksItsDirection) {
  using namespace testing_io;
  auto n = read_record<Node>(
      R"({"id": 1, "x": 0, "y": 0, "name": "P", "patch_entries": [{}, {"port": "1"}, {"patchfeld": "A", "port": "2", "richtung": "abgehend", "ziel": "Z"}]})");
  ASSERT_TRUE(n) << n.error();
  ASSERT_EQ(n->patch_entries.size(), 3u);
  EXPECT_TRUE(n->patch_entries[0].rest.lacks("richtung"));
  EXPECT_TRUE(n->patch_entries[1].rest.lacks("richtung"));
  EXPECT_FALSE(n->patch_entries[2].rest.lacks("richtung"));
  const std::string out = compact(*n);
  EXPECT_NE(out.find(R"("patch_entries": [{}, {"port": "1"}, {"patchfeld": "A")"), std::string::npos) << out;
  // A value set later is written, so an edit is never lost.
  n->patch_entries[0].ziel = "neu";
  // Only the member that was set appears. The other three stay absent, so the row does not grow to
  // its full form because of one edit.
  EXPECT_NE(compact(*n).find(R"("patch_entries": [{"ziel": "neu"}, )"), std::string::npos) << compact(*n);
}

}  // namespace kolvera
