// The tiled PDF document, read back with pdfinfo, pdftotext and qpdf.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <set>

#include "common/texts.h"
#include "pdf/failing_pages.h"
#include "pdf/pdf_readers.h"
#include "pdf/single_page_fixture.h"
#include "pdf/tile_grid.h"
#include "pdf/tiled_document.h"

namespace kolvera::pdf {
namespace {

using namespace kolvera::testing;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

// The content stream of every page, in page order, from the QDF form.
std::vector<std::string> page_contents(const std::string& file) {
  // The QDF form writes streams uncompressed and puts a numbered comment before each page's
  // content, and the search relies on that comment.
  const std::string all = qdf(file);
  std::vector<std::string> pages;
  // Runs until a page number is not found, so the size of the result is also the page count.
  for (int n = 1;; ++n) {
    const auto start = all.find("%% Contents for page " + std::to_string(n) + "\n");
    if (start == std::string::npos) break;
    // The 7 skips the word stream and its line break, so the text starts at the first operator
    // line.
    const auto s = all.find("stream\n", start) + 7;
    pages.push_back(all.substr(s, all.find("endstream", s) - s));
  }
  return pages;
}

// The operators of a content stream (tokens that are neither numbers, names, strings nor arrays).
std::set<std::string> operators(const std::string& content) {
  std::set<std::string> ops;
  // Strings and arrays are blanked out before splitting, since words inside them would pass for
  // operators. For /F1 9 Tf (a b) Tj the result is Tf and Tj.
  static const QRegularExpression strings(R"(\((?:\\.|[^\\)])*\)|<[0-9A-Fa-f\s]*>|\[[^\]]*\])");
  const QString stripped = QString::fromStdString(content).replace(strings, " ");
  for (const QString& tok : stripped.split(QRegularExpression(R"(\s+)"), Qt::SkipEmptyParts)) {
    if (tok.startsWith('/') || QRegularExpression(R"(^[-+]?[0-9.]+$)").match(tok).hasMatch()) continue;
    ops.insert(tok.toStdString());
  }
  return ops;
}

class TiledPdf : public ::testing::Test {
 protected:
  PdfFiles files;
  Document doc;
  // Built once while doc is still empty and used after each later edit, so tests fill or replace
  // doc in place and do not make a second document.
  Geometry geo{doc};
  PdfExportOptions opt;

  // Two small devices at (0, 0) and (900, 400): on A4 at 1.5 a grid of 3 × 2.
  void example() {
    doc.add_node(Num(0), Num(0), "Alpha");
    doc.add_node(Num(900), Num(400), "Omega");
    opt.fmt = "A4";
    opt.scale = 1.5;
  }
  Result<TiledWriteResult> write(const std::string& name) {
    // The project path supplies the title, which is why the footers below begin with Plan.
    return write_tiled_pdf(doc, geo, opt, std::string("/p/Plan.kvx"), files.path(name));
  }
};

// A note and a zone give the grid nothing to cover. That is a success with written == false, not
// an error, and no file may appear.
TEST_F(TiledPdf, NothingIsWrittenWithoutDevices) {
  doc.add_textbox(Num(0), Num(0));
  doc.add_zone(Num(0), Num(0));
  auto r = write("none.pdf");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_FALSE(r->written);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(files.path("none.pdf"))));
}

