#pragma once
// Work over many independent items shared by a few threads: for the first build of a large project's
// derived data, where each item's result has its own place and nothing else is written.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace kolvera {

namespace detail {
inline std::atomic<unsigned> parallel_threads_set{0};
}

// How many threads work shared out here may use: the cores, at most eight, unless set.
inline std::size_t parallel_threads() {
  const unsigned set = detail::parallel_threads_set.load(std::memory_order_relaxed);
  return std::clamp(set > 0 ? set : std::thread::hardware_concurrency(), 1u, 8u);
}
// Makes work shared out here use n threads (at most eight) whatever the cores; 0 gives back the
// cores. For tests that must run the threaded path on any machine.
inline void set_parallel_threads(unsigned n) {
  detail::parallel_threads_set.store(n, std::memory_order_relaxed);
}

// Calls part(from, to) for consecutive ranges covering [0, n), side by side on up to
// parallel_threads() threads (this one included), each range at least `min_items` long. Without
// threads to be had the ranges run here. What a part throws is thrown here after all of them ended
// (the first one's, by range).
template <class Part>
void parallel_ranges(std::size_t n, std::size_t min_items, const Part& part) {
  const std::size_t count =
      std::clamp<std::size_t>(n / std::max<std::size_t>(min_items, 1), 1, parallel_threads());
  if (count == 1) {
    part(std::size_t{0}, n);
    return;
  }
  std::vector<std::exception_ptr> thrown(count);
  const auto run = [&](std::size_t k) {
    try {
      part(n * k / count, n * (k + 1) / count);
    } catch (...) {
      thrown[k] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  std::size_t here = count;  // ranges from here on run on this thread
  for (std::size_t k = 1; k < count; ++k) {
    try {
      helpers.emplace_back(run, k);
    } catch (const std::system_error&) {
      here = k;
      break;
    }
  }
  run(0);
  for (std::size_t k = here; k < count; ++k) run(k);
  for (auto& t : helpers) t.join();
  for (const auto& e : thrown)
    if (e) std::rethrow_exception(e);
}

// Runs a() and b() side by side; what either throws is thrown here after both ended (a's first).
template <class A, class B>
void side_by_side(const A& a, const B& b) {
  // Without a second thread both come in one range, and b runs even when a threw.
  parallel_ranges(2, 1, [&](std::size_t from, std::size_t to) {
    std::exception_ptr thrown;
    for (std::size_t k = from; k < to; ++k) {
      try {
        k == 0 ? a() : b();
      } catch (...) {
        if (!thrown) thrown = std::current_exception();
      }
    }
    if (thrown) std::rethrow_exception(thrown);
  });
}

}  // namespace kolvera
