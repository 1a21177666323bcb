// What a user meets on the reference project of 5,000 devices, rather than warm frames: a cold zoom
// sequence from the fitted view (ten wheel steps, in and then out, at sizes not laid out before), the
// first fitted frame after a load, a search keystroke, and the peak resident memory of a run that opens
// the project and draws it at fit and at zoom 1. Every frame is built and painted with its overview map
// into a 1600 × 900 canvas, as the window does.
//
// The memory figure is the process's peak (VmHWM): run that benchmark on its own,
// `bench_view_cold --benchmark_filter=PeakMemory`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <QImage>
#include <QPainter>

#include "common/files.h"
#include "geometry/geometry.h"
#include "model/document.h"
#include "support/main.h"
#include "support/memory.h"
#include "support/reference.h"
#include "view/frame.h"
#include "view/minimap_widget.h"
#include "view/replay.h"

namespace kolvera {
namespace {

constexpr int W = 1600, H = 900;

const std::string& reference_text() {
  static const std::string text = [] {
    const auto path = bench::reference_path("project_5000.json");
    auto t = path ? read_file(*path) : Result<std::string>(Error{"not found"});
    return t ? *t : std::string();
  }();
  return text;
}

struct Window {
  Document doc;
  std::unique_ptr<Geometry> geo;
  EditorState st;
  std::unique_ptr<ViewCaches> caches = std::make_unique<ViewCaches>();
  QImage image{W, H, QImage::Format_ARGB32_Premultiplied};
  QImage minimap{MM_W, MM_H, QImage::Format_ARGB32_Premultiplied};
  MinimapPainter minimap_painter;
  std::unique_ptr<Frame> shown;

  bool load() {
    auto d = load_data_text(reference_text());
    if (!d) return false;
    doc = std::move(*d);
    geo = std::make_unique<Geometry>(doc);
    caches = std::make_unique<ViewCaches>();
    return true;
  }
  void redraw() {
    auto f = std::make_unique<Frame>(build_frame(doc, *geo, st, *caches, {W, H}));
    replay(f->canvas, image, QRectF(0, 0, W, H));
    QPainter p(&minimap);
    minimap_painter.paint(p, f->minimap);
    shown = std::move(f);
  }
  // The view that fits every card into the canvas with a 60-pixel margin, as the fit command does.
  void fit() {
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (const auto& c : geo->cards().boxes)
      x1 = std::min(x1, c.x), y1 = std::min(y1, c.y), x2 = std::max(x2, c.x + c.w),
      y2 = std::max(y2, c.y + c.h);
    const double z = std::clamp(
        std::min((W - 120) / std::max(x2 - x1, 1.0), (H - 120) / std::max(y2 - y1, 1.0)), 0.15, 3.0);
    st.view = ViewState{z, W / 2.0 - (x1 + x2) / 2 * z, H / 2.0 - (y1 + y2) / 2 * z};
  }
  void zoom_at(double cx, double cy, double f) {
    const double wx = (cx - st.view.pan_x) / st.view.zoom, wy = (cy - st.view.pan_y) / st.view.zoom;
    st.view.zoom = std::clamp(st.view.zoom * f, 0.15, 3.0);
    st.view.pan_x = cx - wx * st.view.zoom;
    st.view.pan_y = cy - wy * st.view.zoom;
  }
};

// Loads the reference project into `w`; without it the benchmark is skipped.
bool load_or_skip(Window& w, benchmark::State& state) {
  if (w.load()) return true;
  state.SkipWithError("reference project not found");
  return false;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Ten wheel steps about a point off the centre, five in and five out, each from the event to the
// painted frame; the texts' sizes of every step are new to the caches. Reports the slowest and the
// mean step.
void BM_ColdZoomSteps(benchmark::State& state) {
  Window w;
  if (!load_or_skip(w, state)) return;
  double worst = 0, sum = 0;
  int steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.caches = std::make_unique<ViewCaches>();
    w.fit();
    w.redraw();  // the fitted view is on screen
    state.ResumeTiming();
    for (int i = 0; i < 10; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      w.zoom_at(W * 0.6, H * 0.4, i < 5 ? 1.1 : 0.9);
      w.redraw();
      const double ms = ms_since(t0);
      worst = std::max(worst, ms), sum += ms, ++steps;
    }
  }
  state.counters["worst_step_ms"] = worst;
  state.counters["mean_step_ms"] = sum / std::max(steps, 1);
}
BENCHMARK(BM_ColdZoomSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first frame after Open: the document just loaded, every cache empty, the view fitted.
void BM_FirstFittedFrame(benchmark::State& state) {
  Window w;
  if (reference_text().empty()) {
    state.SkipWithError("reference project not found");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    w.load();
    w.fit();
    state.ResumeTiming();
    w.redraw();
  }
}
BENCHMARK(BM_FirstFittedFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// A letter typed into the search at the fitted view: the frame with the non-matching devices dimmed.
void BM_SearchKeystroke(benchmark::State& state) {
  Window w;
  if (!load_or_skip(w, state)) return;
  w.fit();
  w.redraw();
  const char* letters[] = {"s", "", "r", ""};
  int k = 0;
  for (auto _ : state) {
    w.st.filter_text = letters[k++ % 4];
    w.redraw();
  }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// Open, draw at fit, draw at zoom 1 about the centre, and pan a little at each: the peak resident set.
void BM_PeakMemory(benchmark::State& state) {
  const double before = bench::peak_rss_mb();
  for (auto _ : state) {
    Window w;
    if (!load_or_skip(w, state)) return;
    w.fit();
    w.redraw();
    w.zoom_at(W / 2.0, H / 2.0, 1.0 / w.st.view.zoom);
    w.redraw();
    w.st.view.pan_x += 300;
    w.redraw();
  }
  state.counters["peak_MB"] = bench::peak_rss_mb();
  state.counters["peak_before_MB"] = before;
}
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kolvera

int main(int argc, char** argv) {
  return kolvera::bench::run_benchmarks(argc, argv);
}
