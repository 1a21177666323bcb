/*
 * Turns a project name into a file path and, on request, into a loaded document. The lookup tries
 * the data folders first and falls back to running the generator script for names that carry a
 * device count. Two static maps remember results for the life of the process, one for loaded
 * documents and one for generated paths, and both also remember failures. A generated file is
 * checked by its tail before it is used, whether it was found or just made.
 */
#include "support/reference.h"

#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include <QFileInfo>

#include "common/files.h"

namespace kolvera::bench {

namespace fs = std::filesystem;

namespace {

// A failed read is wrapped again because its Result holds a string, not a Document.
Result<Document> load_path(const std::string& path) {
  Result<std::string> file = read_file(path);
  return file ? load_data_text(*file) : Result<Document>(Error{file.error()});
}

std::string data_file(const char* name) {
  return std::string(KOLVERA_BENCH_DATA) + "/" + name;
}

// The N of "project_N.json", or 0.
int generated_devices(std::string_view name) {
  // The digits must fill the whole gap between head and tail: "project_200.json" gives 200, while
  // "project_2x.json", "project_.json" and a number too large for int give 0.
  constexpr std::string_view head = "project_", tail = ".json";
  if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return 0;
  const std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  int n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return ec == std::errc() && end == digits.data() + digits.size() && n > 0 ? n : 0;
}

// True when `path` is the generator's complete file of `devices` devices: its closing counters, read from
// the end of the file, name that many. Loading the whole project here would raise the process's peak
// memory, which the benchmarks report.
bool holds_devices(const std::string& path, int devices) {
  // Opened at the end, so that tellg() gives the size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  // A file shorter than 4096 bytes is read whole; an empty one fails the test for the closing
  // brace.
  const std::streamoff tail = std::min<std::streamoff>(size, 4096);
  std::string end(static_cast<std::size_t>(tail), '\0');
  in.seekg(size - tail);
  if (!in.read(end.data(), tail)) return false;
  const std::size_t last = end.find_last_not_of(" \n");
  // The closing brace shows that the file was written to its end. The comma after the number keeps
  // 500 from matching 5000.
  return last != std::string::npos && end[last] == '}' &&
         end.find("\"node_id\": " + std::to_string(devices) + ",") != std::string::npos;
}

// Runs the generator into a fresh folder beside `target` and moves its file into place, so a benchmark
// started meanwhile never sees a half-written project.
bool generate(int devices, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  // The folder lies beside the target so that the rename stays on one file system. mkdtemp
  // replaces the X's in place, hence the writable string.
  std::string pattern = (target.parent_path() / "make-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return false;
  const fs::path out(pattern);
  const std::string cmd = "python3 '" + data_file("make_project.py") + "' " + std::to_string(devices) +
                          " --out '" + out.string() + "' > /dev/null";
  const bool made = std::system(cmd.c_str()) == 0;
  // Relies on the script naming its output like the target, project_N.json; otherwise the rename
  // fails and so does the call.
  const fs::path file = out / target.filename();
  if (made) fs::rename(file, target, ec);
  fs::remove_all(out);
  return made && !ec;
}

}  // namespace

bool huge_projects_wanted() {
  // Unset, empty and "0" all mean no.
  const char* huge = std::getenv("KOLVERA_BENCH_HUGE");
  return huge && *huge && std::string_view(huge) != "0";
}

std::optional<std::string> reference_path(const char* name) {
  std::string dirs[] = {KOLVERA_BENCH_DATA, ""};
  if (const char* large = std::getenv("KOLVERA_BENCH_LARGE")) dirs[1] = large;
  for (const std::string& dir : dirs) {
    // Without this an unset KOLVERA_BENCH_LARGE would make the lookup search the file system root.
    if (dir.empty()) continue;
    const std::string path = dir + "/" + name;
    if (QFileInfo::exists(QString::fromStdString(path))) return path;
  }
  // Reached only when no folder has the file; a name without a positive count skips the generator.
  if (const int devices = generated_devices(name)) return generated_project(devices);
  return std::nullopt;
}

std::optional<Document> load_reference(const char* name) {
  const std::optional<std::string> path = reference_path(name);
  if (!path) {
    std::fprintf(stderr, "skipping reference project %s: not found\n", name);
    return std::nullopt;
  }
  Result<Document> doc = load_path(*path);
  if (!doc) {
    std::fprintf(stderr, "skipping reference project %s: %s\n", name, doc.error().c_str());
    return std::nullopt;
  }
  return std::move(*doc);
}

const Document* reference_document(const char* name) {
  static std::map<std::string, std::optional<Document>> loaded;
  auto it = loaded.find(name);
  // An empty result is stored too, so a project that failed is neither tried nor reported again.
  // Map entries do not move, so pointers handed out earlier stay valid as others are added.
  if (it == loaded.end()) it = loaded.emplace(name, load_reference(name)).first;
  return it->second ? &*it->second : nullptr;
}

std::optional<std::string> generated_project(int devices) {
  static std::map<int, std::optional<std::string>> known;
  if (auto it = known.find(devices); it != known.end()) return it->second;
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  const fs::path target = temp / "kolvera-bench" / ("project_" + std::to_string(devices) + ".json");
  std::optional<std::string> path = target.string();
  // This ec is from the temp folder lookup; without that folder the target path must not be used.
  if (ec) {
    std::fprintf(stderr, "cannot make the project of %d devices: no temp folder (%s)\n", devices,
                 ec.message().c_str());
    path.reset();
  } else if (!holds_devices(*path, devices) &&
             !(generate(devices, target) && holds_devices(*path, devices))) {
    std::fprintf(stderr, "cannot make the project of %d devices at %s\n", devices, path->c_str());
    path.reset();
  }
  // Remembers failures as well, so the slow generator runs at most once per device count in a
  // process.
  known[devices] = path;
  return path;
}

}  // namespace kolvera::bench
