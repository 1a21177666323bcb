#include "view/frame_workers.h"

#include <algorithm>
#include <atomic>

namespace kolvera {

namespace {
std::atomic<int> thread_limit{0};
}

int frame_threads() {
  const int cores = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 16);
  const int limit = thread_limit.load(std::memory_order_relaxed);
  return limit > 0 ? std::min(cores, limit) : cores;
}

void limit_frame_threads(int n) {
  thread_limit.store(std::max(0, n), std::memory_order_relaxed);
}

}  // namespace kolvera
