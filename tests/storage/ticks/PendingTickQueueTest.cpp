/*
 * Tests the queue that takes ticks from many threads and gives them to one reader. Push adds a
 * tick, and TryPop returns false at once when nothing is ready, so a reader has to poll. Order is
 * checked first on one thread, then per producer with four at once.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "storage/PendingTickQueue.h"

namespace vc::storage {
namespace {

using core::Tick;

TEST(PendingTickQueueTest, KeepsOrderAcrossBlocks) {
  PendingTickQueue queue;
  Tick out;
  EXPECT_FALSE(queue.TryPop(out));
  for (int round = 0; round < 3; ++round) {
    // The bid carries the index too, so the comparison would notice fields mixed between ticks.
    for (int i = 0; i < 5000; ++i) queue.Push(Tick{static_cast<double>(i), 1, 1, i, std::nullopt});
    for (int i = 0; i < 5000; ++i) {
      ASSERT_TRUE(queue.TryPop(out));
      ASSERT_EQ(out, (Tick{static_cast<double>(i), 1, 1, i, std::nullopt}));
    }
    EXPECT_FALSE(queue.TryPop(out));
  }
}

// Several producers and one consumer at once: nothing lost or duplicated, and each producer's
// ticks come out in the order it pushed them.
TEST(PendingTickQueueTest, ManyProducersOneConsumer) {
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 40000;
  PendingTickQueue queue;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    // The index is captured by value because the loop changes it while the threads run.
    producers.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i) {
        // The price names the producer and the timestamp its running number, which lets the reader
        // check each sequence on its own.
        queue.Push(Tick{static_cast<double>(i), static_cast<double>(p), 1});
      }
    });
  }
  std::vector<int> next(kProducers, 0);
  int received = 0;
  Tick tick;
  while (received < kProducers * kPerProducer) {
    // False only means that nothing is ready yet, so the count of ticks received decides when to
    // stop.
    if (!queue.TryPop(tick)) {
      std::this_thread::yield();
      continue;
    }
    const int p = static_cast<int>(tick.Price);
    ASSERT_EQ(tick.Timestamp, next[p]);
    ++next[p];
    ++received;
  }
  for (std::thread& producer : producers) producer.join();
  EXPECT_FALSE(queue.TryPop(tick));
  EXPECT_EQ(next, std::vector<int>(kProducers, kPerProducer));
}

}  // namespace
}  // namespace vc::storage
