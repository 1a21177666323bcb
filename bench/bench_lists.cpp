// The statistics and the cable plan on generated projects of 200, 1,000 and 5,000 devices (two cables per
// device) and the shared reference projects: the figures computed, the plan window filled from the model,
// and one keystroke of filter or one heading click on the filled plan.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>

#include "common/files.h"
#include "reports/statistics.h"
#include "reports/ui/cable_plan_window.h"
#include "support/generate.h"
#include "support/main.h"

namespace {

using kolvera::Document;

// Documents stay in the static map until exit, so the windows and benchmarks that refer to them
// never outlive them.
const Document& generated(int devices) {
  static std::map<int, Document> cache;
  auto it = cache.find(devices);
  if (it == cache.end()) it = cache.emplace(devices, kolvera::bench::generate_project(devices, 1)).first;
  return it->second;
}

double fastest(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

void statistics(benchmark::State& state, const Document& doc) {
  for (auto _ : state) {
    auto s = kolvera::compute_statistics(doc);
    // Using one figure of the result keeps the compiler from dropping the computation.
    benchmark::DoNotOptimize(s.patch_total);
  }
  state.counters["cables"] = static_cast<double>(doc.connections.size());
}

// The window gets the document through a callback that holds a reference, so doc must outlive the
// returned window. Events are processed here so that the work of showing it does not fall into the
// caller's first timed pass.
std::unique_ptr<kolvera::CablePlanWindow> plan(const Document& doc) {
  auto w = std::make_unique<kolvera::CablePlanWindow>(
      nullptr, [&doc]() -> const Document& { return doc; }, [](std::int64_t) { return false; });
  w->show();
  QApplication::processEvents();
  return w;
}

// Rows, filter, count, summary and the table's own layout of the new rows.
void plan_fill(benchmark::State& state, const Document& doc) {
  auto w = plan(doc);
  for (auto _ : state) {
    w->refresh();
    // Work that refresh() leaves to the event loop is done here and so counts towards the same
    // pass.
    QApplication::processEvents();
  }
}

// A keystroke that narrows the rows, and the one that widens them again.
void plan_filter(benchmark::State& state, const Document& doc) {
  auto w = plan(doc);
  bool narrow = true;
  for (auto _ : state) {
    // QLineEdit reports a change only when the text differs, so the two texts must alternate. The
    // reported time is the mean of narrowing and widening.
    w->filter()->setText(narrow ? "lwl" : "");
    QApplication::processEvents();
    narrow = !narrow;
  }
}

void plan_sort(benchmark::State& state, const Document& doc) {
  auto w = plan(doc);
  int col = 0;
  for (auto _ : state) {
    w->sort_by(col);
    QApplication::processEvents();
    // Steps through the columns and returns to 0 after the last, so the time is a mean over the
    // columns reached; a run with fewer passes than KP_COLUMNS covers only the first ones.
    col = (col + 1) % kolvera::KP_COLUMNS;
  }
}

// Turns a function that takes a document into the one-argument form the library calls. The
// function is a template parameter, so each one gives a separate benchmark function.
template <void (*F)(benchmark::State&, const Document&)>
void on_generated(benchmark::State& state) {
  F(state, generated(static_cast<int>(state.range(0))));
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
}

// Name() replaces the template expression that would otherwise be shown in the report and matched
// by the filter.
BENCHMARK(on_generated<statistics>)->Name("BM_Statistics")->Apply(sizes);
BENCHMARK(on_generated<plan_fill>)->Name("BM_CablePlanFill")->Apply(sizes);
BENCHMARK(on_generated<plan_filter>)->Name("BM_CablePlanFilter")->Apply(sizes);
BENCHMARK(on_generated<plan_sort>)->Name("BM_CablePlanSort")->Apply(sizes);

void register_reference_benchmarks() {
  // Static because the benchmarks run after this function has returned and keep plain pointers to
  // the documents. The unique_ptr keeps each document at its address when the vector grows.
  static std::vector<std::unique_ptr<Document>> docs;
  for (const char* n : {"project_200.json", "project_1000.json", "project_5000.json"}) {
    auto text = kolvera::read_file(std::string(KOLVERA_BENCH_DATA) + "/" + n);
    // A project that cannot be read or parsed is left out, and the others are still registered.
    if (!text) continue;
    auto doc = kolvera::load_data_text(*text);
    if (!doc) continue;
    docs.push_back(std::make_unique<Document>(std::move(*doc)));
    const Document* d = docs.back().get();
    const std::string name(n);
    // The outer lambda may capture by reference, as it is used only within this pass. The inner
    // one runs later and therefore copies d and f.
    auto add = [&](const char* what, void (*f)(benchmark::State&, const Document&)) {
      benchmark::RegisterBenchmark((std::string(what) + "/" + name).c_str(),
                                   [d, f](benchmark::State& s) { f(s, *d); })
          ->Unit(benchmark::kMillisecond)
          ->ComputeStatistics("min", fastest);
    };
    add("BM_RefStatistics", statistics);
    add("BM_RefCablePlanFill", plan_fill);
    add("BM_RefCablePlanFilter", plan_filter);
    add("BM_RefCablePlanSort", plan_sort);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return kolvera::bench::run_benchmarks(argc, argv, register_reference_benchmarks);
}
