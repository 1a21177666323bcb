/*
 * Pins down the text that properties_text produces for a selected device or cable, and which of
 * the two wins. Each table case builds a small document through network(), asks for the runs by id
 * and compares them flattened: dump() keeps the look tags, runs_text() drops them. The cases rely
 * on a fresh document numbering its devices from 1 in the order they are added.
 */
#include <gtest/gtest.h>

#include "app/properties_text.h"

using namespace kolvera;

namespace {

// Each run as "[tag]text"; neighbouring texts of one look form one run.
std::string dump(const std::vector<InfoRun>& runs) {
  std::string out;
  for (const InfoRun& r : runs) out += "[" + std::string(info_tag_name(r.tag)) + "]" + r.text;
  return out;
}

PatchEntry row(std::string richtung, std::string patchfeld, std::string port, std::string ziel) {
  PatchEntry e;
  e.richtung = std::move(richtung);
  e.patchfeld = std::move(patchfeld);
  e.port = std::move(port);
  e.ziel = std::move(ziel);
  return e;
}

// A bridge row of the old file form; `label` as the file held it (absent when null is passed as json).
PatchEntry legacy_bridge(Json label) {
  PatchEntry e;
  e.rest.extra["type"] = "bruecke";
  // With null the key is left out altogether, which differs from storing an empty label, though
  // both are shown as plain "Brücke".
  if (!label.is_null()) e.rest.extra["label"] = std::move(label);
  return e;
}

// src and dst are device ids and need not exist: the cases use 99 and 42 for cables whose far end
// has no device. meter is text, so "7.5" is shown without rounding.
struct CableSpec {
  std::int64_t src, dst;
  std::string type, a, b, label, meter, info;
};

// Devices "Core" (1), "Edge" (2), "Access" (3); cables as given, in order.
Document network(const std::vector<CableSpec>& cables) {
  Document doc;
  for (const char* name : {"Core", "Edge", "Access"}) doc.add_node(Num(0), Num(0), name);
  for (const CableSpec& s : cables) {
    Connection& c = doc.add_connection(s.src, s.dst);
    c.cable_type = s.type;
    c.stecker_a = s.a;
    c.stecker_b = s.b;
    c.kabel_bezeichnung = s.label;
    c.meter = s.meter;
    c.info = s.info;
  }
  return doc;
}

}  // namespace

// In the cable case six specs give a heading count of 5, because the one from 2 to 3 does not
// touch device 1. Equal connectors collapse to one "LC"; if just one is set, the other appears as
// "?", as in "SC↔?"; with neither, the part is dropped.
TEST(PropertiesText, DeviceLines) {
  struct Case {
    const char* what;
    std::function<void(Node&)> fill;
    std::vector<CableSpec> cables;
    std::string want;
  } cases[] = {
      {"name only gives one line", [](Node&) {}, {}, "[h]Core\n"},
      {"labels padded to seven characters, notes keep their line breaks",
       [](Node& n) {
         n.haus = "H1";
         n.raum = "R 2";
         n.ip = "10.0.0.1";
         n.info = "erste\nzweite";
       },
       {},
       "[h]Core\n[m]Haus:  H1\nRaum:  R 2\n[ip]IP:    10.0.0.1\n[m]\nNotizen:\nerste\nzweite\n"},
      {"room without building", [](Node& n) { n.raum = "R"; }, {}, "[h]Core\n[m]Raum:  R\n"},
      {"patch rows: only ankommend is AN; empty parts are left out; legacy bridge rows",
       [](Node& n) {
         // The direction is compared exactly: "Ankommend" with a capital counts as AB, and so does
         // an empty one. Present parts are joined with " / ", so 2, 3 and Büro give "PF2 / 3 /
         // Büro", while a row without parts keeps its marker. The last three bridges share one [o]
         // run because their look is the same.
         n.patch_entries = {row("ankommend", "1", "12", ""),
                            legacy_bridge("Brücke 1"),
                            row("abgehend", "2", "3", "Büro"),
                            row("", "", "", ""),
                            row("Ankommend", "4", "", ""),
                            row("abgehend", "", "7", "Server"),
                            legacy_bridge(Json()),
                            legacy_bridge(""),
                            legacy_bridge(5)};
       },
       {},
       "[h]Core\n\nPatchfeld-Belegung:\n"
       "[cg]  AN  [m]PF1 / 12\n"
       "[o]  ⋈  Brücke 1\n"
       "[co]  AB  [m]PF2 / 3 / Büro\n"
       "[co]  AB  [m]\n"
       "[co]  AB  [m]PF4\n"
       "[co]  AB  [m]7 / Server\n"
       "[o]  ⋈  Brücke\n  ⋈  Brücke\n  ⋈  5\n"},
      {"cables in insertion order, leaving and arriving, connectors, label and length",
       [](Node&) {},
       {{1, 2, "LWL Singlemode", "LC", "LC", "K-01", "25", ""},
        {3, 1, "Kupfer", "SC", "", "", "", ""},
        {2, 3, "Kupfer", "", "", "", "", ""},  // not attached
        {1, 1, "Kupfer", "", "", "", "", ""},  // to itself: counted once, as leaving
        {1, 99, "LWL Multimode", "", "ST", "", "7.5", ""},
        {1, 2, "LWL Multimode", "LC", "SC", "", "", ""}},
       "[h]Core\n\nVerbindungen (5):\n"
       "[]  -> Edge\n[m]     LWL Singlemode – LC – K-01 – 25m\n"
       "[]  <- Access\n[m]     Kupfer – SC↔?\n"
       "[]  -> Core\n[m]     Kupfer\n"
       "[]  -> ?\n[m]     LWL Multimode – ?↔ST – 7.5m\n"
       "[]  -> Edge\n[m]     LWL Multimode – LC↔SC\n"},
      {"patch rows come before the cables",
       [](Node& n) {
         n.ip = "1.2.3.4";
         n.patch_entries = {row("ankommend", "", "1", "")};
       },
       {{2, 1, "Kupfer", "", "", "", "", ""}},
       "[h]Core\n[ip]IP:    1.2.3.4\n[h]\nPatchfeld-Belegung:\n[cg]  AN  [m]1\n"
       "[h]\nVerbindungen (1):\n[]  <- Edge\n[m]     Kupfer\n"},
  };
  for (const Case& c : cases) {
    Document doc = network(c.cables);
    c.fill(*doc.nodes.find(1));
    EXPECT_EQ(dump(properties_text(doc, 1, std::nullopt)), c.want) << c.what;
  }
}

