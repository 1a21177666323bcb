/*
 * Draws on a Canvas, writes the result to disk and judges it with outside programs instead of the
 * canvas's own view of itself. Most tests go through the fixture's save, which also runs qpdf's
 * check, and then look at page sizes, extracted text or the uncompressed content stream. The later
 * tests compare the saved file with the bytes in memory and limit disk space, to see that a failed
 * save leaves the old file in place.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdint>

#include "common/files.h"
#include "common/texts.h"
#include "pdf/canvas.h"
#include "pdf/pdf_readers.h"
#include "pdf/single_page_fixture.h"
#include "support/disk_full.h"

namespace kolvera::pdf {
namespace {

using namespace kolvera::testing;

class CanvasTest : public ::testing::Test {
 protected:
  // The checks here are EXPECTs, so the path comes back even after a failed save and the caller's
  // own checks still run and add their output.
  std::string save(Canvas& c, const std::string& name = "out.pdf") {
    const std::string p = files.path(name);
    const Status st = c.save(p);
    EXPECT_TRUE(st.ok()) << st.error;
    EXPECT_TRUE(qpdf_ok(p)) << name;
    return p;
  }
  // Googletest builds a new fixture for each test, so no test sees another's files; QTemporaryDir
  // deletes the folder with the fixture.
  PdfFiles files;
};

TEST_F(CanvasTest, PageSizesComeFromMillimetresUnrounded) {
  struct SizeCase {
    const char* format;
    const char* want;
  };
  // Format names are matched by case: "a3" gives the A4 size, just as an empty name does.
  const SizeCase cases[] = {{"A3", "1190.55 x 841.89"},
                            {"A4", "841.89 x 595.276"},
                            {"a3", "841.89 x 595.276"},
                            {"", "841.89 x 595.276"}};
  for (const auto& c : cases) {
    // page_size looks at page 1 unless told otherwise, so each case gets a canvas of its own.
    Canvas canvas;
    canvas.begin_page(landscape_page(c.format));
    EXPECT_EQ(page_size(save(canvas)), c.want) << c.format;
  }
  // pdfinfo prints rounded sizes, so the exact value is checked here: 420 mm * 72 / 25.4 =
  // 1190.5511811 points.
  EXPECT_NEAR(landscape_page("A3").w, 1190.5511811, 1e-6);
  EXPECT_NEAR(mm(210), 595.2755906, 1e-6);
}

TEST_F(CanvasTest, TextOfEveryScriptReadsBackOrShowsTheReplacement) {
  Canvas c;
  c.begin_page(landscape_page("A4"));
  c.set_font(Font::Helvetica, 12);
  c.draw_string(50, 500, "Größe Äpfel 5 €");
  c.set_font(Font::HelveticaBold, 12);
  // The arrow is measured with Symbol's width in the next test, so this string needs a change of
  // font in the middle and must still read back as one piece.
  c.draw_string(50, 450, "LC↔SC");
  c.set_font(Font::HelveticaOblique, 12);
  // The lock has no glyph to draw and must come back as ❏, with the text on both sides of it
  // intact.
  c.draw_string(50, 400, "Tür 🔒 zu");
  c.draw_right_string(800, 350, "rechts");
  c.draw_centred_string(400, 300, "Mitte");
  const std::string text = pdftotext(save(c));
  EXPECT_NE(text.find("Größe Äpfel 5 €"), std::string::npos) << text;
  EXPECT_NE(text.find("LC↔SC"), std::string::npos) << text;
  EXPECT_NE(text.find("Tür ❏ zu"), std::string::npos) << text;
  EXPECT_NE(text.find("rechts"), std::string::npos);
  EXPECT_NE(text.find("Mitte"), std::string::npos);
}

TEST_F(CanvasTest, WidthsAddUpOverFontRunsAndAlignText) {
  Canvas c;
  c.begin_page(landscape_page("A4"));
  // Helvetica's "W" is 944/1000 em, Symbol's arrow 1042/1000.
  EXPECT_NEAR(c.string_width("W", Font::Helvetica, 10), 9.44, 1e-9);
  EXPECT_NEAR(c.string_width("W↔", Font::Helvetica, 10), 9.44 + 10.42, 1e-9);
  EXPECT_GT(c.string_width("W", Font::HelveticaBold, 10), 0);
  c.set_font(Font::Helvetica, 10);
  c.draw_right_string(500, 300, "W");
  const std::string content = page_content(save(c));
  // Right-aligned text starts at the right edge less its width: 500 - 9.44 = 490.56.
  EXPECT_NE(content.find("490.56 300 Td"), std::string::npos) << content;
}

TEST_F(CanvasTest, PaintsWithTheNonZeroRuleOnly) {
  Canvas c;
  c.begin_page(landscape_page("A4"));
  c.set_fill({1, 0, 0});
  c.rect(10, 10, 100, 50, true, false);
  c.round_rect(200, 200, 100, 50, 8, true, true);
  c.circle(400, 300, 20, false, true);
  c.save_state();
  c.rect_path(0, 0, 300, 300);
  c.clip();
  c.restore_state();
  const std::string content = page_content(save(c));
  // One operator for each shape: f for the filled rect, B for the round rect with both, S for the
  // circle's outline. The line breaks around the letter keep it from matching inside other text.
  EXPECT_EQ(count_of(content, "\nf\n"), 1) << content;
  EXPECT_EQ(count_of(content, "\nB\n"), 1) << content;
  EXPECT_EQ(count_of(content, "\nS\n"), 1) << content;
  // The clip path is ended with n, so it limits later drawing without being painted itself.
  EXPECT_NE(content.find("re\nW n\n"), std::string::npos) << content;
  EXPECT_EQ(content.find("f*"), std::string::npos);
  EXPECT_EQ(content.find("B*"), std::string::npos);
  EXPECT_EQ(content.find("W*"), std::string::npos);
  // Rounded corners and circles are Bézier curves, never libharu's own arcs.
  EXPECT_EQ(count_of(content, " c\n"), 4 + 4);
  // Without stroke and fill the path is just ended, and a stroke alone has no inside to decide on,
  // so the rule changes the operator only where there is a fill.
  for (auto [stroke, fill, nonzero, op] : {std::tuple{0, 0, 0, "n"},
                                           {0, 0, 1, "n"},
                                           {1, 0, 0, "S"},
                                           {1, 0, 1, "S"},
                                           {0, 1, 0, "f*"},
                                           {0, 1, 1, "f"},
                                           {1, 1, 0, "B*"},
                                           {1, 1, 1, "B"}})
    EXPECT_EQ(path_operator(stroke, fill, nonzero), op);
}

TEST_F(CanvasTest, ArcsAreSplitIntoQuarterBeziersOnTheCircle) {
  Canvas c;
  c.begin_page(landscape_page("A4"));
  // 180 degrees make two quarter curves: from (110, 100) over (100, 110) to (90, 100), which are
  // the three points looked for below.
  c.arc_path(100, 100, 10, 0, 180);
  c.paint(true, false);
  c.set_dash({4, 3});
  c.line(0, 0, 10, 10);
  // The dash pattern stays in force for later lines until the empty array written here replaces
  // it.
  c.set_solid();
  c.line(0, 0, 10, 10);
  const std::string content = page_content(save(c));
  EXPECT_NE(content.find("110 100 m"), std::string::npos) << content;
  EXPECT_NE(content.find("100 110 c"), std::string::npos) << content;
  EXPECT_NE(content.find("90 100 c"), std::string::npos) << content;
  EXPECT_NE(content.find("[4 3] 0 d"), std::string::npos) << content;
  EXPECT_NE(content.find("[] 0 d"), std::string::npos) << content;
}

TEST_F(CanvasTest, FarOutCoordinatesAreCulledOrCutBeforeClamping) {
  Canvas c;
  c.begin_page(landscape_page("A4"));
  c.set_stroke({0, 0, 1});
  c.line(-1e6, 300, 400, 300);           // reaches the page: cut at the page, keeps its direction
  c.line(-1e6, -1e6, -5e5, -5e5);        // wholly outside: not written
  c.rect(5e4, 5e4, 10, 10, true, true);  // wholly outside
  c.move_to(400, 100);
  c.line_to(400, 1e7);  // a stroked path leaving upwards
  c.paint(true, false);
  c.set_font(Font::Helvetica, 10);
  c.draw_string(-9e4, 200, "weg");
  const std::string content = page_content(save(c));
  // 32767 would show that a coordinate had been clamped. Clamping only one end of a line would
  // tilt it, so far-out lines have to be cut first.
  EXPECT_EQ(content.find("32767"), std::string::npos) << content;
  EXPECT_NE(content.find("400 300 l"), std::string::npos) << content;
  // Only y is checked at the cut end: the line was level at 300 and must still be.
  EXPECT_NE(content.find(" 300 m"), std::string::npos) << content;
  // The two strokes are the line that reaches the page and the path leaving upwards; the line
  // wholly outside adds none.
  EXPECT_EQ(count_of(content, "\nS\n"), 2) << content;
  EXPECT_EQ(content.find(" re"), std::string::npos) << content;
  EXPECT_EQ(content.find("BT"), std::string::npos) << content;
}

TEST_F(CanvasTest, PicturesAreEmbeddedOnceAndBrokenOnesLeftOut) {
  Canvas c;
  c.begin_page(landscape_page("A4"));
  const std::string opaque = png_b64(4, 3, QColor(255, 0, 0));
  // This one is valid Base64 around bytes that are no image, the next is not Base64 at all; both
  // must be refused by the return value.
  EXPECT_FALSE(c.draw_image_b64("bm90IGEgcGljdHVyZQ==", 0, 0, 50, 50));  // "not a picture"
  EXPECT_FALSE(c.draw_image_b64("@@@", 0, 0, 50, 50));
  EXPECT_TRUE(c.draw_image_b64(opaque, 10, 10, 40, 30));
  EXPECT_TRUE(c.draw_image_b64(opaque, 100, 10, 40, 30));
  // The same picture with a line break in its Base64 text is still the same picture.
  EXPECT_TRUE(c.draw_image_b64(opaque.substr(0, 8) + "\n" + opaque.substr(8), 200, 10, 40, 30));
  c.begin_page(landscape_page("A4"));
  EXPECT_TRUE(c.draw_image_b64(opaque, 10, 10, 40, 30));
  QImage decoded(3, 3, QImage::Format_RGB32);
  decoded.fill(Qt::green);
  // An already decoded image is recognised by the key passed with it, so the second draw under
  // "icon-7" embeds nothing new.
  EXPECT_TRUE(c.draw_image(decoded, "icon-7", 60, 10, 20, 20));
  EXPECT_TRUE(c.draw_image(decoded, "icon-7", 90, 10, 20, 20));
  EXPECT_FALSE(c.draw_image(QImage(), "", 0, 0, 5, 5));
  c.set_font(Font::Helvetica, 10);
  // Drawn after the refused pictures, to show that they leave the page usable.
  c.draw_string(10, 100, "danach");
  // Six successful draws over two pages, but two pictures: the red one four times and "icon-7"
  // twice.
  EXPECT_EQ(c.embedded_images(), 2);
  const std::string file = save(c);
  const std::string all = qdf(file);
  EXPECT_EQ(count_of(all, "/Subtype /Image"), 2);
  // png_b64 writes an image format with an alpha channel, so a fully opaque picture must get no
  // mask merely because the channel exists.
  EXPECT_EQ(all.find("/SMask"), std::string::npos);
  EXPECT_NE(pdftotext(file).find("danach"), std::string::npos);
  EXPECT_EQ(page_count(file), 2);
}

TEST_F(CanvasTest, TransparentPicturesKeepTheirAlphaAsSoftMask) {
  Canvas c;
  c.begin_page(landscape_page("A4"));
  EXPECT_TRUE(c.draw_image_b64(png_b64(4, 4, QColor(0, 0, 255, 128)), 10, 10, 40, 40));
  const std::string file = save(c);
  EXPECT_NE(qdf(file).find("/SMask"), std::string::npos);
  // Soft masks came with PDF 1.4, so the file has to announce at least that version; the test
  // expects exactly it.
  EXPECT_NE(pdfinfo(file).find("PDF version:     1.4"), std::string::npos) << pdfinfo(file);
  // Rendered over the white page, half-transparent blue is light blue, not solid blue.
  const std::string prefix = files.path("render");
  // At 72 dpi one pixel is one point, so page coordinates can be used as pixel positions.
  run_tool("pdftoppm", {"-png", "-r", "72", "-f", "1", "-l", "1", QString::fromStdString(file),
                        QString::fromStdString(prefix)});
  QImage page(QString::fromStdString(prefix + "-1.png"));
  ASSERT_FALSE(page.isNull());
  // PDF counts y from the bottom and QImage from the top. The picture covers 10 to 50 in both
  // directions, so this is its centre.
  const QColor px = page.pixelColor(30, page.height() - 30);
  // Alpha 128 over white leaves red at about 127, while solid blue would give 0.
  EXPECT_GT(px.red(), 100);
  EXPECT_GT(px.blue(), 200);
}

TEST_F(CanvasTest, FailedWritesReportAndKeepNothingHalfWritten) {
  Canvas c;
  c.begin_page(landscape_page("A4"));
  // A plain file used as a folder makes the path impossible to write.
  const std::string blocker = files.write("file", "x");
  const Status st = c.save(blocker + "/out.pdf");
  EXPECT_FALSE(st.ok());
  EXPECT_FALSE(st.error.empty());
  const std::string old = files.write("old.pdf", "old bytes");
  // The same canvas is saved again after the failure, this time over an existing file, which must
  // be replaced by a readable PDF.
  ASSERT_TRUE(c.save(old).ok());
  EXPECT_EQ(page_count(old), 1);
  // A document without pages is an error, not an empty file.
  Canvas empty;
  EXPECT_FALSE(empty.bytes().ok());
}

// One node of libharu's page tree holds at most 32,767 pages; a document of more still reads back whole
// and in order, across the place where its pages start to go into further nodes.
TEST_F(CanvasTest, ADocumentOfMorePagesThanOnePageTreeNodeHoldsReadsBackInOrder) {
  constexpr int PAGES = 32'767 + 300;
  // Page n is 100 + n % 1000 points wide, so the sizes tell the order.
  auto width = [](int n) { return 100.0 + n % 1000; };
  Canvas c(files.path("many.pdf"));
  // Neighbouring pages differ in width, so a lost or swapped page shows up: page 4096 is 196
  // points wide, page 4097 is 197, and the last one, 33,067, is 167.
  for (int n = 1; n <= PAGES; ++n) c.begin_page(PageSize{width(n), 200});
  c.set_font(Font::Helvetica, 10);
  c.draw_string(20, 100, "Letzte Seite");
  const std::string p = save(c, "many.pdf");
  EXPECT_EQ(c.page_count(), PAGES);
  EXPECT_EQ(page_count(p), PAGES);
  const QString sizes =
      QString::fromStdString(pdfinfo(p, {"-f", "4090", "-l", "4100"}) +
                             pdfinfo(p, {"-f", QString::number(PAGES - 1), "-l", "999999"}));
  for (int n : {4090, 4096, 4097, 4100, PAGES - 1, PAGES}) {
    const QString want = QString("Page\\s+%1 size:\\s+%2 x 200 pts").arg(n).arg(width(n));
    EXPECT_TRUE(QRegularExpression(want).match(sizes).hasMatch()) << want.toStdString();
  }
  // Compared whole, so no other page's text may appear; pdftotext ends the page with the form
  // feed.
  EXPECT_EQ(pdftotext(p, false, PAGES, PAGES), "Letzte Seite\n\n\f");
}

// Pages of lines between scattered points, which compress little, a form shown on each and some text;
// the same document every time.
void draw_scattered(Canvas& c, int pages, int lines_per_page) {
  // The seed starts afresh in each call, so two canvases given the same arguments receive the same
  // drawing.
  std::uint64_t seed = 7;
  auto next = [&seed](double range) {
    // The unsigned product is meant to wrap. The upper bits are then reduced to 0 to 99999, giving
    // values from 0 up to but not including range.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>((seed >> 33) % 100000) / 100000.0 * range;
  };
  // Made once, before the first page is begun, and then only placed on each page.
  const Canvas::Form mark = c.make_form(landscape_page("A4"), [&] { c.rect(10, 10, 40, 20, true, true); });
  for (int p = 0; p < pages; ++p) {
    c.begin_page(landscape_page("A4"));
    c.place_form(mark);
    c.set_font(Font::Helvetica, 10);
    c.draw_string(40, 40, "Seite " + std::to_string(p + 1));
    for (int i = 0; i < lines_per_page; ++i) {
      c.set_stroke(Rgb{next(1), next(1), next(1)});
      c.line(next(840), next(590), next(840), next(590));
    }
  }
}

TEST_F(CanvasTest, TheFileWrittenFromTheSpoolEqualsTheDocumentInMemory) {
  // The first canvas has no target path, the second knows its file from the start; both must
  // produce the same document.
  Canvas in_memory, written(files.path("out.pdf"));
  draw_scattered(in_memory, 5, 3000);
  draw_scattered(written, 5, 3000);
  const Result<std::string> bytes = in_memory.bytes();
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  const std::string p = save(written);
  // Compared byte for byte, so anything in the output that varied between two canvases would fail
  // here.
  EXPECT_EQ(read_file(p).value(), *bytes);
  EXPECT_EQ(page_count(p), 5);
}

TEST_F(CanvasTest, AFileThatCannotBeWrittenWholeKeepsTheOldOne) {
  const std::string target = files.write("alt.pdf", "old pdf");
  Canvas c(target);
  // A picture of noise: the file grows past the limit while the spooled pages stay below it.
  QImage noise(300, 300, QImage::Format_RGB32);
  std::uint32_t seed = 1;
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) {
      // A fixed generator gives noise that hardly compresses: 300 x 300 pixels of three bytes are
      // 270,000 bytes, well above the 65,536 allowed below.
      seed = seed * 1664525u + 1013904223u;
      noise.setPixel(x, y, seed >> 8);
    }
  c.begin_page(landscape_page("A4"));
  ASSERT_TRUE(c.draw_image(noise, "noise", 10, 10, 300, 300));
  Status st;
  {
    // The limit lives only in this block: the drawing is done before it, and the checks run after
    // it has ended.
    kolvera::testing::DiskFull full(64 * 1024);
    st = c.save(target);
  }
  EXPECT_EQ(st.error,
            "Fehler beim Schreiben von " + target + " (" + kolvera::testing::DiskFull::reason() + ")");
  EXPECT_EQ(read_file(target).value(), "old pdf");
  // Hidden entries are listed too, so a temporary file left beside the target would be noticed.
  EXPECT_EQ(QDir(QString::fromStdString(files.path("")))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"alt.pdf"});
}

// The finished pages wait in a temporary file; when it cannot take them, the export fails naming the
// chosen file and the system's reason, in the interface's language, and the old file stays.
TEST_F(CanvasTest, PagesThatCannotBeSpooledFailWithTheFileAndTheReason) {
  struct Case {
    const char* lang;
    std::string text;
  } cases[] = {
      {"de", "Die PDF-Seiten konnten nicht zwischengespeichert werden: "},
      {"en", "The PDF pages could not be kept in a temporary file: "},
  };
  for (const Case& k : cases) {
    set_language(k.lang);
    const std::string target = files.write("alt.pdf", "old pdf");
    // Built without a path, so the file name in the message can only come from the save call.
    Canvas c;
    Status st;
    {
      kolvera::testing::DiskFull full(64 * 1024);
      // Here the drawing itself runs under the limit, since pages are spooled as they are
      // finished. Drawing reports nothing; the failure is kept and comes out of save.
      draw_scattered(c, 4, 4000);
      st = c.save(target);
    }
    EXPECT_EQ(st.error, k.text + target + " (" + kolvera::testing::DiskFull::reason() + ")") << k.lang;
    EXPECT_EQ(read_file(target).value(), "old pdf");
    EXPECT_EQ(QDir(QString::fromStdString(files.path("")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"alt.pdf"});
  }
  // The language outlasts the test, and the test before this one expects German text.
  set_language("de");
}

}  // namespace
}  // namespace kolvera::pdf
