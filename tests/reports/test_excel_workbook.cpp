// The workbook's layout and the export command; the written file itself is read back by
// xlsx/check_workbook.py with an independent reader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/files.h"
#include "common/text.h"
#include "common/texts.h"
#include "reports/excel_workbook.h"
#include "support/disk_full.h"
#include "support/scripted_ports.h"

namespace kolvera {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The scripted ports, handed to the command as its three interfaces.
struct Ports : kolvera::testing::ScriptedPorts {
  ExcelExportPorts ports() { return {*this, *this, *this}; }
};

using kolvera::testing::DiskFull;

// Two devices, the first with three patch entries and the second with none, joined by one cable.
// The row counts and report texts below rest on these numbers. The third entry has no direction on
// purpose.
Document three_entry_project() {
  Document d;
  Node& n = d.add_node(Num(0), Num(0), "Switch");
  n.haus = "H";
  n.raum = "R";
  n.ip = "1.2.3.4";
  n.info = "i";
  n.patch_entries = {
      {"1", "1", "ankommend", "a", {}}, {"2", "2", "abgehend", "b", {}}, {"3", "3", "", "c", {}}};
  d.add_node(Num(0), Num(0), "Leer");
  d.add_connection(1, 2);
  return d;
}

TEST(ExcelWorkbook, CellTextDropsWhatTheFormatCannotHoldAndCutsAtTheCellLimit) {
  // The literals are split after the hex escapes because a following letter from a to f would be
  // read as another hex digit: "\x01b" is one character, not two.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"a\x01"
       "b\x08"
       "c\x0b"
       "d\x0c"
       "e\x1f"
       "f",
       "abcdef"},
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {std::string("nul") + '\0' + "x", "nulx"},
      {"\xEF\xBF\xBE"
       "keep\xEF\xBF\xBF",
       "keep"},
      {"=SUMME(A1)", "=SUMME(A1)"},
  };
  // Tab, line feed and carriage return stay while the other control characters go, as do U+FFFE
  // and U+FFFF. Text that looks like a formula passes unchanged.
  for (const Case& c : cases) EXPECT_EQ(xlsx_cell_text(c.in), c.out) << c.in;

  std::string umlauts;
  // Each ä is one code point but two bytes in UTF-8, so a cut that counted bytes would give a
  // different length from one that counts code points.
  for (int i = 0; i < 33000; ++i) umlauts += "ä";
  const std::string cut = xlsx_cell_text(umlauts);
  EXPECT_EQ(cp_length(cut), XLSX_CELL_MAX);
  EXPECT_EQ(cut.size(), 2 * XLSX_CELL_MAX);  // never half a character
}

TEST(ExcelWorkbook, RowsOfDevicesEntriesAndCables) {
  Document d = three_entry_project();
  // No device has the id 77, so the target cell of this cable shows the number.
  d.add_connection(2, 77);
  const WorkbookTables b = build_workbook(d);
  EXPECT_EQ(b.devices, 2u);
  EXPECT_EQ(b.cables, 2u);
  EXPECT_EQ(b.patch_entries, 3u);

  const auto& dev = b.sheets[0].rows;
  // Three rows for the entries of the first device and one for the device without entries.
  ASSERT_EQ(dev.size(), 4u);
  EXPECT_THAT(dev[0], ElementsAre("Switch", "H", "R", "1.2.3.4", "i", "1", "1", "ankommend", "a"));
  // The device's own columns are filled on the row of its first entry and blank on the later ones.
  EXPECT_THAT(dev[2], ElementsAre("", "", "", "", "", "3", "3", "", "c"));
  EXPECT_THAT(dev[3], ElementsAre("Leer", "", "", "", "", "", "", "", ""));

  // The type was never set on this cable, so "Kupfer" is the document's default.
  EXPECT_THAT(b.sheets[1].rows[1], ElementsAre("Leer", "77", "Kupfer", "", "", "", "", ""));

  const SheetTable& pat = b.sheets[2];
  ASSERT_EQ(pat.rows.size(), 3u);
  // The patch sheet writes field "2" as "PF2" and shortens "abgehend" to "AB".
  EXPECT_THAT(pat.rows[1], ElementsAre("Switch", "H", "R", "PF2", "2", "AB", "b"));
  // The third entry, which has no direction, is coloured as outgoing.
  EXPECT_THAT(pat.fills, ElementsAre(RowFill::incoming, RowFill::outgoing, RowFill::outgoing));
}

TEST(ExcelWorkbook, PatchSheetSortsByBuildingThenNameByCodePointsAndStably) {
  Document d;
  const char* devices[][2] = {{"B", "x"},        {"", "z"},      {"A", "switch 1"},
                              {"A", "Switch 2"}, {"A", "Ärger"}, {"", "z"}};
  for (auto& [haus, name] : devices) {
    Node& n = d.add_node(Num(0), Num(0), name);
    n.haus = haus;
    // The entry carries the device's id, which comes out in column 4 and tells the two devices
    // named "z" apart.
    n.patch_entries = {{"", std::to_string(n.id), "", "", {}}};
  }
  std::vector<std::string> got;
  const WorkbookTables b = build_workbook(d);
  for (const auto& r : b.sheets[2].rows) got.push_back(r[1] + "/" + r[0] + "/" + r[4]);
  // Devices without a building come first, and the two equal ones keep their document order, 2
  // before 6. Within building A, code points put "S" before "s" and "s" before "Ä".
  EXPECT_THAT(got, ElementsAre("/z/2", "/z/6", "A/Switch 2/4", "A/switch 1/3", "A/Ärger/5", "B/x/1"));
}

