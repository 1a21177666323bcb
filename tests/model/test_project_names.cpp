/*
 * Checks how a project's customer and company turn into folder, save and export names. A small
 * helper builds a project from these two fields, and the main table runs each pair through three
 * naming functions side by side, so a difference in their fallbacks shows within one row. The
 * smaller tests take the steps apart: choosing and trimming the field, cleaning it for use as a
 * name, splitting and completing file names. Everything here works on text alone, so the paths
 * need not exist.
 */
#include <gtest/gtest.h>

#include "model/project_names.h"

namespace kolvera {
namespace {

Project customer(std::string kunde, std::string firma) {
  Project p;
  p.kunde = std::move(kunde);
  p.firma = std::move(firma);
  return p;
}

// One input with its three expected names. The file path is an input of the export name only;
// folder and save proposal are computed without it.
struct NameCase {
  const char* kunde;
  const char* firma;
  std::optional<std::string> file_path;
  const char* folder;
  const char* save_as;
  const char* export_pdf;
};

// The three rules differ only in their fallbacks: folder "Allgemein", save as "Projekt", export first the
// file's name and then "Kolvera".
TEST(ProjectNames, FolderProposalAndExportNameFallBackDifferently) {
  // Two rows with a file look alike but part ways. A customer of blanks trims to nothing, so the
  // export takes the file's name, "Plan.pdf". "..." is still text after trimming and loses its
  // dots only in the cleaning, so the file is passed over and "Kolvera.pdf" results.
  const NameCase cases[] = {
      {"Müller GmbH", "ACME", std::nullopt, "Müller GmbH", "Müller GmbH.kvx", "Müller GmbH.pdf"},
      {"", "Halle 7: Nord/Süd", std::nullopt, "Halle 7_ Nord_Süd", "Halle 7_ Nord_Süd.kvx",
       "Halle 7_ Nord_Süd.pdf"},
      {"", "", "/x/Anlagen/Anlage 3.1.kvx", "Allgemein", "Projekt.kvx", "Anlage 3.1.pdf"},
      {"", "", std::nullopt, "Allgemein", "Projekt.kvx", "Kolvera.pdf"},
      {"...", "ACME", "/x/Plan.kvx", "Allgemein", "Projekt.kvx", "Kolvera.pdf"},
      {"  ", "ACME", "/x/Plan.kvx", "Allgemein", "Projekt.kvx", "Plan.pdf"},
      {" .Halle 7. ", "", std::nullopt, "Halle 7", "Halle 7.kvx", "Halle 7.pdf"},
      // Control characters never reach a file name.
      {"Nord\x01\tSüd\x7f", "", std::nullopt, "NordSüd", "NordSüd.kvx", "NordSüd.pdf"},
      {"\x01\x02", "ACME", std::nullopt, "Allgemein", "Projekt.kvx", "Kolvera.pdf"},
      // A folder name can never climb out of "Projekte".
      {"..", "", std::nullopt, "Allgemein", "Projekt.kvx", "Kolvera.pdf"},
      {"../../etc", "", std::nullopt, "_.._etc", "_.._etc.kvx", "_.._etc.pdf"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string("kunde='") + c.kunde + "' firma='" + c.firma + "'");
    const Project p = customer(c.kunde, c.firma);
    EXPECT_EQ(project_folder_name(p), c.folder);
    EXPECT_EQ(save_as_proposal(p), c.save_as);
    EXPECT_EQ(export_suggested_name(p, c.file_path, ".pdf"), c.export_pdf);
  }
}

TEST(ProjectNames, CustomerWinsOverCompanyAndIsTrimmed) {
  EXPECT_EQ(customer_or_company(customer("  Kunde A \u2003", "Firma")), "Kunde A");
  EXPECT_EQ(customer_or_company(customer("", " Firma ")), "Firma");
  // The choice falls before the trimming: " " is not empty, so it wins over the company and then
  // trims to "".
  EXPECT_EQ(customer_or_company(customer(" ", "Firma")), "");
}

TEST(ProjectNames, SafeNameReplacesReservedCharactersAndCutsDotsAndBlanks) {
  EXPECT_EQ(safe_name(R"(a\b/c:d*e?f"g<h>i|j)"), "a_b_c_d_e_f_g_h_i_j");
  EXPECT_EQ(safe_name(". . Plan v1.2 . ."), "Plan v1.2");
  EXPECT_EQ(safe_name("Дом 東京"), "Дом 東京");
  // The length is given because a string built from the bare literal would end at the zero byte.
  EXPECT_EQ(safe_name(std::string("a\0b", 3)), "ab");
  EXPECT_EQ(safe_name(" . "), "");
}

TEST(ProjectNames, ExportNameAppendsTheExtensionUnchanged) {
  const Project p = customer("Kunde", "");
  EXPECT_EQ(export_suggested_name(p, std::nullopt, ".png"), "Kunde.png");
  EXPECT_EQ(export_suggested_name(Project{}, std::string("/x/plan"), ".PDF"), "plan.PDF");
  // Only the file's name counts, and only its last extension goes.
  EXPECT_EQ(export_suggested_name(Project{}, std::string("/a.b/c.tar.kvx"), ".pdf"), "c.tar.pdf");
  // A leading dot starts no extension, so ".kvx" keeps its text, then loses the dot in the
  // cleaning: "kvx" plus ".pdf".
  EXPECT_EQ(export_suggested_name(Project{}, std::string("/x/.kvx"), ".pdf"), "kvx.pdf");
}

TEST(ProjectNames, ProjectFolderPathLiesBelowProjekte) {
  EXPECT_EQ(project_folder_path(customer("", "ACME"), "/home/u/Documents/Kolvera"),
            "/home/u/Documents/Kolvera/Projekte/ACME");
  EXPECT_EQ(project_folder_path(Project{}, "/data/"), "/data/Projekte/Allgemein");
}

TEST(ProjectNames, FileNameParts) {
  EXPECT_EQ(file_name_of("/a/b/plan.kvx"), "plan.kvx");
  EXPECT_EQ(file_name_of("plan.kvx"), "plan.kvx");
  EXPECT_EQ(strip_last_extension("Anlage 3.1.kvx"), "Anlage 3.1");
  EXPECT_EQ(strip_last_extension("plan"), "plan");
  EXPECT_EQ(strip_last_extension("..kvx"), "..kvx");

  EXPECT_EQ(with_default_extension("/a/plan", ".kvx"), "/a/plan.kvx");
  EXPECT_EQ(with_default_extension("/a/plan.json", ".kvx"), "/a/plan.json");
  // The dot in the folder's name must not pass for an extension.
  EXPECT_EQ(with_default_extension("/a.d/plan", ".kvx"), "/a.d/plan.kvx");
  EXPECT_EQ(with_default_extension("/a/.plan", ".kvx"), "/a/.plan.kvx");
}

}  // namespace
}  // namespace kolvera
