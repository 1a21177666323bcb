// The icon library window with a large image library: from the button press to its first screen, once
// with nothing decoded yet and once with the thumbnails kept from an earlier opening.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

#include "library/image_library.h"
#include "library/ui/icon_library_window.h"
#include "support/main.h"

namespace kolvera {
namespace {

// `count` photos of 640 × 480 with a gradient, so they do not compress to nothing.
const QTemporaryDir& library(int count) {
  static QTemporaryDir dir;
  static int made = 0;
  for (; made < count; ++made) {
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 640, 480);
    g.setColorAt(0, QColor::fromHsv((made * 37) % 360, 200, 220));
    g.setColorAt(1, QColor::fromHsv((made * 91) % 360, 120, 90));
    p.fillRect(img.rect(), g);
    p.end();
    img.save(dir.filePath(QStringLiteral("bild_%1.png").arg(made, 4, 10, QLatin1Char('0'))), "PNG");
  }
  return dir;
}

void open_and_show(const std::string& dir) {
  IconLibraryWindow w(nullptr, dir, {});
  w.tab_button(IconLibraryWindow::Tab::bilder)->click();
  w.show();
  QPixmap shot = w.grab();  // paints the visible cells, which decodes their pictures
  benchmark::DoNotOptimize(shot);
}

void BM_LibraryFirstScreenCold(benchmark::State& state) {
  const std::string dir = library(static_cast<int>(state.range(0))).path().toStdString();
  for (auto _ : state) {
    state.PauseTiming();
    // Touch every file so the kept thumbnails no longer match and must be made again.
    for (const std::string& f : list_library_files(dir)) {
      QFile file(QString::fromStdString(dir + "/" + f));
      file.open(QIODevice::ReadWrite);
      file.setFileTime(QDateTime::currentDateTime().addSecs(state.iterations() + 1),
                       QFileDevice::FileModificationTime);
    }
    state.ResumeTiming();
    open_and_show(dir);
  }
}
BENCHMARK(BM_LibraryFirstScreenCold)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LibraryFirstScreenWarm(benchmark::State& state) {
  const std::string dir = library(static_cast<int>(state.range(0))).path().toStdString();
  open_and_show(dir);
  for (auto _ : state) open_and_show(dir);
}
BENCHMARK(BM_LibraryFirstScreenWarm)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvera

int main(int argc, char** argv) {
  return kolvera::bench::run_benchmarks(argc, argv);
}