TEST(ExcelWorkbook, SheetsLongerThanTheRowLimitAreNamedBeforeAnythingIsBuilt) {
  // three_entry_project: devices 3 + 1 rows, connections 1, patch assignments 3, each with its header.
  struct Case {
    const char* lang;
    std::size_t rows_max;
    const char* error;  // empty: fits
  } cases[] = {
      {"de", 5, ""},
      {"de", 4, "Das Blatt „Geräte“ hätte 5 Zeilen; ein Blatt fasst höchstens 4 Zeilen."},
      {"en", 4, "The sheet “Geräte” would have 5 rows; a sheet holds at most 4 rows."},
      {"de", 1, "Das Blatt „Geräte“ hätte 5 Zeilen; ein Blatt fasst höchstens 1 Zeilen."},
  };
  // The devices sheet needs 1 header + 4 rows = 5, so a limit of 5 just fits. At 4 it is the only
  // sheet too long, as connections need 2 rows and patch assignments 4. At 1 all three are too
  // long, and the first one is named.
  const Document d = three_entry_project();
  for (const Case& c : cases) {
    // The message follows the language, but the sheet's name stays German in both.
    set_language(c.lang);
    const Status st = workbook_fits(d, c.rows_max);
    EXPECT_EQ(st.ok() ? std::string() : st.error, c.error) << c.rows_max;
  }
  // The language outlives the test, so it is put back for the ones that follow.
  set_language("de");
  Document cables;
  cables.add_node(Num(0), Num(0), "A");
  // One device and four cables: the devices sheet needs 2 rows and fits, so the connections sheet,
  // at 5, is the one named.
  for (int i = 0; i < 4; ++i) cables.add_connection(1, 1);
  EXPECT_EQ(workbook_fits(cables, 4).error,
            "Das Blatt „Verbindungen“ hätte 5 Zeilen; ein Blatt fasst höchstens 4 Zeilen.");
  EXPECT_TRUE(workbook_fits(cables));
}

TEST(ExcelWorkbook, Proposal) {
  EXPECT_EQ(xlsx_proposal(std::nullopt), "Kolvera_export.xlsx");
  EXPECT_EQ(xlsx_proposal(std::string()), "Kolvera_export.xlsx");
  // Only the last extension is removed, so "Anlage.alt.kvx" keeps its ".alt". A missing path and
  // an empty one both give the general name.
  EXPECT_EQ(xlsx_proposal(std::string("/p/Anlage Nord.kvx")), "Anlage Nord_export.xlsx");
  EXPECT_EQ(xlsx_proposal(std::string("/p/Anlage.alt.kvx")), "Anlage.alt_export.xlsx");
}

class ExcelExport : public ::testing::Test {
 protected:
  // This must stay above dir: members are initialised in the order of declaration, and dir reads
  // the path from it. Its destructor removes the folder and what the test wrote there.
  QTemporaryDir tmp;
  std::string dir = tmp.path().toStdString();
  Ports p;
  int dir_calls = 0;
  // Stands in for the program's lookup of the project folder and counts how often the export asks
  // for it.
  std::function<Result<std::string>()> project_dir = [this]() -> Result<std::string> {
    ++dir_calls;
    return dir;
  };
};

TEST_F(ExcelExport, CancelWritesAndShowsNothing) {
  // No answer is queued for the save dialog, which counts as the user cancelling.
  export_xlsx(three_entry_project(), std::string("/x/Anlage.kvx"), project_dir, p.ports());
  EXPECT_EQ(dir_calls, 1);
  ASSERT_EQ(p.saves.size(), 1u);
  const SaveFileRequest& r = p.saves[0];
  EXPECT_EQ(r.title, "Excel exportieren");
  EXPECT_EQ(r.start_dir, dir);
  EXPECT_EQ(r.proposed_name, "Anlage_export.xlsx");
  EXPECT_EQ(r.default_extension, ".xlsx");
  EXPECT_EQ(r.filters, (std::vector<FileFilter>{{"Excel", "*.xlsx"}}));
  EXPECT_TRUE(p.silent());
  EXPECT_TRUE(QDir(tmp.path()).isEmpty());
}

