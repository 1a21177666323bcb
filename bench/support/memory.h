#pragma once
// The peak resident size of the process so far, in MB: benchmarks report its growth over a run.
#include <sys/resource.h>

namespace kolvera::bench {

inline double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

}  // namespace kolvera::bench
