/*
 * Drives export_pdf through options, preview, save dialog and writing, with scripted answers in
 * place of a user, and then looks at the file and at what the ports recorded. A test sets its
 * answers through answer() and ports.save_answers before it calls run(). Recordings pile up in the
 * fixture across runs, so later checks read the last entry or use a cleared or fresh recorder. The
 * interface language outlives a test, so whoever switches it to English sets it back to German.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "common/texts.h"
#include "pdf/export_command.h"
#include "pdf/failing_pages.h"
#include "pdf/pdf_readers.h"
#include "pdf/single_page_fixture.h"
#include "support/scripted_ports.h"

namespace kolvera::pdf {
namespace {

using namespace kolvera::testing;

class ExportPdf : public ::testing::Test {
 protected:
  ExportPdf() : doc(small_project()), geo(doc) {}

  void run() {
    PdfExportContext ctx{doc,
                         geo,
                         std::string("/p/Anlage.kvx"),
                         true,
                         [this] { return Result<std::string>(files.path("")); },
                         "Muster.pdf"};
    // One ports object fills all three roles, so whatever the export shows lands in a single
    // recorder.
    export_pdf(ctx, steps, {ports, ports, ports});
  }
  // Options dialog and preview answering as given.
  void answer(std::optional<PdfExportOptions> o, std::optional<bool> legend = false) {
    // The lambdas copy o and legend because they run after answer() has returned; the counters and
    // flags are reached through this.
    steps.ask_options = [o, this](bool canvas_dark, bool tiled) {
      asked_dark = canvas_dark;
      asked_tiled = tiled;
      return o;
    };
    steps.preview = [legend, this](PdfExportOptions& opt) {
      ++previews;
      // An empty legend stands for a cancelled preview. Otherwise the choice is written into the
      // options that the export goes on with.
      if (!legend) return false;
      opt.legend = *legend;
      return true;
    };
  }

  // Must stay declared before geo: members are initialised in declaration order, and geo is
  // constructed from doc.
  Document doc;
  Geometry geo;
  PdfFiles files;
  ScriptedPorts ports;
  PdfExportSteps steps;
  int previews = 0;
  // Both flags start at the opposite of what the cancel test expects, so its checks fail if the
  // options step was not called.
  bool asked_dark = false, asked_tiled = true;
};

PdfExportOptions a4_light() {
  PdfExportOptions o;
  o.fmt = "A4";
  o.dark_mode = false;
  return o;
}

// Cancels one step later each time. The counters show how far each run got: no preview, then one
// preview without a save request, then one save request.
TEST_F(ExportPdf, EveryCancelEndsSilently) {
  answer(std::nullopt);
  run();
  EXPECT_EQ(previews, 0);
  EXPECT_TRUE(ports.saves.empty());
  EXPECT_TRUE(ports.silent());

  answer(a4_light(), std::nullopt);  // preview cancelled
  run();
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(ports.saves.empty());
  EXPECT_TRUE(ports.silent());

  // No save answer is scripted here, and the empty list makes the save dialog come back cancelled.
  answer(a4_light());
  run();  // save dialog cancelled
  ASSERT_EQ(ports.saves.size(), 1u);
  EXPECT_TRUE(ports.silent());
  EXPECT_TRUE(asked_dark);
  EXPECT_FALSE(asked_tiled);  // no tiled document plugged in
}

TEST_F(ExportPdf, WritesTheSinglePageAndReportsIt) {
  answer(a4_light(), false);
  // The chosen name has no ending, yet the file is looked for at plan.pdf, so the export has to
  // add the ending before it writes and reports. The later en.pdf keeps its name.
  ports.save_answers.push_back(files.path("plan"));
  run();
  const std::string path = files.path("plan.pdf");
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
  const SaveFileRequest& req = ports.saves.at(0);
  EXPECT_EQ(req.title, "PDF exportieren");
  EXPECT_EQ(req.proposed_name, "Muster.pdf");
  EXPECT_EQ(req.start_dir, files.path(""));
  EXPECT_EQ(req.filters, (std::vector<FileFilter>{{"PDF", "*.pdf"}}));
  EXPECT_EQ(ports.statuses, (std::vector<std::string>{"PDF (A4): " + path}));
  EXPECT_EQ(ports.infos, (std::vector<std::string>{"PDF|A4 Landscape – gespeichert:\n" + path}));
  EXPECT_EQ(ports.busy_spans, 1);  // the busy cursor while the document is written, and no box under it
  EXPECT_TRUE(ports.errors.empty());
  // A4 landscape in points: 297 mm × 72 / 25.4 = 841.89 and 210 mm × 72 / 25.4 = 595.276.
  EXPECT_EQ(page_size(path), "841.89 x 595.276");
  EXPECT_NE(page_content(path).find("0.97 0.98 0.99 rg"), std::string::npos);  // the light design
  const std::string text = pdftotext(path, false, 1, 1);
  EXPECT_EQ(text.find("Kabeltypen"), std::string::npos);  // the preview turned the legend off
  EXPECT_NE(text.find("Anlage"), std::string::npos);

  set_language("en");
  // Default options this time, which the message reports as A3.
  answer(PdfExportOptions{}, true);
  ports.save_answers.push_back(files.path("en.pdf"));
  run();
  set_language("de");
  EXPECT_EQ(ports.infos.back(), "PDF|A3 Landscape – saved:\n" + files.path("en.pdf"));
  // The page was written while the interface was English, but the legend heading in it stays
  // German.
  EXPECT_NE(pdftotext(files.path("en.pdf"), false, 1, 1).find("Kabeltypen"), std::string::npos);
}

TEST_F(ExportPdf, AFailedWriteShowsTheErrorOnly) {
  answer(a4_light(), false);
  ports.save_answers.push_back(files.path("no/such/folder/x.pdf"));
  run();
  ASSERT_EQ(ports.errors.size(), 1u);
  // rfind with position 0 is a starts-with test, so the reason after the line break may vary.
  EXPECT_EQ(ports.errors[0].rfind("PDF fehlgeschlagen:\n", 0), 0u) << ports.errors[0];
  EXPECT_TRUE(ports.infos.empty());
  EXPECT_TRUE(ports.statuses.empty());

  // A new recorder keeps the error above out of the count. The steps still answer as before, so
  // the options and preview succeed and the failing folder lookup ends the export before a save
  // dialog appears.
  ScriptedPorts fresh;
  PdfExportContext ctx{
      doc, geo, std::nullopt, true, [] { return Result<std::string>(Error{"Ordner fehlt."}); }, "x.pdf"};
  export_pdf(ctx, steps, {fresh, fresh, fresh});
  EXPECT_TRUE(fresh.saves.empty());
  ASSERT_EQ(fresh.errors.size(), 1u);
  EXPECT_NE(fresh.errors[0].find("Ordner fehlt."), std::string::npos);
}

// The list pages after page 1 cannot be added: the box names the chosen file in the interface's
// language, and the old file stays as it was with nothing beside it.
TEST_F(ExportPdf, APageThePdfLibraryCannotAddFailsNamingTheFileAndKeepsTheOldOne) {
  const struct {
    const char* lang;
    std::string before, after;
  } cases[] = {
      {"de", "Die Seite 2 konnte der PDF-Datei ",
       " nicht hinzugefügt werden (Fehler 0x1015 der PDF-Bibliothek)."},
      {"en", "Page 2 could not be added to the PDF file ", " (PDF library error 0x1015)."},
  };
  for (const auto& k : cases) {
    set_language(k.lang);
    const std::string path = files.write("plan.pdf", "old pdf");
    answer(a4_light(), false);
    // Assigned instead of appended, so that each language starts with exactly one answer.
    ports.save_answers = {path};
    ports.errors.clear();
    {
      // The argument is the number of pages that still succeed: with 1, page 1 is added and page 2
      // fails. The block limits the failure to this run.
      FailingPages fail(1);
      run();
    }
    ASSERT_EQ(ports.errors.size(), 1u) << k.lang;
    EXPECT_EQ(ports.errors[0], "PDF fehlgeschlagen:\n" + k.before + path + k.after);
    EXPECT_TRUE(ports.infos.empty());
    EXPECT_EQ(read_file(path).value(), "old pdf");
    // Hidden entries are listed too, so a leftover temporary file would show even under a dot
    // name.
    EXPECT_EQ(QDir(QString::fromStdString(files.path("")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"plan.pdf"});
  }
  set_language("de");
}

TEST_F(ExportPdf, TiledExportsGoToTheTiledDocumentAndNeverReportNothingAsSaved) {
  std::vector<PdfExportOptions> tiled_calls;
  bool written = false;
  // Captures by reference, so setting written further down changes the answer of the same step
  // without plugging in a new one.
  steps.write_tiled = [&](const std::string&, const PdfExportOptions& o) -> Result<TiledWriteResult> {
    tiled_calls.push_back(o);
    return TiledWriteResult{written, written ? 4 : 0};
  };
  PdfExportOptions o;
  o.multipage = true;
  o.scale = 2.25;
  answer(o, true);
  // One answer is used up per run: t1.pdf goes to the run that writes nothing, t2.pdf to the one
  // that succeeds.
  ports.save_answers = {files.path("t1.pdf"), files.path("t2.pdf")};
  run();
  ASSERT_EQ(tiled_calls.size(), 1u);
  EXPECT_DOUBLE_EQ(tiled_calls[0].scale, 2.25);
  EXPECT_TRUE(tiled_calls[0].legend);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(files.path("t1.pdf"))));  // not the single page
  EXPECT_TRUE(ports.infos.empty());
  // A result with written == false is no error, but it must give a warning in place of the saved
  // message.
  ASSERT_EQ(ports.warnings.size(), 1u);

  written = true;
  run();
  EXPECT_EQ(ports.statuses.back(), "PDF mehrseitig (A3): " + files.path("t2.pdf"));
  EXPECT_EQ(ports.infos.back(), "PDF|Mehrseitiger PDF gespeichert:\n" + files.path("t2.pdf"));

  steps.write_tiled = [](const std::string&, const PdfExportOptions&) -> Result<TiledWriteResult> {
    return Error{"Kachel kaputt."};
  };
  ports.save_answers = {files.path("t3.pdf")};
  run();
  EXPECT_NE(ports.errors.back().find("Kachel kaputt."), std::string::npos);
  // One span for each of the three runs: nothing written, written, failed. A depth of 0 shows that
  // the busy cursor was also released after the error.
  EXPECT_EQ(ports.busy_spans, 3);
  EXPECT_EQ(ports.busy_depth, 0);
}

}  // namespace
}  // namespace kolvera::pdf