TEST_F(ExcelExport, WritesAndReportsCountsOfDevicesCablesAndEntries) {
  p.save_answers.push_back(dir + "/Liste");  // the default extension is added
  export_xlsx(three_entry_project(), std::nullopt, project_dir, p.ports());
  EXPECT_TRUE(QFile::exists(QString::fromStdString(dir + "/Liste.xlsx")));
  EXPECT_THAT(p.statuses, ElementsAre("Excel exportiert: Liste.xlsx"));
  EXPECT_THAT(p.infos, ElementsAre("Excel Export|Gespeichert:\nListe.xlsx\n\n  Blatt 1: Geräte (2)\n"
                                   "  Blatt 2: Verbindungen (1)\n  Blatt 3: Patchbelegung (3 Einträge)"));
  EXPECT_TRUE(p.errors.empty());
  // The busy cursor while the workbook is built and written, and no longer.
  EXPECT_EQ(p.busy_spans, 1);
  EXPECT_EQ(p.busy_depth, 0);
  // Nothing is left behind beside the workbook.
  EXPECT_THAT(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), ElementsAre("Liste.xlsx"));
}

TEST_F(ExcelExport, FailedWriteKeepsTheOldFileAndSaysSo) {
  const std::string target = dir + "/alt.xlsx";
  // An existing file at the target shows whether a failed export leaves the old content in place.
  ASSERT_TRUE(write_file_atomic(target, "old workbook"));
  Document big = three_entry_project();
  big.nodes.at_index(0).info = std::string(5000, 'n');
  p.save_answers.push_back(target);
  {
    // The limit lasts only for this block, so that it is lifted before the checks and anything the
    // test run itself writes.
    DiskFull full(64);
    export_xlsx(big, std::nullopt, project_dir, p.ports());
  }
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_EQ(p.error_titles[0], "Fehler");
  EXPECT_THAT(p.errors[0], StartsWith("Excel Export fehlgeschlagen:\n"));
  // The chosen file and the system's reason, not the hidden temporary file and the library's code.
  EXPECT_THAT(p.errors[0], HasSubstr(target + " (" + DiskFull::reason() + ")"));
  EXPECT_TRUE(p.statuses.empty() && p.infos.empty());
  EXPECT_EQ(read_file(target).value(), "old workbook");
  EXPECT_EQ(p.busy_spans, 1);
  EXPECT_EQ(p.busy_depth, 0);
  EXPECT_THAT(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), ElementsAre("alt.xlsx"));
}

// The sheets wait in temporary files of their own before they are packed; a write that fails there must
// fail the export too, although the packed file, being compressed, would still fit.
TEST_F(ExcelExport, FailedWriteOfASheetKeepsTheOldFileAndSaysSo) {
  const std::string target = dir + "/t.xlsx";
  ASSERT_TRUE(write_file_atomic(target, "old workbook"));
  Document d;
  // 800 devices and 800 cables of nearly the same text make sheets that pass 64 KiB as plain text
  // but pack to much less. Fewer or more varied rows could move the failure away from the step
  // tested here.
  for (int i = 0; i < 800; ++i) {
    Node& n = d.add_node(Num(0), Num(0), "Gerät");
    n.haus = "Haus";
    n.raum = "Raum";
    n.info = "Notiz";
  }
  for (int i = 0; i < 800; ++i) d.add_connection(1, 2);
  p.save_answers.push_back(target);
  {
    DiskFull full(64 * 1024);
    export_xlsx(d, std::nullopt, project_dir, p.ports());
  }
  EXPECT_TRUE(p.infos.empty());
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_THAT(p.errors[0], StartsWith("Excel Export fehlgeschlagen:\n"));
  EXPECT_THAT(p.errors[0], HasSubstr(target + " (" + DiskFull::reason() + ")"));
  EXPECT_EQ(read_file(target).value(), "old workbook");
  // Folders and hidden entries are listed too, so a leftover temporary folder would also be
  // noticed.
  EXPECT_THAT(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              ElementsAre("t.xlsx"));

  // With room, the same project is written whole.
  p.save_answers.push_back(target);
  export_xlsx(d, std::nullopt, project_dir, p.ports());
  // The one error is still that of the first run; the second adds none.
  EXPECT_EQ(p.errors.size(), 1u);
  EXPECT_THAT(p.infos, ElementsAre(HasSubstr("Blatt 1: Geräte (800)")));
  EXPECT_THAT(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              ElementsAre("t.xlsx"));
}

TEST_F(ExcelExport, ErrorsBeforeAndAtTheTargetAreReported) {
  // A project folder that cannot be made, and a folder chosen as the file.
  export_xlsx(
      Document{}, std::nullopt, [] { return Result<std::string>(Error{"kein Ordner"}); }, p.ports());
  // The folder is needed before the dialog can open, so its failure ends the export without asking
  // for a file.
  EXPECT_TRUE(p.saves.empty());
  // A folder bearing the file's name makes the target impossible to write as a file.
  QDir(tmp.path()).mkdir("box.xlsx");
  p.save_answers.push_back(dir + "/box.xlsx");
  export_xlsx(Document{}, std::nullopt, project_dir, p.ports());
  ASSERT_EQ(p.errors.size(), 2u);
  EXPECT_EQ(p.error_titles[0], "Fehler");
  EXPECT_EQ(p.errors[0], "Excel Export fehlgeschlagen:\nkein Ordner");
  EXPECT_THAT(p.errors[1], HasSubstr("Ordner"));
  EXPECT_TRUE(p.statuses.empty());
}

}  // namespace
}  // namespace kolvera
