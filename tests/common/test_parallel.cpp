// Work shared by a few threads: every item exactly once, and failures reach the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/parallel.h"

namespace kolvera {
namespace {

TEST(Parallel, RangesCoverEveryItemOnce) {
  struct Case {
    std::size_t n, min_items;
  } cases[] = {{0, 1}, {1, 1}, {7, 1}, {100, 1000}, {100000, 4096}, {99999, 7}, {5, 0}};
  for (const Case& c : cases) {
    std::vector<std::atomic<int>> seen(c.n);
    parallel_ranges(c.n, c.min_items, [&](std::size_t from, std::size_t to) {
      ASSERT_LE(from, to);
      ASSERT_LE(to, c.n);
      for (std::size_t i = from; i < to; ++i) ++seen[i];
    });
    for (std::size_t i = 0; i < c.n; ++i) ASSERT_EQ(seen[i], 1) << c.n << " item " << i;
  }
}

// Threads are forced, so that the failures come from other threads on a runner of one core too.
TEST(Parallel, TheFirstFailureByRangeReachesTheCaller) {
  struct Forced {
    Forced() { force_parallel_threads(4); }
    ~Forced() { force_parallel_threads(0); }
  } forced;
  std::atomic<std::size_t> done{0};
  std::mutex lock;
  std::set<std::thread::id> threads;
  bool failed = false;
  try {
    parallel_ranges(100000, 10, [&](std::size_t from, std::size_t to) {
      {
        std::lock_guard<std::mutex> hold(lock);
        threads.insert(std::this_thread::get_id());
      }
      if (from > 0) throw std::runtime_error("range from " + std::to_string(from));
      done += to - from;
    });
  } catch (const std::runtime_error& e) {
    failed = true;
    // The range nearest the start that failed, whichever thread ended first.
    const std::size_t first_failed = done.load();
    EXPECT_EQ(std::string(e.what()), "range from " + std::to_string(first_failed));
  }
  EXPECT_TRUE(failed) << "no failure came through";
  EXPECT_EQ(threads.size(), 4u) << "the ranges did not run on threads of their own";
  int a = 0, b = 0;
  side_by_side([&] { a = 1; }, [&] { b = 2; });
  EXPECT_EQ(a + b, 3);
  EXPECT_THROW(side_by_side([] {}, [] { throw std::logic_error("b"); }), std::logic_error);
  EXPECT_THROW(side_by_side([] { throw std::logic_error("a"); }, [] {}), std::logic_error);
}

}  // namespace
}  // namespace kolvera
