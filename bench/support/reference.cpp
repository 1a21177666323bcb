#include "support/reference.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <QFileInfo>

#include "common/files.h"

namespace kolvera::bench {

std::optional<std::string> reference_path(const char* name) {
  std::string dirs[] = {KOLVERA_BENCH_DATA, ""};
  if (const char* large = std::getenv("KOLVERA_BENCH_LARGE")) dirs[1] = large;
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    const std::string path = dir + "/" + name;
    if (QFileInfo::exists(QString::fromStdString(path))) return path;
  }
  return std::nullopt;
}

std::optional<Document> load_reference(const char* name) {
  const std::optional<std::string> path = reference_path(name);
  if (!path) {
    std::fprintf(stderr, "skipping reference project %s: not found\n", name);
    return std::nullopt;
  }
  Result<std::string> file = read_file(*path);
  Result<Document> doc = file ? load_data_text(*file) : Result<Document>(Error{file.error()});
  if (!doc) {
    std::fprintf(stderr, "skipping reference project %s: %s\n", name, doc.error().c_str());
    return std::nullopt;
  }
  return std::move(*doc);
}

const Document* reference_document(const char* name) {
  static std::map<std::string, std::optional<Document>> loaded;
  auto it = loaded.find(name);
  if (it == loaded.end()) it = loaded.emplace(name, load_reference(name)).first;
  return it->second ? &*it->second : nullptr;
}

}  // namespace kolvera::bench
