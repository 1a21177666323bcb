// Hostile project files: loading and saving must stay about linear in the file's size, a refused file
// must be refused quickly and without building a second document, and a huge name must not be laid out
// whole. Reports the growth of the peak resident size over each run (MB).
#include <benchmark/benchmark.h>

#include <string>

#include "model/document.h"
#include "support/main.h"
#include "support/memory.h"
#include "view/text_layout.h"

namespace kolvera {
namespace {

using bench::peak_rss_mb;

std::string members(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? ", \"m" : "\"m") + std::to_string(i) + "\": " + std::to_string(i);
  return s;
}

void load_and_save(benchmark::State& state, const std::string& text) {
  const double before = peak_rss_mb();
  for (auto _ : state) {
    Result<Document> d = load_data_text(text);
    if (!d)
      state.SkipWithError(d.error().c_str());
    else
      benchmark::DoNotOptimize(project_data(*d, JsonWriter::Style::Indented));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["peak_growth_MB"] = peak_rss_mb() - before;
}

void BM_ManyMembersInOnePatchRow(benchmark::State& state) {
  load_and_save(state, R"({"nodes": [{"id": 1, "x": 0, "y": 0, "name": "N", "patch_entries": [{)" +
                           members(static_cast<int>(state.range(0))) + "}]}]}");
}
void BM_ManyMembersInOneHistoryEntry(benchmark::State& state) {
  load_and_save(state, R"({"changelog": [{)" + members(static_cast<int>(state.range(0))) + "}]}");
}
BENCHMARK(BM_ManyMembersInOnePatchRow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyMembersInOneHistoryEntry)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond);

void BM_RefuseNestedBrackets(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)) << 20, '[');
  const double before = peak_rss_mb();
  for (auto _ : state) {
    Result<Document> d = load_data_text(text);
    if (d) state.SkipWithError("loaded");
  }
  state.counters["peak_growth_MB"] = peak_rss_mb() - before;
}
BENCHMARK(BM_RefuseNestedBrackets)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

// Refused texts that the cut load reads in runs: an array of numbers where devices belong, and a history
// nested beyond the limit. Neither may cost much more than the text.
void refuse(benchmark::State& state, const std::string& text) {
  bench::reset_peak_rss();
  const double before = peak_rss_mb();
  for (auto _ : state) {
    std::vector<DeviceIcon> icons;
    Result<Document> d = load_data_text(text, &icons);
    if (d) state.SkipWithError("loaded");
  }
  state.counters["text_MB"] = static_cast<double>(text.size()) / (1 << 20);
  state.counters["peak_growth_MB"] = peak_rss_mb() - before;
}
void BM_RefuseDevicesThatAreNumbers(benchmark::State& state) {
  std::string text = R"({"nodes":[)";
  while (text.size() < static_cast<std::size_t>(state.range(0)) << 20) text += "0,";
  refuse(state, text + "0]}");
}
void BM_RefuseNestedHistory(benchmark::State& state) {
  const std::size_t half = static_cast<std::size_t>(state.range(0)) << 19;
  refuse(state, R"({"changelog":[)" + std::string(half, '[') + std::string(half, ']') + "]}");
}
BENCHMARK(BM_RefuseDevicesThatAreNumbers)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefuseNestedHistory)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LayOutAHugeName(benchmark::State& state) {
  const std::string name(static_cast<std::size_t>(state.range(0)) << 20, 'W');
  const double before = peak_rss_mb();
  for (auto _ : state) {
    TextLayouter layouter;
    benchmark::DoNotOptimize(layouter.layout(name, FontSpec{11, true, false}, 0));
  }
  state.counters["peak_growth_MB"] = peak_rss_mb() - before;
}
BENCHMARK(BM_LayOutAHugeName)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kolvera

int main(int argc, char** argv) {
  return kolvera::bench::run_benchmarks(argc, argv);
}