TEST_F(TiledPdf, PageCountsForExtentsScalesAndTheLegend) {
  struct Case {
    const char* format;
    double scale;
    bool legend;
    int pages;
    const char* size;
  } cases[] = {
      {"A4", 1.5, false, 6, "841.89 x 595.276"},  {"A4", 1.5, true, 7, "841.89 x 595.276"},
      {"A3", 1.5, false, 4, "1190.55 x 841.89"},  {"A4", 0.5, false, 1, "841.89 x 595.276"},
      {"A4", 0.01, false, 1, "841.89 x 595.276"},  // clamped to 0.5
  };
  // The padded extent is 1180 × 520 units. At 1.5 that is 1770 × 780 points: A4 tiles cover 756.85
  // + 734.17 = 1491 points with two columns, so a third is needed, and two rows suffice. A3 needs
  // 2 × 2. At 0.5 the 590 × 260 points fit one A4 tile.
  example();
  for (const Case& c : cases) {
    opt.fmt = c.format;
    opt.scale = c.scale;
    opt.legend = c.legend;
    const std::string path = files.path("count.pdf");
    // Each row overwrites the file of the row before.
    auto r = write_tiled_pdf(doc, geo, opt, std::nullopt, path);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(page_count(path), c.pages) << c.format << " " << c.scale;
    EXPECT_EQ(r->pages, c.pages);
    // The count in the result, the pages in the file and the grid that the preview also uses must
    // agree, with the legend as one extra page.
    EXPECT_EQ(r->pages, tile_grid_for(doc, geo, c.format, c.scale)->total_pages() + (c.legend ? 1 : 0));
    // Six characters cover the width alone, 841.89 or 1190.5, which is enough to tell A4 from A3.
    EXPECT_THAT(page_size(path), HasSubstr(std::string(c.size).substr(0, 6)));
    EXPECT_TRUE(qpdf_ok(path));
  }
}

TEST_F(TiledPdf, FootersAndNeighbourHintsOfCornerAndMiddleTiles) {
  doc.add_node(Num(0), Num(0), "A");
  doc.add_node(Num(1800), Num(1200), "B");  // 3 × 3 on A4 at 1
  opt.fmt = "A4";
  opt.scale = 1;
  opt.legend = true;
  ASSERT_TRUE(write("grid.pdf").ok());
  const std::string path = files.path("grid.pdf");
  ASSERT_EQ(page_count(path), 10);

  // Pages run along the rows, so the first is the upper left corner and has neighbours to the
  // right and below. The text read back shows single blanks around the bars where tile_footer puts
  // two.
  const std::string first = pdftotext(path, false, 1, 1);
  EXPECT_THAT(
      first,
      HasSubstr("Plan | Seite 1/9 | Zeile 1/3, Spalte 1/3 | A4 Landscape | Mehrseitig · Maßstab 1.00×"));
  EXPECT_THAT(first, HasSubstr("rechts"));
  EXPECT_THAT(first, HasSubstr("unten"));
  EXPECT_THAT(first, Not(HasSubstr("links")));
  EXPECT_THAT(first, Not(HasSubstr("oben")));

  // Page 5 is row 2, column 2 of the 3 × 3 grid, the one tile with neighbours on all four sides.
  const std::string middle = pdftotext(path, false, 5, 5);
  EXPECT_THAT(middle, HasSubstr("Seite 5/9 | Zeile 2/3, Spalte 2/3"));
  for (const char* hint : {"links", "rechts", "oben", "unten"}) EXPECT_THAT(middle, HasSubstr(hint));

  const std::string last = pdftotext(path, false, 9, 9);
  EXPECT_THAT(last, HasSubstr("Seite 9/9 | Zeile 3/3, Spalte 3/3"));
  EXPECT_THAT(last, Not(HasSubstr("rechts")));
  EXPECT_THAT(last, Not(HasSubstr("unten")));

  // The legend follows the nine tiles as page 10 and does not count in their footers, which say 9.
  const std::string legend = pdftotext(path, false, 10, 10);
  for (const char* t : {"Legende", "Kabeltypen:", "CU – Kupfer", "SM – LWL Singlemode", "Status:", "Aktiv",
                        "Geplant", "Legende – Kolvera"})
    EXPECT_THAT(legend, HasSubstr(t));
}

