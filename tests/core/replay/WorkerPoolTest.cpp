/*
 * Checks how a worker pool shares out numbered tasks, how many it runs at once, and how errors and
 * stop requests end a run. ForEach returns or throws only once the run is over, so the tests read
 * their counters right after it. Tests on several workers count with atomics, while those on one
 * worker record the order in a plain vector.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/replay/WorkerPool.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

TEST(WorkerPoolTest, RunsEveryTaskOnceWithAtMostItsWorkersAtATime) {
  EXPECT_GE(WorkerPool::DefaultWorkerCount(), 1);
  // A pool asked for no workers still gets one, or its tasks would never run.
  EXPECT_EQ(WorkerPool(0).Workers(), 1);
  constexpr size_t kTasks = 200;
  std::vector<std::atomic<int>> runs(kTasks);
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  WorkerPool(3).ForEach(kTasks, [&](size_t i) {
    const int now = running.fetch_add(1) + 1;
    int seen = most.load();
    // Raises the recorded maximum without a lock. A failed exchange reloads seen, so the loop ends
    // once this value is stored or another task has stored one at least as high.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    runs[i].fetch_add(1);
    // Gives other workers a chance to overlap while this task still counts as running.
    std::this_thread::yield();
    running.fetch_sub(1);
  });
  for (size_t i = 0; i < kTasks; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
  EXPECT_LE(most.load(), 3);
  // With no tasks the body must not be called at all.
  WorkerPool(3).ForEach(0, [](size_t) { FAIL(); });
}

TEST(WorkerPoolTest, ItsWorkersRunAtTheSameTime) {
  // Each task waits until all three have started, which only workers running together reach.
  std::atomic<int> started{0};
  std::atomic<bool> all_met{true};
  WorkerPool(3).ForEach(3, [&](size_t) {
    started.fetch_add(1);
    // The time limit turns a pool that runs tasks one after another into a failed test instead of
    // an endless wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (started.load() < 3) {
      if (std::chrono::steady_clock::now() > deadline) {
        all_met = false;
        return;
      }
      std::this_thread::yield();
    }
  });
  EXPECT_TRUE(all_met.load());
}

TEST(WorkerPoolTest, TheFirstErrorStopsNewTasksAndReachesTheCaller) {
  std::vector<int> ran;
  try {
    WorkerPool(1).ForEach(5, [&](size_t i) {
      ran.push_back(static_cast<int>(i));
      if (i == 1) throw std::runtime_error("día ilegible");
    });
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "día ilegible");
  }
  // A single worker takes the tasks in index order, so the error in task 1 keeps 2, 3 and 4 from
  // starting.
  EXPECT_EQ(ran, (std::vector<int>{0, 1}));

  // With several workers the error must still keep its type; how many other tasks ran is left
  // open.
  EXPECT_THROW(WorkerPool(4).ForEach(100,
                                     [](size_t i) {
                                       if (i == 0) throw std::logic_error("x");
                                     }),
               std::logic_error);
}

TEST(WorkerPoolTest, AStopRequestEndsInCancellationUnlessEverythingRan) {
  std::stop_source source;
  std::vector<int> ran;
  EXPECT_THROW(WorkerPool(1).ForEach(
                   5,
                   [&](size_t i) {
                     ran.push_back(static_cast<int>(i));
                     source.request_stop();
                   },
                   source.get_token()),
               OperationCanceledError);
  EXPECT_EQ(ran, std::vector<int>{0});
  // A stop requested beforehand counts even when there is nothing to run.
  EXPECT_THROW(WorkerPool(2).ForEach(
                   0, [](size_t) {}, source.get_token()),
               OperationCanceledError);

  std::stop_source late;
  EXPECT_NO_THROW(WorkerPool(1).ForEach(
      2,
      [&](size_t i) {
        // The request arrives during the last task, so no work is left undone and the run counts
        // as complete.
        if (i == 1) late.request_stop();
      },
      late.get_token()));
}

}  // namespace
}  // namespace vc::core