// Unlike in the device list, both connectors are written out when at least one is set, with "–"
// for the missing one, and the length is spaced as "25 m" rather than "25m".
TEST(PropertiesText, CableLines) {
  struct Case {
    const char* what;
    CableSpec cable;
    std::string want;
  } cases[] = {
      {"fibre with both connectors, label, length and notes",
       {1, 2, "LWL Singlemode", "LC", "SC", "K-07", "25", "im Schacht\nbeschriftet"},
       "[h]VERBINDUNG\n[]Typ:    LWL Singlemode\n[m]Stecker:LC  →  SC\n"
       "[]Kabel:  K-07\nLänge:  25 m\nVon:    Core\nNach:   Edge\n[m]\nNotizen:\nim Schacht\nbeschriftet\n"},
      {"one connector: the other shows an en dash; no length line without a length",
       {1, 2, "LWL Multimode", "LC", "", "", "", ""},
       "[h]VERBINDUNG\n[]Typ:    LWL Multimode\n[m]Stecker:LC  →  –\n[]Von:    Core\nNach:   Edge\n"},
      {"connector B only",
       {1, 2, "LWL Multimode", "", "ST", "", "3", ""},
       "[h]VERBINDUNG\n[]Typ:    LWL Multimode\n[m]Stecker:–  →  ST\n[]Länge:  3 m\nVon:    Core\nNach:   "
       "Edge\n"},
      {"bare cable to a device that no longer exists",
       {3, 42, "Kupfer", "", "", "", "", ""},
       "[h]VERBINDUNG\n[]Typ:    Kupfer\nVon:    Access\nNach:   ?\n"},
      {"type shown as stored",
       {1, 2, "Koax", "", "", "", "", ""},
       "[h]VERBINDUNG\n[]Typ:    Koax\nVon:    Core\nNach:   Edge\n"},
  };
  for (const Case& c : cases) {
    Document doc = network({c.cable});
    // Cable ids are chosen by the document, so the id is read back instead of assumed.
    const std::int64_t id = doc.connections.at_index(0).id;
    EXPECT_EQ(dump(properties_text(doc, std::nullopt, id)), c.want) << c.what;
  }
}

TEST(PropertiesText, SelectionDecidesWhatIsDescribed) {
  Document doc = network({{1, 2, "Kupfer", "", "", "", "", ""}});
  const std::int64_t cable = doc.connections.at_index(0).id;
  struct Case {
    const char* what;
    std::optional<std::int64_t> node, conn;
    std::string first_line;  // "" for nothing described
  } cases[] = {
      {"nothing selected", std::nullopt, std::nullopt, ""},
      {"device and cable: the device wins", 2, cable, "Edge\n"},
      {"cable only", std::nullopt, cable, "VERBINDUNG\n"},
      {"device id that no longer resolves, cable still there", 77, cable, "VERBINDUNG\n"},
      {"both ids stale", 77, 78, ""},
  };
  for (const Case& c : cases) {
    const std::string text = runs_text(properties_text(doc, c.node, c.conn));
    // Without a line break find returns npos, and npos + 1 wraps to 0, so empty text yields the ""
    // that stands for nothing described.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.first_line) << c.what;
    // The predicate has to agree with the text, stale ids included: 77 with a live cable is true,
    // 77 with 78 false.
    EXPECT_EQ(has_described_selection(doc, c.node, c.conn), !c.first_line.empty()) << c.what;
  }
}
