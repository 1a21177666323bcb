#include "support/reference.h"

#include <cstdio>
#include <string>

#include "common/files.h"

namespace kolvera::bench {

std::optional<Document> load_reference(const char* name) {
  const std::string path = std::string(KOLVERA_BENCH_DATA) + "/" + name;
  Result<std::string> file = read_file(path);
  Result<Document> doc = file ? load_data_text(*file) : Result<Document>(Error{file.error()});
  if (!doc) {
    std::fprintf(stderr, "skipping reference project %s: %s\n", name, doc.error().c_str());
    return std::nullopt;
  }
  return std::move(*doc);
}

}  // namespace kolvera::bench
