#pragma once
// The reference projects beside the repository (shared/bench-data), for benchmarks that measure them.
#include <optional>

#include "model/document.h"

namespace kolvera::bench {

inline constexpr const char* REFERENCE_PROJECTS[] = {"project_200.json", "project_1000.json", "project_5000.json"};

// The reference project `name`, loaded; none, with a line on stderr, when it cannot be read.
std::optional<Document> load_reference(const char* name);

}  // namespace kolvera::bench
