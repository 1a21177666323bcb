#pragma once
// The peak resident size of the process, in MB: benchmarks report it over a run. reset_peak_rss() sets
// the peak back to the present size (Linux), so a benchmark's figure is its own and not the largest of
// the benchmarks run before it in the same process.
#include <sys/resource.h>

#include <cstdio>

namespace kolvera::bench {

inline double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The resident size now, in MB (0 where /proc is missing).
inline double current_rss_mb() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages = 0, resident = 0;
  const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return n == 2 ? static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0) : 0;
}

// False where the kernel does not offer it; peak_rss_mb() then keeps the process's peak.
inline bool reset_peak_rss() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace kolvera::bench
