// Cable routing and the cable hit test on generated projects of 200, 1,000 and 5,000 devices (two
// cables per device) and on the shared reference projects, when present.
//
//   BM_RouteCold     a change of the model: card boxes, port cache, obstacle index and every route
//   BM_RouteOnly     the router alone: every route, with card boxes, anchors and obstacle index built
//   BM_RouteCached   every route of an unchanged model (a repaint without a change)
//   BM_CardBoxes, BM_PortCache, BM_ObstacleIndex   the parts of a cold start
//   BM_ConnAtMiss    a click that finds no cable: every segment of every route is measured
// Each runs on project_50000.json too, and on project_500000.json with KOLVERA_BENCH_HUGE=1
// (support/reference.h), e.g. KOLVERA_BENCH_HUGE=1 build/bench/bench_routing --benchmark_filter=500000
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "geometry/geometry.h"
#include "geometry/hit_tests.h"
#include "geometry/router.h"
#include "model/document.h"
#include "support/generate.h"
#include "support/reference.h"

namespace {

using kolvera::Connection;
using kolvera::Document;
using kolvera::Geometry;

Document& generated(int devices) {
  static std::map<int, Document> cache;
  auto it = cache.find(devices);
  if (it == cache.end()) it = cache.emplace(devices, kolvera::bench::generate_project(devices, 1)).first;
  return it->second;
}

std::size_t route_all(const Geometry& geo) {
  std::size_t points = 0;
  const std::size_t n = geo.document().connections.size();
  for (std::size_t i = 0; i < n; ++i)
    if (const auto* r = geo.route_at(i)) points += r->size();
  return points;
}

// Cables routed and the time per cable.
void counters(benchmark::State& state, const Document& doc) {
  state.counters["cables"] = static_cast<double>(doc.connections.size());
  state.counters["per_cable"] =
      benchmark::Counter(static_cast<double>(doc.connections.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void route_cold(benchmark::State& state, Document& doc) {
  Geometry geo(doc);
  for (auto _ : state) {
    doc.touch();
    benchmark::DoNotOptimize(route_all(geo));
  }
  counters(state, doc);
}

void route_only(benchmark::State& state, Document& doc) {
  const Geometry geo(doc);
  const kolvera::Obstacles obstacles(geo.cards());
  const auto& nodes = doc.nodes;
  struct Request {
    kolvera::RouteEnd src, dst;
    const Connection* conn;
  };
  std::vector<Request> requests;
  for (const auto& c : doc.connections) {
    const std::size_t s = kolvera::record_index(nodes, c.src_id), d = kolvera::record_index(nodes, c.dst_id);
    if (s == kolvera::NO_INDEX || d == kolvera::NO_INDEX) continue;
    const auto an = geo.end_anchors(nodes.at_index(s), nodes.at_index(d), &c);
    requests.push_back({{geo.cards().boxes[s], s, {an.start.x.value(), an.start.y.value()}},
                        {geo.cards().boxes[d], d, {an.end.x.value(), an.end.y.value()}},
                        &c});
  }
  for (auto _ : state) {
    std::size_t points = 0;
    for (const auto& r : requests)
      points += kolvera::ortho_points(r.src, r.dst, r.conn->waypoints, obstacles).size();
    benchmark::DoNotOptimize(points);
  }
  counters(state, doc);
}

void route_cached(benchmark::State& state, Document& doc) {
  const Geometry geo(doc);
  route_all(geo);
  for (auto _ : state) benchmark::DoNotOptimize(route_all(geo));
  counters(state, doc);
}

void card_boxes(benchmark::State& state, Document& doc) {
  for (auto _ : state) benchmark::DoNotOptimize(kolvera::CardBoxes::build(doc).boxes.data());
}

void port_cache(benchmark::State& state, Document& doc) {
  const auto cards = kolvera::CardBoxes::build(doc);
  for (auto _ : state) benchmark::DoNotOptimize(kolvera::PortCache::build(doc, cards).size());
}

void obstacle_index(benchmark::State& state, Document& doc) {
  const auto cards = kolvera::CardBoxes::build(doc);
  for (auto _ : state) {
    kolvera::Obstacles o(cards);
    benchmark::DoNotOptimize(&o);
  }
}

void conn_at_miss(benchmark::State& state, Document& doc) {
  const Geometry geo(doc);
  const kolvera::ViewState view;
  // Left of and above every card: no cable comes near, so every segment is measured.
  double x = 0, y = 0;
  for (const auto& b : geo.cards().boxes) x = std::min(x, b.x), y = std::min(y, b.y);
  x -= 500;
  y -= 500;
  if (kolvera::conn_at(geo, view, x, y)) {
    state.SkipWithError("the probe point hits a cable");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(kolvera::conn_at(geo, view, x, y));
}

using Fn = void (*)(benchmark::State&, Document&);
const std::pair<const char*, Fn> kBenchmarks[] = {
    {"BM_RouteCold", route_cold},    {"BM_RouteOnly", route_only}, {"BM_RouteCached", route_cached},
    {"BM_CardBoxes", card_boxes},    {"BM_PortCache", port_cache}, {"BM_ObstacleIndex", obstacle_index},
    {"BM_ConnAtMiss", conn_at_miss},
};

// With --benchmark_repetitions, the fastest repetition is the figure least disturbed by other work.
double fastest(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

void add(const std::string& name, Fn fn, Document* doc) {
  benchmark::RegisterBenchmark(name.c_str(), [fn, doc](benchmark::State& s) { fn(s, *doc); })
      ->Unit(benchmark::kMicrosecond)
      ->ComputeStatistics("min", fastest);
}

void register_benchmarks() {
  for (const auto& [name, fn] : kBenchmarks)
    for (int devices : {200, 1000, 5000})
      add(std::string(name) + "/" + std::to_string(devices), fn, &generated(devices));

  for (const char* file : {"project_200.json", "project_1000.json", "project_5000.json"}) {
    const std::string path = std::string(KOLVERA_BENCH_DATA) + "/" + file;
    auto text = kolvera::read_file(path);
    if (!text) {
      std::fprintf(stderr, "skipping reference project %s: %s\n", file, text.error().c_str());
      continue;
    }
    auto doc = kolvera::load_data_text(*text);
    if (!doc) {
      std::fprintf(stderr, "skipping reference project %s: %s\n", file, doc.error().c_str());
      continue;
    }
    auto* loaded = new Document(std::move(*doc));  // kept for the whole run
    for (const auto& [name, fn] : kBenchmarks) add(std::string(name) + "/" + file, fn, loaded);
  }

  // The large projects are loaded on first use, so a run filtered to the small ones does not load them.
  std::vector<const char*> large = {"project_50000.json"};
  if (kolvera::bench::huge_projects_wanted()) large.push_back(kolvera::bench::HUGE_REFERENCE_PROJECT);
  for (const char* file : large) {
    if (!kolvera::bench::reference_path(file)) continue;
    for (const auto& [name, fn] : kBenchmarks)
      benchmark::RegisterBenchmark((std::string(name) + "/" + file).c_str(),
                                   [file, fn](benchmark::State& s) {
                                     static std::map<std::string, std::optional<Document>> loaded;
                                     auto it = loaded.find(file);
                                     if (it == loaded.end())
                                       it = loaded.emplace(file, kolvera::bench::load_reference(file)).first;
                                     if (!it->second) return s.SkipWithError("not readable");
                                     fn(s, *it->second);
                                   })
          ->Unit(benchmark::kMillisecond)
          ->ComputeStatistics("min", fastest);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_benchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
