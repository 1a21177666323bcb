// Writes the workbooks that check_workbook.py reads back with an independent reader.
// Usage: xlsx_fixtures OUT_DIR
#include <cstdio>
#include <string>

#include "common/texts.h"
#include "reports/excel_workbook.h"

using namespace kolvera;

namespace {

// A project of awkward cells: text that looks like a formula, a control character, a text in the
// shape of the format's own _xHHHH_ escapes, an unknown direction and a cable to a missing device.
Document sample() {
  Document d;
  Node& sw = d.add_node(Num(0), Num(0), "Switch 2");
  sw.haus = "B";
  sw.raum = "R1";
  sw.ip = "10.0.0.2";
  sw.info = "=HYPERLINK(\"x\")";
  sw.patch_entries = {{"3", "1", "ankommend", "Büro", {}},
                      {"", "2", "abgehend", "_x0041_", {}},
                      {"4", "3", "", "bell\x07here", {}},
                      {"5", "4", "quer", "tab\there", {}}};
  d.add_node(Num(0), Num(0), "Kamera").haus = "";
  Node& a = d.add_node(Num(0), Num(0), "switch 1");
  a.haus = "A";
  // 40000 characters are more than a cell can hold, so this text has to be cut.
  a.patch_entries = {{"1", "8", "abgehend", std::string(40000, 'x'), {}}};
  Node& none = d.add_node(Num(0), Num(0), "Zentrale");
  none.patch_entries = {{"9", "1", "ankommend", "", {}}};

  Connection& c1 = d.add_connection(1, 2);
  // parse_length rejects the comma here but reads the "12.5" of the next cable.
  c1.meter = "12,5";
  c1.stecker_a = "RJ45";
  c1.kabel_bezeichnung = "K1";
  d.add_connection(2, 3).meter = "12.5";
  Connection& c3 = d.add_connection(1, 99);
  c3.meter = "=1+2";
  c3.cable_type = "LWL Singlemode";
  c3.info = "Notiz";
  return d;
}

// Builds the tables in memory first, then writes them.
bool write(const Document& d, const std::string& path) {
  const Status st = write_workbook(build_workbook(d), path);
  if (!st) std::fprintf(stderr, "%s\n", st.error.c_str());
  return st.ok();
}

// The export command's way: rows made as they are written, no tables.
bool write_direct(const Document& d, const std::string& path) {
  const Status st = write_workbook(d, path);
  if (!st) std::fprintf(stderr, "%s\n", st.error.c_str());
  return st.ok();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  bool ok = write(sample(), dir + "/full.xlsx");
  // The call stands before "&& ok" so that it runs even after an earlier failure; the other way
  // round, one failed workbook would suppress the rest.
  ok = write_direct(sample(), dir + "/full-direct.xlsx") && ok;
  ok = write(Document{}, dir + "/empty.xlsx") && ok;
  // Set only now, so the workbooks above keep the starting language.
  set_language("en");
  ok = write(sample(), dir + "/english.xlsx") && ok;
  return ok ? 0 : 1;
}
