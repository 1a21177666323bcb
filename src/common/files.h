#pragma once
// File access for everything the program reads and writes. Paths are UTF-8.
#include <string>
#include <string_view>

#include "common/result.h"

namespace kolvera {

// The whole file as bytes; the error names the path and the reason (missing, a folder, no permission).
Result<std::string> read_file(const std::string& path);
// Writes to a temporary file beside the target and renames it over the old one: a failed write leaves
// the old file as it was. The error names the path and the reason.
Status write_file_atomic(const std::string& path, std::string_view bytes);

}  // namespace kolvera
