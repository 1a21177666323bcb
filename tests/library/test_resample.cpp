// The Lanczos-3 resampler that scales icons and pictures.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "library/resample.h"

namespace kolvera {
namespace {

QImage gray_row(std::initializer_list<int> values) {
  QImage img(static_cast<int>(values.size()), 1, QImage::Format_ARGB32_Premultiplied);
  int x = 0;
  for (int v : values) img.setPixel(x++, 0, qRgb(v, v, v));
  return img;
}

TEST(Lanczos, KernelValues) {
  EXPECT_DOUBLE_EQ(lanczos3(0), 1.0);
  for (double x : {1.0, 2.0, -1.0, 3.0, 3.5, -7.0}) EXPECT_NEAR(lanczos3(x), 0.0, 1e-12) << x;
  EXPECT_NEAR(lanczos3(0.5), 0.6079271, 1e-6);
  EXPECT_NEAR(lanczos3(-1.5), -0.1350949, 1e-6);
  EXPECT_NEAR(lanczos3(2.5), 0.0243170, 1e-6);
}

// A black-to-white edge enlarged four times: the values of the filter, with the small over- and
// undershoot beside the edge that sets it apart from bilinear scaling (which stays flat there).
TEST(Lanczos, EnlargedEdgeHasTheFilterValues) {
  const QImage out = lanczos_scaled(gray_row({0, 0, 0, 255, 255, 255}), 24, 1);
  ASSERT_EQ(out.size(), QSize(24, 1));
  struct Probe {
    int x, value;
  } probes[] = {{0, 0},    {3, 4},    {4, 8},    {5, 5},    {10, 23}, {11, 89},
                {12, 166}, {13, 232}, {18, 250}, {19, 247}, {23, 255}};
  for (const auto& p : probes) {
    const QRgb px = out.pixel(p.x, 0);
    EXPECT_EQ(qRed(px), p.value) << "x = " << p.x;
    EXPECT_EQ(qGreen(px), p.value) << "x = " << p.x;
    EXPECT_EQ(qAlpha(px), 255) << "x = " << p.x;
  }
  // The same along the other axis.
  const QImage tall =
      lanczos_scaled(gray_row({0, 0, 0, 255, 255, 255}).transformed(QTransform().rotate(90)), 1, 24);
  ASSERT_EQ(tall.size(), QSize(1, 24));
  for (const auto& p : probes) EXPECT_EQ(qRed(tall.pixel(0, p.x)), p.value) << "y = " << p.x;
}

TEST(Lanczos, ShrinkingAveragesAndFlatAreasStayFlat) {
  // Alternating columns halved: each target pixel averages its neighbourhood (within the filter's small
  // ripple) instead of picking a black or a white one.
  const QImage out = lanczos_scaled(gray_row({0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255}), 6, 1);
  for (int x = 1; x < 5; ++x) EXPECT_NEAR(qRed(out.pixel(x, 0)), 128, 10) << x;

  QImage flat(7, 5, QImage::Format_ARGB32_Premultiplied);
  flat.fill(QColor(10, 120, 200));
  for (QSize size : {QSize(7, 5), QSize(50, 3), QSize(1, 1), QSize(3, 40)}) {
    const QImage s = lanczos_scaled(flat, size.width(), size.height());
    ASSERT_EQ(s.size(), size);
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) ASSERT_EQ(s.pixel(x, y), qRgb(10, 120, 200)) << x << "," << y;
  }
}

TEST(Lanczos, TransparencyStaysPremultiplied) {
  QImage img(4, 4, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  img.setPixel(1, 1, qRgba(255, 0, 0, 255));
  img.setPixel(2, 2, qRgba(0, 0, 255, 128));
  const QImage s = lanczos_scaled(img, 13, 11);
  ASSERT_EQ(s.format(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < s.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(s.constScanLine(y));
    for (int x = 0; x < s.width(); ++x) {
      const int a = qAlpha(row[x]);
      ASSERT_LE(qRed(row[x]), a);
      ASSERT_LE(qGreen(row[x]), a);
      ASSERT_LE(qBlue(row[x]), a);
    }
  }
  EXPECT_TRUE(lanczos_scaled(QImage(), 5, 5).isNull());
}

}  // namespace
}  // namespace kolvera
