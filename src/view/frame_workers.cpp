/*
 * Keeps one process-wide thread count that is clamped to 1 … 16 when read, so an unknown core
 * count of 0 still gives one thread.
 */
#include "view/frame_workers.h"

#include <algorithm>
#include <atomic>

namespace kolvera {

namespace {
std::atomic<int> threads_set{0};
}

int frame_threads() {
  const int set = threads_set.load(std::memory_order_relaxed);
  return std::clamp(set > 0 ? set : static_cast<int>(std::thread::hardware_concurrency()), 1, 16);
}

void set_frame_threads(int n) {
  threads_set.store(std::max(0, n), std::memory_order_relaxed);
}

}  // namespace kolvera
