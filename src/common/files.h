#pragma once
// File access for everything the program reads and writes. Paths are UTF-8.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"

class QFileDevice;

namespace kolvera {

// A whole file's bytes, held as read: a large project is not copied again or cleared first.
class FileBytes {
 public:
  std::string_view text() const { return {data_.get(), size_}; }

 private:
  friend Result<FileBytes> read_file_bytes(const std::string& path);
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

// The whole file as bytes; the error names the path and the reason (missing, a folder, no permission).
// A large file is read by a few threads side by side.
Result<FileBytes> read_file_bytes(const std::string& path);
Result<std::string> read_file(const std::string& path);
// Writes to a temporary file beside the target and renames it over the old one: a failed write leaves
// the old file as it was and no temporary file. The error names the path and the system's reason
// ("No space left on device").
Status write_file_atomic(const std::string& path, std::string_view bytes);
// The same for bytes made a piece at a time, so that a large file is never held whole: `produce` hands
// each piece to the function it is given, which says false once a write failed (producing may stop
// then; nothing more is written).
using PutBytes = std::function<bool(std::string_view)>;
Status write_file_atomic(const std::string& path, const std::function<void(const PutBytes&)>& produce);
// Copies `src` to `dest` the same way, a block at a time: `dest` is replaced only when every byte was
// written and flushed to the disk. The error names the file that failed and the system's reason.
Status copy_file_atomic(const std::string& src, const std::string& dest);
// Writes all of `bytes` to an open file, going on after a partial write so that a full disk reports the
// system's reason; false with that reason in `why` when not every byte was taken.
bool write_all(QFileDevice& f, std::string_view bytes, std::string& why);
// The message of a failed write: the file the user chose and the system's reason.
std::string write_failure(const std::string& path, const std::string& why);
// A file without a name in the folder `dir` (an unnamed one, or one unlinked at once whose name begins
// with `prefix`), open for reading and writing, so nothing is left behind whatever happens to the
// process; -1 with errno set when none can be made there.
int unnamed_file(const std::string& dir, const char* prefix);

}  // namespace kolvera
