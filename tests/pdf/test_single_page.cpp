#include <gtest/gtest.h>

#include <QFile>

#include "common/texts.h"
#include "pdf/pdf_readers.h"
#include "pdf/single_page.h"
#include "pdf/single_page_fixture.h"

namespace kolvera::pdf {
namespace {

using namespace kolvera::testing;

class SinglePage : public ::testing::Test {
 protected:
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
  const std::string dark_file = render(doc, {}, "dark.pdf");
  const std::string light_file = render(doc, light, "light.pdf");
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
