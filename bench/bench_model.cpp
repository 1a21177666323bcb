// The project document's three conversions: file text -> Document (open, undo), Document -> indented
// text (save, autosave) and Document -> compact text (every undo snapshot). Generated projects of 200,
// 1,000 and 5,000 devices and the shared reference projects, when present (project_500000.json too with
// KOLVERA_BENCH_HUGE=1, see support/reference.h); BM_RefSave adds the atomic write of the indented text.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/files.h"
#include "model/document.h"
#include "support/generate.h"
#include "support/memory.h"
#include "support/reference.h"

namespace {

using kolvera::Document;
using Style = kolvera::JsonWriter::Style;

const Document& generated(int devices) {
  static std::map<int, Document> cache;
  auto it = cache.find(devices);
  if (it == cache.end()) it = cache.emplace(devices, kolvera::bench::generate_project(devices, 1)).first;
  return it->second;
}

const std::string& generated_text(int devices, Style style) {
  static std::map<std::pair<int, Style>, std::string> cache;
  auto key = std::make_pair(devices, style);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, kolvera::project_data(generated(devices), style)).first;
  return it->second;
}

// Text -> Document only: freeing the loaded document is left out of the time (in the program it is the
// document replaced by the next load that is freed).
void load(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto doc = kolvera::load_data_text(text);
    if (!doc) {
      state.SkipWithError(doc.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(doc->nodes.size());
    state.PauseTiming();
    { auto gone = std::move(doc); }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void write(benchmark::State& state, const Document& doc, Style style) {
  std::size_t size = 0;
  for (auto _ : state) {
    std::string text = kolvera::project_data(doc, style);
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
  state.counters["MB"] = static_cast<double>(size) / 1e6;
}

// What Save does: the indented text, written a piece at a time to a temporary file beside the target
// and renamed over it.
void save(benchmark::State& state, const Document& doc) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kolvera-bench-save";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / ("save-" + std::to_string(::getpid()) + ".kvx")).string();
  for (auto _ : state) {
    if (const kolvera::Status st = kolvera::write_project_file(path, doc); !st) {
      state.SkipWithError(st.error.c_str());
      break;
    }
  }
  std::error_code ec;
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path, ec));
  std::filesystem::remove(path, ec);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
  state.counters["MB"] = static_cast<double>(size) / 1e6;
}

void BM_LoadIndented(benchmark::State& state) {
  load(state, generated_text(static_cast<int>(state.range(0)), Style::Indented));
}
void BM_LoadCompact(benchmark::State& state) {
  load(state, generated_text(static_cast<int>(state.range(0)), Style::Compact));
}
void BM_WriteIndented(benchmark::State& state) {
  write(state, generated(static_cast<int>(state.range(0))), Style::Indented);
}
void BM_WriteCompact(benchmark::State& state) {
  write(state, generated(static_cast<int>(state.range(0))), Style::Compact);
}

// With --benchmark_repetitions, the fastest repetition is the figure least disturbed by other work.
double fastest(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
}

BENCHMARK(BM_LoadIndented)->Apply(sizes);
BENCHMARK(BM_LoadCompact)->Apply(sizes);
BENCHMARK(BM_WriteIndented)->Apply(sizes);
BENCHMARK(BM_WriteCompact)->Apply(sizes);

// The reference projects are timed with other tools too; each is loaded from its own text and then
// written in both forms. Text and document are read on first use, so a filtered run reads only its own.
// peak_MB is the resident size at its highest during the run, the text (and for writes the document)
// included.
void register_reference_benchmarks() {
  std::vector<const char*> names(std::begin(kolvera::bench::REFERENCE_PROJECTS),
                                 std::end(kolvera::bench::REFERENCE_PROJECTS));
  if (kolvera::bench::huge_projects_wanted()) names.push_back(kolvera::bench::HUGE_REFERENCE_PROJECT);
  for (const char* name : names) {
    const std::optional<std::string> path = kolvera::bench::reference_path(name);
    if (!path) {
      std::fprintf(stderr, "skipping reference project %s: not found\n", name);
      continue;
    }
    const std::string n(name);
    benchmark::RegisterBenchmark(("BM_RefLoad/" + n).c_str(),
                                 [p = *path](benchmark::State& s) {
                                   static std::map<std::string, std::string> texts;
                                   auto it = texts.find(p);
                                   if (it == texts.end()) {
                                     auto file = kolvera::read_file(p);
                                     if (!file) {
                                       s.SkipWithError(file.error().c_str());
                                       return;
                                     }
                                     it = texts.emplace(p, std::move(*file)).first;
                                   }
                                   kolvera::bench::reset_peak_rss();
                                   load(s, it->second);
                                   s.counters["peak_MB"] = kolvera::bench::peak_rss_mb();
                                 })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastest);
    // The first open of a session: reading the file and loading it with the icons, on a thread of its
    // own so that no parser buffer is warm yet.
    benchmark::RegisterBenchmark(("BM_RefOpenFirst/" + n).c_str(),
                                 [p = *path](benchmark::State& s) {
                                   kolvera::bench::reset_peak_rss();
                                   for (auto _ : s) {
                                     std::string error;
                                     std::thread([&] {
                                       auto file = kolvera::read_file(p);
                                       std::vector<kolvera::DeviceIcon> icons;
                                       auto doc =
                                           file ? kolvera::load_data_text(*file, &icons)
                                                : kolvera::Result<Document>(kolvera::Error{file.error()});
                                       if (!doc) error = doc.error();
                                       benchmark::DoNotOptimize(icons.size());
                                     }).join();
                                     if (!error.empty()) return s.SkipWithError(error.c_str());
                                   }
                                   s.counters["peak_MB"] = kolvera::bench::peak_rss_mb();
                                 })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastest);
    for (Style style : {Style::Indented, Style::Compact}) {
      const std::string what = style == Style::Indented ? "BM_RefWriteIndented/" : "BM_RefWriteCompact/";
      benchmark::RegisterBenchmark((what + n).c_str(),
                                   [name, style](benchmark::State& s) {
                                     const Document* doc = kolvera::bench::reference_document(name);
                                     if (!doc) {
                                       s.SkipWithError("not readable");
                                       return;
                                     }
                                     kolvera::bench::reset_peak_rss();
                                     write(s, *doc, style);
                                     s.counters["peak_MB"] = kolvera::bench::peak_rss_mb();
                                   })
          ->Unit(benchmark::kMillisecond)
          ->ComputeStatistics("min", fastest);
    }
    benchmark::RegisterBenchmark(("BM_RefSave/" + n).c_str(),
                                 [name](benchmark::State& s) {
                                   const Document* doc = kolvera::bench::reference_document(name);
                                   if (!doc) {
                                     s.SkipWithError("not readable");
                                     return;
                                   }
                                   kolvera::bench::reset_peak_rss();
                                   save(s, *doc);
                                   s.counters["peak_MB"] = kolvera::bench::peak_rss_mb();
                                 })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastest);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_reference_benchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