TEST_F(TiledPdf, EveryTileIsClippedToItsCellAndUsesOnlyNonZeroOperators) {
  example();
  doc.add_connection(1, 2).cable_type = "LWL Multimode";
  opt.legend = true;
  ASSERT_TRUE(write("ops.pdf").ok());
  const std::vector<std::string> pages = page_contents(files.path("ops.pdf"));
  ASSERT_EQ(pages.size(), 7u);
  // The even-odd variants f*, B* and W* are absent from the list, so using one of them fails the
  // test with its page and name.
  const std::set<std::string> allowed{"q",  "Q",  "cm", "w",  "d",  "J",  "j",  "M",  "RG", "rg", "G",  "g",
                                      "m",  "l",  "c",  "re", "h",  "S",  "f",  "B",  "n",  "W",  "BT", "ET",
                                      "Tf", "Td", "Tm", "Tj", "TJ", "Tc", "Tw", "Tz", "TL", "Do", "gs"};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    for (const std::string& op : operators(pages[i]))
      EXPECT_TRUE(allowed.count(op)) << "page " << i + 1 << ": " << op;
    // Pages before the last are tiles. A margin of 42.52 points on both sides leaves 841.89 −
    // 85.04 = 756.85 by 595.28 − 85.04 = 510.24; the pattern accepts the numbers rounded or with
    // more digits.
    if (i + 1 < pages.size()) {
      // The cell as the one clip: lower-left at the margin, the cell's size.
      EXPECT_THAT(
          pages[i],
          ContainsRegex(
              "42\\.5(19[0-9]*|2) 42\\.5(19[0-9]*|2) 756\\.85[0-9]* 510\\.2(36[0-9]*|4) re\\s+W\\s+n"));
    } else {
      EXPECT_THAT(pages[i], Not(ContainsRegex("\\sW\\s")));  // the legend page is not clipped
    }
  }
}

TEST_F(TiledPdf, ACardAcrossATileEdgeIsOnBothTilesAndNowhereElse) {
  opt.fmt = "A4";
  opt.scale = 1;
  doc.add_node(Num(0), Num(0), "Links");
  doc.add_node(Num(1900), Num(0), "Rechts");
  // Measured before the third card exists, because that card's place depends on where the first
  // cell ends.
  const TileGrid g0 = *tile_grid_for(doc, geo, "A4", 1);
  ASSERT_EQ(g0.n_cols, 3);
  ASSERT_EQ(g0.n_rows, 1);
  // A card whose left half lies on tile 1 only and whose right half reaches into tile 2's cell.
  const double edge_world = g0.extent.min_x + (g0.cell_w - g0.center_off_x) / g0.scale;
  // The card then runs from about 604 to 824. Neighbouring tiles share a strip of about 23 points,
  // so starting 100 before the edge leaves part of the card outside the second tile.
  doc.add_node(Num(edge_world - 100), Num(0), "Mitte");
  const TileGrid g = *tile_grid_for(doc, geo, "A4", 1);
  // The new card lies between the other two and must not change the grid, or the edge computed
  // above would no longer hold.
  ASSERT_EQ(g.n_cols, 3);
  ASSERT_TRUE(write("split.pdf").ok());
  const std::vector<std::string> pages = page_contents(files.path("split.pdf"));
  ASSERT_EQ(pages.size(), 3u);
  // Looks for the name as a PDF string in parentheses, the form in which a page shows text.
  EXPECT_THAT(pages[0], HasSubstr("(Mitte)"));
  EXPECT_THAT(pages[1], HasSubstr("(Mitte)"));
  EXPECT_THAT(pages[2], Not(HasSubstr("(Mitte)")));
  EXPECT_THAT(pages[0], HasSubstr("(Links)"));
  EXPECT_THAT(pages[1], Not(HasSubstr("(Links)")));
  EXPECT_THAT(pages[2], HasSubstr("(Rechts)"));
}

TEST_F(TiledPdf, CablesCaptionsAndBrokenPictures) {
  example();
  Connection& c = doc.add_connection(1, 2);
  c.cable_type = "LWL Singlemode";
  c.kabel_bezeichnung = "A1";
  c.meter = "15";
  doc.add_connection(1, 77);  // a missing device: nothing of it
  doc.add_canvas_image(Num(0), Num(100), "not a picture").border_color = "#ff0000";
  // At this scale the plan fits on one A4 tile, so the first content stream holds the whole
  // drawing.
  opt.scale = 0.5;
  ASSERT_TRUE(write("cables.pdf").ok());
  const std::string text = pdftotext(files.path("cables.pdf"));
  EXPECT_THAT(text, HasSubstr("SM A1 15m"));
  EXPECT_EQ(count_of(text, "CU"), 0);
  const std::string page = page_contents(files.path("cables.pdf"))[0];
  EXPECT_THAT(page, ContainsRegex("\\[10 4 ?\\] 0 d"));  // the type's dash, whatever the scale
  EXPECT_THAT(page, Not(HasSubstr("1 0 0 RG")));         // no border without its picture
}

