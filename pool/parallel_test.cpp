#include "pool/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ParallelTest, RunEachDoesEveryPieceOnceOnANumberedThread) {
  struct Case {
    size_t count;
    unsigned threads;
    bool tick;
  };
  const Case cases[] = {
      {0, 4, false}, {1, 4, false}, {1000, 1, false}, {1000, 7, false}, {50, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " pieces on " + std::to_string(c.threads));
    std::vector<std::atomic<int>> runs(c.count);
    std::vector<std::atomic<int>> per_thread(c.threads);
    EachWork work;
    work.work = [&](size_t i, unsigned thread) {
      ASSERT_LT(thread, c.threads);
      ++runs[i];
      ++per_thread[thread];
    };
    if (c.tick) {
      work.tick = [] {};
      work.tick_period = std::chrono::milliseconds(1);
    }
    RunEach(c.count, c.threads, work);
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(runs[i], 1) << "piece " << i;
    int total = 0;
    for (auto& n : per_thread) total += n;
    EXPECT_EQ(total, static_cast<int>(c.count));
  }
}

TEST(ParallelTest, RunOrderedCommitsInOrderWithinItsWindow) {
  std::vector<size_t> committed;
  std::atomic<int> working{0};
  std::atomic<int> most{0};
  OrderedWork work;
  work.work = [&](size_t) {
    int now = ++working;
    for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    --working;
    return true;
  };
  work.commit = [&](size_t i) { committed.push_back(i); };
  RunOrdered(500, 6, 3, work);
  std::vector<size_t> expected(500);
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
  EXPECT_EQ(committed, expected);
  EXPECT_LE(most, 3);
}

TEST(ParallelTest, AnExceptionStopsTheRunAndReachesTheCaller) {
  std::atomic<size_t> after{0};
  std::atomic<bool> thrown{false};
  EachWork work;
  work.work = [&](size_t i, unsigned) {
    if (i == 10) {
      thrown = true;
      throw std::runtime_error("piece 10");
    }
    // Later pieces wait for the throw, so that a busy machine cannot let the
    // other threads finish the whole run before piece 10 is reached, and then
    // take a moment each, so that a thrower descheduled between its throw and
    // the stop does not let them race through the rest.
    if (i > 10) {
      while (!thrown) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (i > 200) ++after;
  };
  EXPECT_THROW(RunEach(100000, 4, work), std::runtime_error);
  EXPECT_LT(after, 10000u);
}

}  // namespace
