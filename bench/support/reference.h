#pragma once
// The reference projects for benchmarks that measure them: the three beside the repository
// (shared/bench-data) and the ten-times-larger project_50000.json, which is too large to keep there and
// is made on demand:
//     python3 shared/bench-data/make_project.py 50000 --out DIR
// and found in DIR when the environment variable KOLVERA_BENCH_LARGE names it.
#include <optional>
#include <string>

#include "model/document.h"

namespace kolvera::bench {

inline constexpr const char* REFERENCE_PROJECTS[] = {"project_200.json", "project_1000.json", "project_5000.json",
                                                     "project_50000.json"};

// Where the reference project `name` lies; none when it is in neither folder.
std::optional<std::string> reference_path(const char* name);

// The reference project `name`, loaded; none, with a line on stderr, when it cannot be read.
std::optional<Document> load_reference(const char* name);

// The same, loaded on first use and kept for the whole run, so a benchmark filtered out costs nothing;
// null when it cannot be read. `registered` benchmarks call it from their body.
const Document* reference_document(const char* name);

}  // namespace kolvera::bench