TEST_F(TiledPdf, APictureFillsItsBoxWhateverItsPixelsAndOnlyItsTilesEmbedIt) {
  example();
  // Its 40 × 10 pixels have a different shape from the 200 × 150 box, so a picture drawn in its
  // own proportions would miss the matrix checked below.
  CanvasImage& im = doc.add_canvas_image(Num(0), Num(100), png_b64(40, 10, QColor(0, 128, 255)));
  im.border_color = "#ff0000";
  ASSERT_TRUE(write("picture.pdf").ok());
  const std::vector<std::string> pages = page_contents(files.path("picture.pdf"));
  ASSERT_EQ(pages.size(), 6u);
  // 200 × 150 world units at 1.5: 300 × 225 points, framed 2.25 points wide.
  EXPECT_THAT(pages[0], ContainsRegex("300 0 0 225 [-0-9.]+ [-0-9.]+ cm"));
  EXPECT_THAT(pages[0], ContainsRegex("1 0 0 RG\\s+2.25 w"));
  // Beside the grid map's form, only the tile the picture reaches shows it.
  EXPECT_EQ(count_of(pages[0], " Do"), 2);
  // The last tile, at the opposite corner from the picture, draws the grid map and nothing else
  // through Do.
  EXPECT_EQ(count_of(pages[5], " Do"), 1);
}

TEST_F(TiledPdf, APageCostsTheSameHoweverLongTheGridIs) {
  // One column of tiles, as a far waypoint makes it; the grid map is drawn once for the document.
  auto first_page = [&](double far_y, long long& rows) {
    // Assigning keeps the same object, so the fixture's geo goes on describing the new content.
    doc = Document{};
    doc.add_node(Num(0), Num(0), "A");
    doc.add_node(Num(300), Num(0), "B");
    doc.add_connection(1, 2).waypoints = {{Num(100), Num(far_y)}};
    doc.touch();
    opt.fmt = "A3";
    opt.scale = 0.5;
    opt.legend = false;
    rows = tile_grid_for(doc, geo, opt.fmt, opt.scale)->n_rows;
    EXPECT_TRUE(write("long.pdf").ok());
    // Returned by value, so the short document's page survives when the second call overwrites
    // long.pdf.
    return page_contents(files.path("long.pdf")).at(0);
  };
  long long short_rows = 0, long_rows = 0;
  const std::string few = first_page(5000, short_rows);
  // At 0.5 the waypoint lies 750000 points down, and at about 734 points per row that makes a
  // little over 1000 rows. The short plan's 2500 points need 4.
  const std::string many = first_page(1500000, long_rows);
  ASSERT_LT(short_rows, 5);
  ASSERT_GT(long_rows, 1000);
  // The footer's page numbers are a few digits longer; nothing else grows.
  EXPECT_LT(many.size(), few.size() + 64);
  EXPECT_EQ(count_of(many, " re"), count_of(few, " re"));
  EXPECT_TRUE(qpdf_ok(files.path("long.pdf")));
}

