// The Excel export: building the three tables and writing the workbook file, on generated projects and on
// the shared reference projects. The reference project of 500,000 devices (made and cached on first use)
// runs only on request:
//   KOLVERA_BENCH_HUGE=1 build/bench/bench_excel --benchmark_filter=500000
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QTemporaryDir>

#include "common/files.h"
#include "model/document.h"
#include "reports/excel_workbook.h"
#include "support/generate.h"
#include "support/memory.h"
#include "support/reference.h"

namespace {

using kolvera::Document;

// Each size is generated once and kept until the process ends. The library may call a benchmark
// function several times while it settles the iteration count, and the std::map never moves its
// entries, so a returned reference stays valid when other sizes are added.
const Document& generated(int devices) {
  static std::map<int, Document> cache;
  auto it = cache.find(devices);
  if (it == cache.end()) it = cache.emplace(devices, kolvera::bench::generate_project(devices, 1)).first;
  return it->second;
}

// The path is built from the directory, so dir has to be declared first. Both are static: every
// run writes to the same path, and QTemporaryDir removes the folder at exit.
const std::string& out_path() {
  static QTemporaryDir dir;
  static const std::string path = dir.path().toStdString() + "/bench.xlsx";
  return path;
}

// Tables and file together: what the user waits for after the save dialog.
void workbook(benchmark::State& state, const Document& doc) {
  // Read before the loop, when the caller has already made or loaded the document.
  const double before = kolvera::bench::current_rss_mb();
  kolvera::bench::reset_peak_rss();
  for (auto _ : state) {
    const kolvera::Status st = kolvera::write_workbook(doc, out_path());
    if (!st) {
      // The loop must be left after SkipWithError; returning also leaves the counters below unset.
      state.SkipWithError(st.error.c_str());
      return;
    }
  }
  state.counters["devices"] = static_cast<double>(doc.nodes.size());
  state.counters["peak_MB"] = kolvera::bench::peak_rss_mb();  // the project included
  state.counters["project_MB"] = before;                      // the process before the export
  state.counters["file_MB"] =
      static_cast<double>(QFileInfo(QString::fromStdString(out_path())).size()) / (1024.0 * 1024.0);
}

void tables(benchmark::State& state, const Document& doc) {
  for (auto _ : state) benchmark::DoNotOptimize(kolvera::build_workbook(doc).patch_entries);
}

// Receives one value per repetition, so {12.4, 11.9, 13.0} gives 11.9. An empty list gives 0,
// because min_element would then return end(), which must not be dereferenced.
double fastest(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

void BM_Workbook(benchmark::State& s) {
  workbook(s, generated(static_cast<int>(s.range(0))));
}
void BM_Tables(benchmark::State& s) {
  tables(s, generated(static_cast<int>(s.range(0))));
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
}
BENCHMARK(BM_Workbook)->Apply(sizes);
BENCHMARK(BM_Tables)->Apply(sizes);

void register_reference_benchmarks() {
  std::vector<const char*> names(std::begin(kolvera::bench::REFERENCE_PROJECTS),
                                 std::end(kolvera::bench::REFERENCE_PROJECTS));
  // Only the variable's presence counts, so KOLVERA_BENCH_HUGE=0 also adds the project.
  if (std::getenv("KOLVERA_BENCH_HUGE")) names.push_back("project_500000.json");
  for (const char* name : names) {
    if (!kolvera::bench::reference_path(name)) continue;
    // The name pointer is captured by value, since the vector is gone by the time the benchmark
    // runs.
    benchmark::RegisterBenchmark((std::string("BM_RefWorkbook/") + name).c_str(),
                                 [name](benchmark::State& s) {
                                   const Document* doc = kolvera::bench::reference_document(name);
                                   if (!doc) return s.SkipWithError("not readable");
                                   workbook(s, *doc);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastest);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Must come before the run, which only sees benchmarks registered by then.
  register_reference_benchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
