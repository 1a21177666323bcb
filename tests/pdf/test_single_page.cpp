/*
 * Renders projects to PDF and reads the files back as page counts, sizes, text and content
 * streams; the helpers for fit, title, caption and device order are also called directly. Page 1
 * carries the drawing, and the device and cable lists start on page 2. The file tests go through
 * render(), which builds the Geometry from the finished document, so edits have to come before
 * that call. Colours are recognised by their PDF operators, rg for filling and RG for stroking.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "common/texts.h"
#include "pdf/device_card.h"
#include "pdf/pdf_readers.h"
#include "pdf/single_page.h"
#include "pdf/single_page_fixture.h"

namespace kolvera::pdf {
namespace {

using namespace kolvera::testing;

class SinglePage : public ::testing::Test {
 protected:
  // Writes the document into the fixture's folder and returns the path. A failed write or an
  // invalid file marks the test as failed but does not stop it, so the path comes back either way.
  // Two renders under one name share a file, which is why tests comparing two results pass
  // different names. QFile::copy does not overwrite, so a copy already in the keep folder stays as
  // it is.
  std::string render(const Document& doc, SinglePageOptions opt = {}, const std::string& name = "doc.pdf") {
    Geometry geo(doc);
    const std::string path = files.path(name);
    const Status st = render_single_page(path, doc, geo, opt);
    EXPECT_TRUE(st.ok()) << st.error;
    EXPECT_TRUE(qpdf_ok(path));
    // KOLVERA_KEEP_PDF=folder keeps the files for looking at them.
    if (const QByteArray keep = qgetenv("KOLVERA_KEEP_PDF"); !keep.isEmpty())
      QFile::copy(QString::fromStdString(path), QString::fromUtf8(keep) + "/" + QString::fromStdString(name));
    return path;
  }
  PdfFiles files;
};

TEST_F(SinglePage, DrawsTheSmallProject) {
  Document doc = small_project();
  doc.project.firma = "Muster GmbH";
  doc.project.email = "info@muster.de";
  SinglePageOptions light;
  light.dark_mode = false;
  light.file_path = "/home/u/Projekte/Anlage.kvx";
  // No project path is given for this one, so its title falls back to Kolvera, while the light
  // file takes Anlage from its path.
  const std::string dark_file = render(doc, {}, "dark.pdf");
  const std::string light_file = render(doc, light, "light.pdf");
  // The drawing and one list page.
  EXPECT_EQ(page_count(dark_file), 2);
  EXPECT_EQ(page_size(dark_file), "1190.55 x 841.89");
  const std::string text = pdftotext(light_file, false, 1, 1);
  for (const char* want : {"Anlage", "Firma:", "Muster GmbH", "E-Mail:", "Rev.:", "Kabeltypen:",
                           "CU – Kupfer", "Status:", "Geplant", "Core-Switch", "IP:10.0.0.1", "Kamera Süd",
                           "Notiz über", "MM LC↔SC K-12 25m (Reserve)", "Switch"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_NE(pdftotext(dark_file, false, 1, 1).find("Kolvera"), std::string::npos);
}

}  // namespace
}  // namespace kolvera::pdf

namespace kolvera::pdf {
namespace {

using namespace kolvera::testing;

// Lays out n devices in rows of ten, 300 units apart across and 150 down: i = 12 lands at (600,
// 150) and is called Gerät 13. format_name must contain {}, because replace throws when find
// returns npos.
Document devices(int n, const char* format_name = "Gerät {}") {
  Document doc;
  for (int i = 0; i < n; ++i) {
    std::string name = format_name;
    name.replace(name.find("{}"), 2, std::to_string(i + 1));
    doc.add_node((i % 10) * 300, (i / 10) * 150, name);
  }
  doc.touch();
  return doc;
}

TEST(SinglePageFitting, FitsTheExtentIntoTheFreeArea) {
  struct FitCase {
    const char* format;
    bool legend;
    double scale;
  };
  // With the legend A4 leaves 841.89 − 2 × 70.87 − 119.06 = 581.10 points for an extent 260 units
  // wide, and 581.10 / 260 = 2.2350. Without it, 700.16 / 260 is about 2.693. A3 has room for
  // 929.76 / 260 = 3.58 even with the legend, but both rows give 3.0, so the scale is capped
  // there.
  const FitCase cases[] = {
      {"A3", true, 3.0}, {"A3", false, 3.0}, {"A4", true, 2.2350}, {"A4", false, 2.6930}};
  Document doc = devices(1);
  Geometry geo(doc);
  for (const auto& c : cases) {
    const PageSize page = landscape_page(c.format);
    const SinglePageFit f = single_page_fit(doc, geo, page, c.legend);
    EXPECT_NEAR(f.scale, c.scale, 5e-4) << c.format << c.legend;
    // Centred: the extent's corners sit symmetrically in the free area.
    const double avail_w = page.w - 2 * mm(25) - (c.legend ? mm(42) : 0);
    EXPECT_NEAR(f.tx(f.min_x) - mm(25), mm(25) + avail_w - f.tx(f.max_x), 1e-9);
    // PDF y grows upward and world y downward, so min_y maps to the upper edge. The free area ends
    // 49 mm below the top of the page and 29 mm above its bottom.
    EXPECT_NEAR(page.h - mm(25) - mm(24) - f.ty(f.min_y), f.ty(f.max_y) - (mm(25) + mm(4)), 1e-9);
    // The one device covers 220 × 60 units from (0, 0); padding of 20 gives −20 on the left, 240
    // on the right and 80 below.
    EXPECT_DOUBLE_EQ(f.min_x, -20);
    EXPECT_DOUBLE_EQ(f.max_x, 240);
    EXPECT_DOUBLE_EQ(f.max_y, 80);
  }
}

TEST(SinglePageFitting, MapsWorldPointsAndCountsOnlyDevicesAndWaypoints) {
  // Filled by hand, so that the mapping is tested apart from the fitting.
  SinglePageFit f;
  f.page = landscape_page("A4");
  f.margin = mm(25);
  f.min_x = f.min_y = -20;
  f.scale = 0.5;
  f.cx_off = 10;
  f.cy_off = 20;
  // 70.87 margin + 10 offset + (100 + 20) × 0.5 = 140.87.
  EXPECT_NEAR(f.tx(100), 140.87, 0.005);
  // Measured from the top: 595.28 − 70.87 margin − 68.03 (24 mm) − 20 offset − (60 + 20) × 0.5 =
  // 396.38.
  EXPECT_NEAR(f.ty(60), 396.38, 0.005);
  EXPECT_NEAR(f.ty(70), f.ty(60) - 5, 1e-9);

  Document doc = devices(2);
  // If this note or the picture counted, near would already sit at the smallest scale and the
  // less-than check below would fail.
  doc.add_textbox(50000, 50000, "far");
  doc.add_canvas_image(-50000, 0, "");
  Geometry geo(doc);
  const SinglePageFit near = single_page_fit(doc, geo, f.page, true);
  auto& conn = doc.add_connection(1, 2);
  conn.waypoints.push_back({Num(100000), Num(0)});
  doc.touch();
  Geometry geo2(doc);
  const SinglePageFit far = single_page_fit(doc, geo2, f.page, true);
  // The waypoint at 100000 plus the padding of 20.
  EXPECT_DOUBLE_EQ(far.max_x, 100020);
  EXPECT_LT(far.scale, near.scale);
  EXPECT_DOUBLE_EQ(far.scale, 0.05);  // too large even for the smallest scale
  // Even at 0.05 the extent takes 100040 × 0.05 = 5002 points, far more than the page is wide, so
  // the centring offset turns negative.
  EXPECT_LT(far.cx_off, 0);
}

TEST(SinglePageTitle, DropsTheProjectEnding) {
  // The ending is matched with its exact case and removed as often as it stands at the end:
  // a.kvx.kvx becomes a, while .KVX and .json stay.
  const std::pair<const char*, const char*> cases[] = {{"", "Kolvera"},
                                                       {"/p/Anlage.kvx", "Anlage"},
                                                       {"/p/a.kvx.kvx", "a"},
                                                       {"/p/Anlage.json", "Anlage.json"},
                                                       {"/p/Anlage.KVX", "Anlage.KVX"},
                                                       {"Plan.kvx", "Plan"}};
  for (const auto& [path, want] : cases) EXPECT_EQ(single_page_title(path), want) << path;
}

// Filled parts are joined by two blanks and empty ones leave no gap. Equal connectors are named
// once, a single missing one becomes ?, and with both missing the part is dropped. A line break in
// the label turns into a slash, which keeps the caption on one line.
TEST(SinglePageCaption, NamesTypeConnectorsLabelLengthAndInfo) {
  struct CaptionCase {
    const char* type;
    const char* a;
    const char* b;
    const char* label;
    const char* meter;
    const char* info;
    const char* want;
  };
  const CaptionCase cases[] = {
      {"Kupfer", "", "", "", "", "", "CU"},
      {"LWL Multimode", "LC", "SC", "K-12", "25", "Reserve", "MM  LC↔SC  K-12  25m  (Reserve)"},
      {"LWL Singlemode", "LC", "LC", "", "", "", "SM  LC"},
      {"LWL Singlemode", "LC", "", "", "", "", "SM  LC↔?"},
      {"LWL Singlemode", "", "SC", "", "", "", "SM  ?↔SC"},
      {"Koax", "", "", "", "3", "", "CU  3m"},
      {"Kupfer", "", "", "A\nB", "", "", "CU  A / B"},
  };
  for (const auto& c : cases) {
    Connection conn;
    conn.cable_type = c.type;
    conn.stecker_a = c.a;
    conn.stecker_b = c.b;
    conn.kabel_bezeichnung = c.label;
    conn.meter = c.meter;
    conn.info = c.info;
    EXPECT_EQ(single_page_cable_caption(conn), c.want);
  }
}

TEST(DeviceListOrder, ByBuildingThenNameByCodePointStable) {
  Document doc;
  const std::pair<const char*, const char*> nodes[] = {{"Ä", "x"},       {"a", "x"}, {"B", "x"},
                                                       {"", "z"},        {"", "Z"},  {"Haus 2", "x"},
                                                       {"Haus 10", "x"}, {"B", "x"}};
  for (const auto& [haus, name] : nodes) doc.add_node(0, 0, name).haus = haus;
  std::vector<std::int64_t> ids;
  // Ids count from 1 in the order of adding. Devices without a building come first, Z before z;
  // Haus 10 precedes Haus 2 because the character 1 is below 2; a follows the capitals and Ä comes
  // last. The two equal devices in B keep their order, 3 before 8.
  for (const Node* n : device_list_order(doc)) ids.push_back(n->id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{5, 4, 3, 8, 7, 6, 2, 1}));
}

// A note and a picture do not make a drawing: without a device there is no title, legend, image or
// list page, and the customer block is what remains.
TEST_F(SinglePage, AProjectWithoutDevicesGetsTheCustomerBlockOnly) {
  Document doc;
  doc.add_textbox(0, 0, "Notiz ohne Gerät");
  doc.add_canvas_image(0, 0, png_b64(4, 4, Qt::red));
  const std::string file = render(doc);
  EXPECT_EQ(page_count(file), 1);
  const std::string text = pdftotext(file);
  EXPECT_NE(text.find("Rev.: A"), std::string::npos) << text;
  EXPECT_EQ(text.find("Notiz"), std::string::npos);
  EXPECT_EQ(text.find("Kabeltypen"), std::string::npos);
  EXPECT_EQ(text.find("Kolvera"), std::string::npos);
  EXPECT_EQ(qdf(file).find("/Subtype /Image"), std::string::npos);

  // An empty revision drops its line, while a telephone number made of blanks counts as filled and
  // keeps its label.
  doc.project.revision.clear();
  doc.project.telefon = "   ";
  const std::string blank = pdftotext(render(doc, {}, "blank.pdf"));
  EXPECT_EQ(blank.find("Rev."), std::string::npos);
  EXPECT_NE(blank.find("Tel.:"), std::string::npos);
}

TEST_F(SinglePage, PageSizeFollowsTheFormatAndDesignTheBackground) {
  Document doc = devices(1);
  SinglePageOptions a4;
  a4.pageformat = "A4";
  a4.dark_mode = false;
  const std::string file = render(doc, a4);
  EXPECT_EQ(page_size(file, 1), "841.89 x 595.276");
  EXPECT_EQ(page_size(file, 2), "841.89 x 595.276");
  EXPECT_NE(page_content(file).find("0.97 0.98 0.99 rg"), std::string::npos);
  // Default options give A3 and the dark design.
  const std::string dark = render(doc, {}, "dark.pdf");
  EXPECT_EQ(page_size(dark, 1), "1190.55 x 841.89");
  EXPECT_NE(page_content(dark).find("0.07 0.1 0.15 rg"), std::string::npos);
  SinglePageOptions no_legend;
  no_legend.show_legend = false;
  EXPECT_EQ(pdftotext(render(doc, no_legend, "nolegend.pdf")).find("Kabeltypen"), std::string::npos);
}

TEST_F(SinglePage, ListsRunOverAsManyPagesAsTheyNeed) {
  struct PagesCase {
    const char* format;
    int devices;
    int cables;
    // Includes the drawing on page 1: 46 devices on A4 fill 22 + 24 rows on two list pages, which
    // makes 3, and the 47th device starts page 4.
    int pages;
  };
  // A4: 22 device rows on the first list page, 24 on the next; A3: 37 and 38. After one device on A4
  // the cable list has room for 18 rows.
  const PagesCase cases[] = {{"A4", 22, 0, 2}, {"A4", 23, 0, 3}, {"A4", 46, 0, 3}, {"A4", 47, 0, 4},
                             {"A3", 37, 0, 2}, {"A3", 38, 0, 3}, {"A3", 75, 0, 3}, {"A3", 76, 0, 4},
                             {"A4", 1, 18, 2}, {"A4", 1, 19, 3}, {"A4", 1, 42, 3}, {"A4", 1, 43, 4}};
  // The rows come in pairs on either side of a page break. With one device on A4, 18 cables still
  // fit on page 2, the 19th opens page 3, and 18 + 24 = 42 is the last count that stays there.
  for (const auto& c : cases) {
    Document doc = devices(c.devices);
    for (int i = 0; i < c.cables; ++i) doc.add_connection(1, 99);  // a missing target still lists
    doc.touch();
    SinglePageOptions opt;
    opt.pageformat = c.format;
    const std::string file = render(doc, opt, "pages.pdf");
    EXPECT_EQ(page_count(file), c.pages) << c.format << " " << c.devices << " " << c.cables;
  }
}

TEST_F(SinglePage, DeviceListShowsSortedRowsCutToTheirColumns) {
  Document doc;
  auto add = [&doc](const char* haus, const char* name) -> Node& {
    Node& n = doc.add_node(0, 0, name);
    n.haus = haus;
    return n;
  };
  add("Ä", "Umlaut");
  add("a", "Klein");
  add("B", "Gross");
  Node& none = add("", "Ohne");
  none.kategorie = "Kamera";
  none.status = "geplant";
  add("B", std::string(38, 'W').c_str()).ip = "192.168.100.200/24 extra";
  add("", "Zwei\nZeilen");
  doc.touch();
  const std::string list = pdftotext(render(doc), true, 2, 2);
  // Names are looked up in the expected order, so their positions must rise: first the two without
  // a building, then B, a and Ä.
  std::vector<std::size_t> at;
  for (const char* name : {"Ohne", "Zwei / Zeilen", "Gross", "WWWW", "Klein", "Umlaut"}) {
    at.push_back(list.find(name));
    EXPECT_NE(at.back(), std::string::npos) << name << "\n" << list;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << list;
  EXPECT_NE(list.find("[Kamera]"), std::string::npos);
  // 38 bold W would reach into the building column; the name stops before it.
  const auto w_line = list.substr(list.find("WWWW"), 60);
  // Fewer than 30 of the 38 letters may be left in the row.
  EXPECT_LT(std::count(w_line.begin(), w_line.end(), 'W'), 30) << w_line;
  // The address column keeps 20 characters, so the text ends after the first letter of extra.
  EXPECT_NE(list.find("192.168.100.200/24 e"), std::string::npos);
  EXPECT_EQ(list.find("192.168.100.200/24 ex"), std::string::npos);
  EXPECT_EQ(list.find("❏"), std::string::npos);
}

TEST_F(SinglePage, CardShowsPatchRowsLegacyBridgesNotesAndCategory) {
  Document doc;
  Node& n = doc.add_node(0, 0, "Patchfeld 1");
  n.kategorie = "Switch";
  // The card takes three lines at most, and the empty second line counts as one of them. That puts
  // four blanks between erste and zweite and leaves vierte out.
  n.info = "erste\n\nzweite\nvierte";
  PatchEntry in;
  in.patchfeld = "3";
  in.port = "12";
  in.ziel = "Server";
  in.rest.order = {"patchfeld", "port", "ziel"};  // stored without a direction: incoming
  PatchEntry out;
  out.port = "7";
  out.richtung = "Abgehend";
  PatchEntry bridge;
  // A bridge has no fields of its own in PatchEntry; it is recognised by the extra keys kept from
  // the stored data.
  bridge.rest.extra["type"] = "bruecke";
  bridge.rest.extra["label"] = "Spleiß";
  n.patch_entries = {in, bridge, out};
  doc.touch();
  const std::string file = render(doc);
  const std::string text = pdftotext(file, false, 1, 1);
  for (const char* want : {"AN", "PF3 / 12 / Server", "Spleiß", "AB 7", "Switch"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(text.find("vierte"), std::string::npos);
  const std::string content = page_content(file);
  EXPECT_NE(content.find("(erste    zweite) Tj"), std::string::npos);  // three lines joined by two blanks
  EXPECT_NE(content.find("0.32 0.72 0.53 rg"), std::string::npos);     // AN badge
  EXPECT_NE(content.find("0.96 0.64 0.38 rg"), std::string::npos);     // AB badge
  EXPECT_NE(content.find("0.96 0.64 0.28 RG"), std::string::npos);     // bridge line
  EXPECT_EQ(patch_area_units(n), 10 + 8 + 10 + 8);
}

TEST_F(SinglePage, ABrokenPictureIsLeftOutAndTheRestDrawn) {
  Document doc = small_project();
  // The content is no picture, and the red border is there to prove that the frame goes missing
  // along with it.
  doc.add_canvas_image(0, 500, "bm90IGEgcGljdHVyZQ==").border_color = "#ff0000";
  doc.nodes.find(2)->icon_b64 = "@@@";
  // The counterpart with a readable picture, whose green frame must be drawn.
  doc.add_canvas_image(200, 500, png_b64(10, 10, Qt::green)).border_color = "#00ff00";
  doc.touch();
  const std::string file = render(doc);
  const std::string all = qdf(file);
  // One is the green picture added here, the other comes with the small project.
  EXPECT_EQ(count_of(all, "/Subtype /Image"), 2);  // the two good pictures
  EXPECT_NE(all.find("0 1 0 RG"), std::string::npos);
  EXPECT_EQ(all.find("1 0 0 RG"), std::string::npos);  // no frame for the broken one
  const std::string text = pdftotext(file, false, 1, 1);
  EXPECT_NE(text.find("Kamera Süd"), std::string::npos);
  EXPECT_EQ(page_count(file), 2);
}

TEST_F(SinglePage, NotesAndCardsPaintWithTheirOperators) {
  Document doc = devices(1);
  doc.add_textbox(0, 100, "ohne");
  doc.add_textbox(0, 200, "mit").bg_color = "#112233";
  doc.touch();
  const std::string content = page_content(render(doc));
  EXPECT_NE(content.find("[4 3] 0 d"), std::string::npos);
  // Background and legend fill, card and filled note fill and stroke, empty note and legend border stroke.
  EXPECT_NE(content.find("0.0667 0.1333 0.2 rg"), std::string::npos) << content;
  // B fills and strokes a path in one step; the card and the filled note give at least two of
  // them.
  EXPECT_GE(count_of(content, "\nB\n"), 2);
  // f* would fill by the even-odd rule.
  EXPECT_EQ(content.find("f*"), std::string::npos);
}

TEST_F(SinglePage, AFailedWriteKeepsTheOldFile) {
  Document doc = devices(1);
  Geometry geo(doc);
  const std::string old = files.write("old.pdf", "old bytes");
  // The folder does not exist, so the failure has to come back in the status.
  const Status bad = render_single_page(files.path("missing/dir/x.pdf"), doc, geo, {});
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(*read_file(old), "old bytes");
}

}  // namespace
}  // namespace kolvera::pdf
