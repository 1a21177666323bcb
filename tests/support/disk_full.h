#pragma once
// A disk that runs out of room: while one lives, writes past `limit` bytes of a file fail with the system's
// reason, as on a full disk. It limits the process's file size, which applies to root too.
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <string>

#include <QString>
#include <QtGlobal>

namespace kolvera::testing {

class DiskFull {
 public:
  explicit DiskFull(rlim_t limit = 16) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit tiny = old_;
    tiny.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &tiny);
  }
  ~DiskFull() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  DiskFull(const DiskFull&) = delete;
  DiskFull& operator=(const DiskFull&) = delete;

  // The reason the system gives for such a write, in the words the program shows.
  static std::string reason() { return qt_error_string(EFBIG).toStdString(); }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

}  // namespace kolvera::testing