TEST_F(TiledPdf, AFarWaypointOfAHostileFileGivesASmallValidDocument) {
  const Result<std::string> text = read_file(std::string(KOLVERA_TEST_DATA) + "/pdf/far_waypoint.kvx");
  ASSERT_TRUE(text.ok()) << text.error();
  Result<Document> loaded = load_data_text(*text);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  // Moved into the fixture's own document, because geo belongs to that one.
  doc = std::move(*loaded);
  opt.fmt = "A3";
  opt.scale = 0.5;
  opt.legend = true;
  const auto r = write("far.pdf");
  ASSERT_TRUE(r.ok()) << r.error();
  // The one added page is the legend.
  EXPECT_EQ(r->pages, tile_grid_for(doc, geo, "A3", 0.5)->total_pages() + 1);
  EXPECT_GT(r->pages, 6000);
  EXPECT_EQ(page_count(files.path("far.pdf")), r->pages);
  // With more than 6000 pages this allows about 3300 bytes per page, so a page cannot carry its
  // own copy of a map with thousands of squares.
  EXPECT_LT(QFileInfo(QString::fromStdString(files.path("far.pdf"))).size(), 20'000'000);
}

TEST_F(TiledPdf, TooManyPagesAreRefusedAndAFailedWriteKeepsTheOldFile) {
  example();
  // At 1.5 this lies 75 million points to the right, which at about 734 points per column asks for
  // some 100000 columns and so passes the limit of 10000 pages.
  doc.add_connection(1, 2).waypoints = {{Num(5e7), Num(0)}};
  const std::string path = files.write("old.pdf", "old");
  auto r = write_tiled_pdf(doc, geo, opt, std::nullopt, path);
  ASSERT_FALSE(r.ok());
  EXPECT_THAT(r.error(), HasSubstr("Seiten"));
  EXPECT_EQ(read_file(path).value(), "old");

  // Without the far waypoint the plan is small again, so the second failure comes from the missing
  // folder and not from the page limit.
  doc.connections.clear();
  doc.touch();
  auto bad = write_tiled_pdf(doc, geo, opt, std::nullopt, files.path("no/such/folder/x.pdf"));
  EXPECT_FALSE(bad.ok());
}

TEST_F(TiledPdf, APageThePdfLibraryCannotAddFailsNamingTheFileAndKeepsTheOldOne) {
  example();
  const std::string path = files.write("old.pdf", "old");
  // Starts as a success, so the check below fails unless the write replaces it with an error. It
  // is declared outside the block because it is read after the failure has been lifted.
  Result<TiledWriteResult> r = TiledWriteResult{};
  {
    // Three of the six pages are added and the fourth fails, so a partly built document must not
    // reach the chosen file.
    FailingPages fail(3);
    r = write_tiled_pdf(doc, geo, opt, std::nullopt, path);
  }
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Die Seite 4 konnte der PDF-Datei " + path +
                           " nicht hinzugefügt werden (Fehler 0x1015 der PDF-Bibliothek).");
  EXPECT_EQ(read_file(path).value(), "old");
}

// A plan far beyond the page limit is refused in the interface's language with the limit, not with
// the counts of a grid that stop at a billion tiles a side.
TEST_F(TiledPdf, APlanTooLargeIsRefusedWithoutClampedCounts) {
  const struct {
    const char* lang;
    const char* want;
  } cases[] = {
      {"de",
       "Der Plan ist zu groß für den mehrseitigen Druck: er ergäbe mehr als 10000 Seiten. Bitte einen "
       "kleineren Maßstab wählen oder weit entfernte Wegpunkte prüfen."},
      {"en",
       "The plan is too large for the multi-page print: it would take more than 10000 pages. Please choose "
       "a smaller scale or check waypoints far away."},
  };
  example();
  // The distance between the two points, 2e308, is larger than a double can hold and becomes
  // infinite, so no usable page count can be given.
  doc.add_connection(1, 2).waypoints = {{Num(-1e308), Num(-1e308)}, {Num(1e308), Num(1e308)}};
  doc.touch();
  const std::string path = files.write("old.pdf", "old");
  for (const auto& c : cases) {
    // Adds the language to the message of any check that fails in this pass.
    SCOPED_TRACE(c.lang);
    set_language(c.lang);
    auto r = write_tiled_pdf(doc, geo, opt, std::nullopt, path);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.want);
    EXPECT_EQ(read_file(path).value(), "old");
  }
  // The other tests expect German texts, and the setting would carry over to them.
  set_language("de");
}

}  // namespace
}  // namespace kolvera::pdf
