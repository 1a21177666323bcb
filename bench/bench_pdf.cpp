// The single-page PDF document: page 1 alone (frame, diagram, legend) and the whole document with the
// device and cable lists, assembled into PDF bytes in memory. Generated projects of 200, 1,000 and 5,000
// devices and the reference projects (support/reference.h). The geometry is warm, as after a canvas
// redraw; the cold variant includes computing every route.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/files.h"
#include "geometry/geometry.h"
#include "model/document.h"
#include "pdf/single_page.h"
#include "support/generate.h"
#include "support/main.h"
#include "support/memory.h"
#include "support/reference.h"

namespace kolvera {
namespace {

struct Scene {
  explicit Scene(Document d) : doc(std::move(d)), geo(doc) {
    for (std::size_t i = 0; i < doc.connections.size(); ++i) (void)geo.route_at(i);
  }
  Document doc;
  Geometry geo;
};

Scene* generated(int devices) {
  static std::map<int, std::unique_ptr<Scene>> scenes;
  auto& s = scenes[devices];
  if (!s) s = std::make_unique<Scene>(bench::generate_project(devices, 42));
  return s.get();
}

Scene* from_file(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Scene>> scenes;
  auto& s = scenes[name];
  if (!s) {
    const std::optional<std::string> path = bench::reference_path(name.c_str());
    if (!path) return nullptr;
    auto text = read_file(*path);
    if (!text) return nullptr;
    auto doc = load_data_text(*text);
    if (!doc) return nullptr;
    s = std::make_unique<Scene>(std::move(*doc));
  }
  return s.get();
}

// Page1Drawn: page 1 drawn but not assembled into bytes, to tell drawing from libharu's assembly.
enum class Part { Page1, Whole, WholeCold, Page1Drawn };

void run(benchmark::State& state, Scene* s, Part part) {
  if (!s) {
    state.SkipWithError("reference project not found");
    return;
  }
  pdf::SinglePageOptions opt;
  opt.pageformat = "A3";
  int pages = 0;
  std::size_t bytes = 0;
  bench::reset_peak_rss();
  for (auto _ : state) {
    pdf::Canvas c;
    if (part == Part::WholeCold) {
      Geometry cold(s->doc);
      pdf::draw_single_page(c, s->doc, cold, opt);
    } else if (part == Part::Whole) {
      pdf::draw_single_page(c, s->doc, s->geo, opt);
    } else {
      pdf::draw_diagram_page(c, s->doc, s->geo, opt);
    }
    pages = c.page_count();
    if (part != Part::Page1Drawn) {
      auto out = c.bytes();
      bytes = out ? out->size() : 0;
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["pages"] = pages;
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_MB"] = bench::peak_rss_mb();  // the loaded project included
}

void BM_Generated(benchmark::State& state) {
  run(state, generated(static_cast<int>(state.range(0))), static_cast<Part>(state.range(1)));
}
BENCHMARK(BM_Generated)
    ->ArgsProduct({{200, 1000, 5000}, {0, 1, 2}})
    ->ArgNames({"devices", "part"})
    ->Unit(benchmark::kMillisecond);

void BM_File(benchmark::State& state, const char* name, Part part) {
  run(state, from_file(name), part);
}
BENCHMARK_CAPTURE(BM_File, project_1000_page1, "project_1000.json", Part::Page1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, project_1000_whole, "project_1000.json", Part::Whole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, project_5000_page1, "project_5000.json", Part::Page1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, project_5000_page1_drawn, "project_5000.json", Part::Page1Drawn)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, project_5000_whole, "project_5000.json", Part::Whole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, project_5000_whole_cold, "project_5000.json", Part::WholeCold)
    ->Unit(benchmark::kMillisecond);
// Made on demand, see support/reference.h.
BENCHMARK_CAPTURE(BM_File, project_50000_whole, "project_50000.json", Part::Whole)
    ->Unit(benchmark::kMillisecond);

// The project ten times larger again, only with KOLVERA_BENCH_HUGE=1 (support/reference.h).
void register_huge() {
  if (!bench::huge_projects_wanted()) return;
  benchmark::RegisterBenchmark("BM_File/project_500000_whole", [](benchmark::State& state) {
    run(state, from_file(bench::HUGE_REFERENCE_PROJECT), Part::Whole);
  })->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace kolvera

int main(int argc, char** argv) {
  return kolvera::bench::run_benchmarks(argc, argv, kolvera::register_huge);
}
