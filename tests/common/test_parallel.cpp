// Work shared by a few threads: every item exactly once, and failures reach the caller.
#include <gtest/gtest.h>

#include <atomic>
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

// On four threads whatever the machine has: on one core the work would run in a single range.
TEST(Parallel, TheFirstFailureByRangeReachesTheCaller) {
  set_parallel_threads(4);
  std::atomic<std::size_t> done{0};
  std::atomic<int> ranges{0};
  try {
    parallel_ranges(100000, 10, [&](std::size_t from, std::size_t to) {
      ++ranges;
      if (from > 0) throw std::runtime_error("range from " + std::to_string(from));
      done += to - from;
    });
    ADD_FAILURE() << "no failure came through";
  } catch (const std::runtime_error& e) {
    // The range nearest the start that failed, whichever thread ended first.
    const std::size_t first_failed = done.load();
    EXPECT_EQ(std::string(e.what()), "range from " + std::to_string(first_failed));
  }
  set_parallel_threads(0);
  EXPECT_EQ(ranges.load(), 4);
}

// Both run, on one thread as on several; what either throws comes through after both ended, a's first.
TEST(Parallel, SideBySideRunsBoth) {
  for (unsigned threads : {1u, 4u}) {
    set_parallel_threads(threads);
    int a = 0, b = 0;
    side_by_side([&] { a = 1; }, [&] { b = 2; });
    EXPECT_EQ(a + b, 3) << threads << " threads";
    EXPECT_THROW(side_by_side([] {}, [] { throw std::logic_error("b"); }), std::logic_error) << threads;
    b = 0;
    try {
      side_by_side([] { throw std::runtime_error("a"); }, [&] { b = 2; });
      ADD_FAILURE() << threads << " threads: nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "a") << threads << " threads";
    }
    EXPECT_EQ(b, 2) << threads << " threads";
  }
  set_parallel_threads(0);
}

}  // namespace
}  // namespace kolvera
