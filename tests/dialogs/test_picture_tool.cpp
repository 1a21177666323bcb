/*
 * Checks how pictures are scaled and loaded and how the border menu marks a colour. The loading
 * test writes its own files into a temporary directory, runs them through load_picture_file, and
 * decodes the returned base64 PNG again to look at the pixels.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "common/base64.h"
#include "dialogs/picture_tool.h"

using namespace kolvera;

// Pictures wider than 400 shrink to that width, taller than 4000 to that height, and smaller ones
// are not enlarged. Fractions are cut: 3000 × 2000 gives 2000 · 400 / 3000 = 266.67, so 266. No
// side drops below 1: 30000 × 10 would give a height of 0.13.
TEST(PictureTool, TargetSizes) {
  struct Case {
    int w, h, want_w, want_h;
  } cases[] = {
      {1200, 900, 400, 300}, {3000, 2000, 400, 266}, {400, 3000, 400, 3000}, {401, 1, 400, 1},
      {10, 10, 10, 10},      {1, 1, 1, 1},           {100, 8000, 50, 4000},  {30000, 10, 400, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(picture_target_size(c.w, c.h), std::make_pair(c.want_w, c.want_h)) << c.w << "x" << c.h;
  }
}

TEST(PictureTool, LoadsKeepTransparencyAndRefuseWhatIsNoPicture) {
  QTemporaryDir dir;
  auto path = [&](const char* name) { return (dir.path() + "/" + name).toStdString(); };

  QImage clear(3000, 2000, QImage::Format_ARGB32);
  clear.fill(QColor(255, 0, 0, 0));
  ASSERT_TRUE(clear.save(QString::fromStdString(path("clear.png"))));
  auto big = load_picture_file(path("clear.png"));
  ASSERT_TRUE(big) << big.error();
  EXPECT_EQ(big->width, 400);
  EXPECT_EQ(big->height, 266);
  EXPECT_EQ(big->filename, "clear.png");
  // Checking only the reported size would miss a lost alpha channel, so the stored PNG itself is
  // read back.
  const auto bytes = base64_decode(big->png_b64);
  ASSERT_TRUE(bytes);
  QImage back;
  ASSERT_TRUE(back.loadFromData(QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())), "PNG"));
  EXPECT_TRUE(back.hasAlphaChannel());
  EXPECT_EQ(qAlpha(back.pixel(10, 10)), 0);

  ASSERT_TRUE(QImage(1, 1, QImage::Format_RGB32).save(QString::fromStdString(path("tiny.jpg"))));
  auto tiny = load_picture_file(path("tiny.jpg"));
  ASSERT_TRUE(tiny) << tiny.error();
  EXPECT_EQ(tiny->width, 1);
  EXPECT_EQ(tiny->height, 1);

  {
    QFile f(QString::fromStdString(path("text.png")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello, not a picture");
  }
  // A PNG header that claims 100000 × 100000 pixels: the decoder's limit refuses it without allocating.
  {
    QFile f(QString::fromStdString(path("huge.png")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const unsigned char png[] = {0x89, 'P',  'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0,    0,    0,
                                 13,   'I',  'H', 'D', 'R',  0,    1,    0x86, 0xa0, 0,    1,
                                 0x86, 0xa0, 8,   6,   0,    0,    0,    0x35, 0x0b, 0x6d, 0x8e};
    f.write(reinterpret_cast<const char*>(png), sizeof png);
  }
  // missing.png is never written, so it covers the open failure. Each error text has to contain
  // the file name.
  for (const char* name : {"text.png", "huge.png", "missing.png"}) {
    auto r = load_picture_file(path(name));
    ASSERT_FALSE(r) << name;
    EXPECT_NE(r.error().find(name), std::string::npos) << r.error();
  }
}

TEST(PictureTool, BorderMenuMarksTheCurrentColour) {
  const auto none = border_menu_labels(std::nullopt);
  ASSERT_EQ(none.size(), 9u);
  EXPECT_EQ(none[0], "✓ Kein Rahmen");
  EXPECT_EQ(none[4], "  Rot");
  const auto red = border_menu_labels(std::string("#ef4444"));
  EXPECT_EQ(red[0], "  Kein Rahmen");
  EXPECT_EQ(red[4], "✓ Rot");
  // rfind with position 0 tests for a prefix: the tick counts only at the start of a label.
  EXPECT_EQ(std::count_if(red.begin(), red.end(), [](const std::string& s) { return s.rfind("✓", 0) == 0; }),
            1);
  // A colour that is not in the menu ticks nothing, not even the entry for no border.
  const auto other = border_menu_labels(std::string("#123456"));
  EXPECT_EQ(
      std::count_if(other.begin(), other.end(), [](const std::string& s) { return s.rfind("✓", 0) == 0; }),
      0);
}
