#include "common/files.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QtGlobal>

#include "common/parallel.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace kolvera {

std::string write_failure(const std::string& path, const std::string& why) {
  return "Fehler beim Schreiben von " + path + " (" + why + ")";
}

namespace {

constexpr qint64 kCopyBlock = qint64{1} << 20;

QString qpath(const std::string& p) {
  return QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size()));
}

// Opens `f` unbuffered, so a write that fails shows in the call that made it.
Status open_target(QSaveFile& f, const std::string& path) {
  if (QFileInfo(qpath(path)).isDir()) return Status::failure("Der Pfad ist ein Ordner, keine Datei: " + path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return Status::failure("Datei kann nicht geschrieben werden: " + path + " (" +
                           f.errorString().toStdString() + ")");
  return Status::success();
}

// Writes all of `n` bytes; a file that fails is given up after its reason was read (giving up overwrites it).
bool put_all(QSaveFile& f, const char* data, qint64 n, std::string& why) {
  if (write_all(f, std::string_view(data, static_cast<std::size_t>(n)), why)) return true;
  f.cancelWriting();
  return false;
}

// Flushes the bytes to the disk and renames the file over the target.
Status finish(QSaveFile& f, const std::string& path) {
#ifdef Q_OS_UNIX
  // Space a file system promised but cannot deliver shows here, not in the writes.
  if (::fsync(f.handle()) != 0 && errno != EINVAL && errno != ENOTSUP) {
    const std::string why = qt_error_string(errno).toStdString();
    f.cancelWriting();
    return Status::failure(write_failure(path, why));
  }
#endif
  if (!f.commit()) return Status::failure(write_failure(path, f.errorString().toStdString()));
  return Status::success();
}

}  // namespace

bool write_all(QFileDevice& f, std::string_view bytes, std::string& why) {
  const char* data = bytes.data();
  auto n = static_cast<qint64>(bytes.size());
  // A full disk first takes part of a block without an error; the write of the rest then fails with the
  // system's reason.
  while (n > 0) {
    const qint64 done = f.write(data, n);
    if (done <= 0) {
      why = f.errorString().toStdString();
      return false;
    }
    data += done;
    n -= done;
  }
  return true;
}

namespace {

// Below this size one read is as quick as several.
constexpr std::size_t kParallelReadBytes = std::size_t{4} << 20;
constexpr unsigned kMaxReadThreads = 4;

#ifdef Q_OS_UNIX
// Reads bytes [0, n) of the open file `fd` into `out` with up to four threads, each its own part;
// false when the file did not give exactly n bytes (it changed meanwhile, or a read failed).
bool read_parts(int fd, char* out, std::size_t n) {
  std::atomic<bool> whole{true};
  parallel_ranges(n, (n + kMaxReadThreads - 1) / kMaxReadThreads, [&](std::size_t at, std::size_t end) {
    while (at < end && whole) {
      const ssize_t got = ::pread(fd, out + at, end - at, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        whole = false;
        return;
      }
      at += static_cast<std::size_t>(got);
    }
  });
  char more = 0;
  return whole && ::pread(fd, &more, 1, static_cast<off_t>(n)) == 0;
}
#endif

}  // namespace

Result<FileBytes> read_file_bytes(const std::string& path) {
  const QString qp = qpath(path);
  QFileInfo info(qp);
  if (!info.exists()) return Error{"Datei nicht gefunden: " + path};
  if (info.isDir()) return Error{"Der Pfad ist ein Ordner, keine Datei: " + path};
  QFile f(qp);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    return Error{"Datei kann nicht gelesen werden: " + path + " (" + f.errorString().toStdString() + ")"};
  }
  FileBytes out;
#ifdef Q_OS_UNIX
  const qint64 size = f.size();
  if (!f.isSequential() && f.handle() >= 0 && size >= static_cast<qint64>(kParallelReadBytes) &&
      static_cast<std::uint64_t>(size) < std::numeric_limits<std::size_t>::max() / 2) {
    const auto n = static_cast<std::size_t>(size);
    out.data_.reset(new char[n]);
    if (read_parts(f.handle(), out.data_.get(), n)) {
      out.size_ = n;
      return out;
    }
    out.data_.reset();
    if (!f.seek(0))
      return Error{"Fehler beim Lesen von " + path + " (" + f.errorString().toStdString() + ")"};
  }
#endif
  // Small files, and any file that is not plain or changed while it was read: read through to its end.
  QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    return Error{"Fehler beim Lesen von " + path + " (" + f.errorString().toStdString() + ")"};
  }
  out.size_ = static_cast<std::size_t>(bytes.size());
  out.data_.reset(new char[std::max<std::size_t>(out.size_, 1)]);
  if (out.size_ > 0) std::memcpy(out.data_.get(), bytes.constData(), out.size_);
  return out;
}

Result<std::string> read_file(const std::string& path) {
  Result<FileBytes> bytes = read_file_bytes(path);
  if (!bytes) return Error{bytes.error()};
  return std::string(bytes->text());
}

Status write_file_atomic(const std::string& path, std::string_view bytes) {
  QSaveFile f(qpath(path));
  if (Status st = open_target(f, path); !st) return st;
  std::string why;
  if (!put_all(f, bytes.data(), static_cast<qint64>(bytes.size()), why))
    return Status::failure(write_failure(path, why));
  return finish(f, path);
}

Status write_file_atomic(const std::string& path, const std::function<void(const PutBytes&)>& produce) {
  QSaveFile f(qpath(path));
  if (Status st = open_target(f, path); !st) return st;
  std::string why;
  bool failed = false;
  produce([&](std::string_view bytes) {
    failed = failed || !put_all(f, bytes.data(), static_cast<qint64>(bytes.size()), why);
    return !failed;
  });
  if (failed) return Status::failure(write_failure(path, why));
  return finish(f, path);
}

Status copy_file_atomic(const std::string& src, const std::string& dest) {
  QFile in(qpath(src));
  if (!in.open(QIODevice::ReadOnly))
    return Status::failure("Datei kann nicht gelesen werden: " + src + " (" + in.errorString().toStdString() +
                           ")");
  QSaveFile out(qpath(dest));
  if (Status st = open_target(out, dest); !st) return st;
  QByteArray block(static_cast<qsizetype>(kCopyBlock), Qt::Uninitialized);
  std::string why;
  for (;;) {
    const qint64 n = in.read(block.data(), kCopyBlock);
    if (n < 0) {
      out.cancelWriting();
      return Status::failure("Fehler beim Lesen von " + src + " (" + in.errorString().toStdString() + ")");
    }
    if (n == 0) break;
    if (!put_all(out, block.constData(), n, why)) return Status::failure(write_failure(dest, why));
  }
  return finish(out, dest);
}

int unnamed_file(const std::string& dir, const char* prefix) {
  if (dir.empty()) {
    errno = ENOENT;
    return -1;
  }
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = dir + "/" + prefix + "XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

}  // namespace kolvera
