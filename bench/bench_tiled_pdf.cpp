// The tiled PDF document on A4 at print scale 1.0 with the legend page: generated projects, the shared
// reference projects and hostile shapes. Reports pages, file size, peak resident size and the time per page
// and per MB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QTemporaryDir>

#include "common/files.h"
#include "geometry/geometry.h"
#include "model/document.h"
#include "pdf/tiled_document.h"
#include "support/generate.h"
#include "support/main.h"
#include "support/memory.h"
#include "support/reference.h"

namespace {

using kolvera::Document;

// A temporary file, or the file named by KOLVERA_BENCH_OUT, kept for checking with other readers.
const std::string& out_path() {
  static QTemporaryDir dir;
  static const std::string path = qEnvironmentVariableIsSet("KOLVERA_BENCH_OUT")
                                      ? qEnvironmentVariable("KOLVERA_BENCH_OUT").toStdString()
                                      : dir.path().toStdString() + "/tiled.pdf";
  return path;
}

void tiled(benchmark::State& state, const Document& doc, const char* format = "A4", double scale = 1.0) {
  kolvera::Geometry geo(doc);
  (void)geo.cards();
  for (std::size_t i = 0; i < doc.connections.size(); ++i)
    (void)geo.route_at(i);  // as the last redraw left them
  kolvera::pdf::PdfExportOptions opt;
  opt.fmt = format;
  opt.scale = scale;
  opt.legend = true;
  int pages = 0;
  kolvera::bench::reset_peak_rss();
  state.counters["before_MB"] = kolvera::bench::current_rss_mb();
  for (auto _ : state) {
    auto r = kolvera::pdf::write_tiled_pdf(doc, geo, opt, std::nullopt, out_path());
    if (!r) {
      state.SkipWithError(r.error().c_str());
      return;
    }
    pages = r->pages;
  }
  const double mb = static_cast<double>(QFileInfo(QString::fromStdString(out_path())).size()) / 1e6;
  state.counters["pages"] = pages;
  state.counters["devices"] = static_cast<double>(doc.nodes.size());
  state.counters["MB"] = mb;
  state.counters["peak_MB"] = kolvera::bench::peak_rss_mb();  // the project and its routes included
  // Time per written page and per megabyte of the file, in seconds.
  const auto per = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
  state.counters["s_per_page"] = benchmark::Counter(pages, per);
  state.counters["s_per_MB"] = benchmark::Counter(mb, per);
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
BENCHMARK(BM_TiledPdf)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// Hostile shapes: a far waypoint (one column of thousands of tiles, A3 at 0.5), many random waypoints
// and one device with a very long patch list (both at 1.5), and the random waypoints at 4.0, a file of
// more than a gigabyte whose peak memory must stay far below its size (kind 3).
Document hostile(int kind) {
  Document d;
  if (kind == 0) {
    d.add_node(kolvera::Num(0), kolvera::Num(0), "A");
    d.add_node(kolvera::Num(300), kolvera::Num(0), "B");
    d.add_connection(1, 2).waypoints = {{kolvera::Num(100), kolvera::Num(10000000)}};
  } else if (kind == 1 || kind == 3) {
    std::uint64_t seed = 42;
    auto next = [&seed] {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      return static_cast<double>((seed >> 33) % 6000);
    };
    d.add_node(kolvera::Num(0), kolvera::Num(0), "A");
    d.add_node(kolvera::Num(6000), kolvera::Num(6000), "B");
    for (int c = 0; c < 100; ++c) {
      kolvera::Connection& conn = d.add_connection(1, 2);
      for (int k = 0; k < 10000; ++k) conn.waypoints.push_back({kolvera::Num(next()), kolvera::Num(next())});
    }
  } else {
    kolvera::Node& n = d.add_node(kolvera::Num(0), kolvera::Num(0), "Patchfeld");
    for (int k = 0; k < 100000; ++k)
      n.patch_entries.push_back({"PF", std::to_string(k), "ankommend", "Dose", {}});
  }
  d.touch();
  return d;
}

void BM_HostileTiledPdf(benchmark::State& s) {
  static std::map<int, Document> cache;
  const int kind = static_cast<int>(s.range(0));
  auto it = cache.find(kind);
  if (it == cache.end()) it = cache.emplace(kind, hostile(kind)).first;
  tiled(s, it->second, kind == 0 ? "A3" : "A4", kind == 0 ? 0.5 : kind == 3 ? 4.0 : 1.5);
}
BENCHMARK(BM_HostileTiledPdf)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->ArgName("kind")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void register_reference_benchmarks() {
  for (const char* name : kolvera::bench::REFERENCE_PROJECTS) {
    if (!kolvera::bench::reference_path(name)) continue;
    benchmark::RegisterBenchmark((std::string("BM_RefTiledPdf/") + name).c_str(),
                                 [name](benchmark::State& s) {
                                   const Document* doc = kolvera::bench::reference_document(name);
                                   if (!doc) return s.SkipWithError("not readable");
                                   tiled(s, *doc);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastest);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return kolvera::bench::run_benchmarks(argc, argv, register_reference_benchmarks);
}
