#pragma once
// The reference projects for benchmarks that measure them: the three beside the repository
// (shared/bench-data) and the ten-times-larger project_50000.json, which is too large to keep there: it
// is taken from the folder the environment variable KOLVERA_BENCH_LARGE names, or made once by the
// reference generator (make_project.py) under the system temp dir.
#include <optional>
#include <string>

#include "model/document.h"

namespace kolvera::bench {

inline constexpr const char* REFERENCE_PROJECTS[] = {"project_200.json", "project_1000.json",
                                                     "project_5000.json", "project_50000.json"};

// The project ten times larger again (500,000 devices, a 559 MB file), left out of the default runs
// because making it takes minutes and loading it gigabytes: the benchmarks that measure it register it
// only when the environment variable KOLVERA_BENCH_HUGE is set, e.g.
//   KOLVERA_BENCH_HUGE=1 build/bench/bench_routing --benchmark_filter=project_500000
inline constexpr const char* HUGE_REFERENCE_PROJECT = "project_500000.json";
bool huge_projects_wanted();

// Where the reference project `name` lies: beside the repository, in the folder KOLVERA_BENCH_LARGE
// names, or, for a larger project of the reference kind ("project_N.json"), made by generated_project;
// none when it is in neither and cannot be made.
std::optional<std::string> reference_path(const char* name);

// The reference project `name`, loaded; none, with a line on stderr, when it cannot be read.
std::optional<Document> load_reference(const char* name);

// The same, loaded on first use and kept for the whole run, so a benchmark filtered out costs nothing;
// null when it cannot be read. `registered` benchmarks call it from their body.
const Document* reference_document(const char* name);

// The path of a project of `devices` devices of the reference kind, made by the reference generator
// (make_project.py) once under the system temp dir (kolvera-bench/project_N.json) and reused while it
// is complete and holds that many devices. None, with a line on stderr, when it cannot be made.
std::optional<std::string> generated_project(int devices);

}  // namespace kolvera::bench
