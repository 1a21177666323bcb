#pragma once
// The reference projects beside the repository (shared/bench-data), for benchmarks that measure them.
#include <optional>
#include <string>

#include "model/document.h"

namespace kolvera::bench {

inline constexpr const char* REFERENCE_PROJECTS[] = {"project_200.json", "project_1000.json", "project_5000.json"};

// The path of the reference project `name`.
std::string reference_path(const char* name);

// The reference project `name`, loaded; none, with a line on stderr, when it cannot be read.
std::optional<Document> load_reference(const char* name);

// The path of a project of `devices` devices of the reference kind, made by the reference generator
// (make_project.py) once under the system temp dir (kolvera-bench/project_N.json) and reused while it
// is complete and holds that many devices. None, with a line on stderr, when it cannot be made.
std::optional<std::string> generated_project(int devices);

}  // namespace kolvera::bench
