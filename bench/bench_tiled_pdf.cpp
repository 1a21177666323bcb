// The tiled PDF document on A4 at print scale 1.0 with the legend page: generated projects and the shared
// reference projects. Reports pages and time per run; the per-page figure is time / pages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "common/files.h"
#include "geometry/geometry.h"
#include "model/document.h"
#include "pdf/tiled_document.h"
#include "support/generate.h"
#include "support/reference.h"

namespace {

using kolvera::Document;

const std::string& out_path() {
  static QTemporaryDir dir;
  static const std::string path = dir.path().toStdString() + "/tiled.pdf";
  return path;
}

void tiled(benchmark::State& state, const Document& doc) {
  kolvera::Geometry geo(doc);
  (void)geo.cards();
  for (std::size_t i = 0; i < doc.connections.size(); ++i) (void)geo.route_at(i);  // as the last redraw left them
  kolvera::pdf::PdfExportOptions opt;
  opt.fmt = "A4";
  opt.scale = 1.0;
  opt.legend = true;
  int pages = 0;
  for (auto _ : state) {
    auto r = kolvera::pdf::write_tiled_pdf(doc, geo, opt, std::nullopt, out_path());
    if (!r) {
      state.SkipWithError(r.error().c_str());
      return;
    }
    pages = r->pages;
  }
  state.counters["pages"] = pages;
  state.counters["devices"] = static_cast<double>(doc.nodes.size());
}

double fastest(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

void BM_TiledPdf(benchmark::State& s) {
  static std::map<int, Document> cache;
  const int n = static_cast<int>(s.range(0));
  auto it = cache.find(n);
  if (it == cache.end()) it = cache.emplace(n, kolvera::bench::generate_project(n, 1)).first;
  tiled(s, it->second);
}
BENCHMARK(BM_TiledPdf)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void register_reference_benchmarks() {
  for (const char* name : kolvera::bench::REFERENCE_PROJECTS) {
    std::optional<Document> doc = kolvera::bench::load_reference(name);
    if (!doc) continue;
    auto* loaded = new Document(std::move(*doc));  // kept for the whole run
    benchmark::RegisterBenchmark((std::string("BM_RefTiledPdf/") + name).c_str(),
                                 [loaded](benchmark::State& s) { tiled(s, *loaded); })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastest);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // picture decoding and font metrics
  benchmark::Initialize(&argc, argv);
  register_reference_benchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
