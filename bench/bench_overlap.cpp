// Memory and time of one redraw when many devices lie on the same spot, against the same devices laid
// out in a grid: 10,000 cards stacked on one place must cost about what the same number of visible,
// separate cards cost. Reports the growth of the peak resident size over the run (MB).
#include <benchmark/benchmark.h>

#include <QImage>

#include "geometry/geometry.h"
#include "model/document.h"
#include "support/main.h"
#include "support/memory.h"
#include "view/frame.h"
#include "view/replay.h"

namespace kolvera {
namespace {

using bench::peak_rss_mb;

void redraw(benchmark::State& state, bool stacked) {
  const int n = static_cast<int>(state.range(0));
  Document doc;
  for (int i = 0; i < n; ++i) {
    const double x = stacked ? 400 : (i % 100) * 4.0, y = stacked ? 300 : (i / 100) * 4.0;
    Node& node = doc.add_node(Num(x), Num(y));
    node.ip = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    if (i > 0) doc.add_connection(i, i + 1);
  }
  Geometry geo(doc);
  EditorState st;
  ViewCaches caches;
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  const double before = peak_rss_mb();
  for (auto _ : state) {
    Frame f = build_frame(doc, geo, st, caches, CanvasSize{1600, 900});
    replay(f.canvas, image, QRectF(0, 0, 1600, 900));
    benchmark::DoNotOptimize(image.bits());
  }
  state.counters["peak_growth_MB"] = peak_rss_mb() - before;
}

void BM_RedrawStacked(benchmark::State& s) {
  redraw(s, true);
}
void BM_RedrawDense(benchmark::State& s) {
  redraw(s, false);
}
BENCHMARK(BM_RedrawStacked)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RedrawDense)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace kolvera

int main(int argc, char** argv) {
  return kolvera::bench::run_benchmarks(argc, argv);
}
