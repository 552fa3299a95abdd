/*
 * Tests a queue with many writers and one reader, using real threads and no control over their
 * timing. The reader loop calls TryRead and, when that finds nothing, WaitToRead, which reports an
 * item, a timeout or completion. Order is promised per writer, not between writers. The later
 * tests push enough items through to make the queue reuse its blocks, and count shared_ptr
 * references to see that items are released.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/util/MpscQueue.h"

namespace vc::core {
namespace {

using namespace std::chrono_literals;

TEST(MpscQueueTest, KeepsEachWritersOrderAcrossManyWriters) {
  constexpr int kWriters = 4;
  constexpr int kPerWriter = 20000;
  MpscQueue<std::pair<int, int>> queue;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&queue, w] {
      // The item names its writer and its position, which lets the reader check each writer's
      // order separately.
      for (int i = 0; i < kPerWriter; ++i) ASSERT_TRUE(queue.TryWrite({w, i}));
    });
  }
  // The next position expected from each writer; a lost, repeated or reordered item breaks the
  // match.
  std::vector<int> next(kWriters, 0);
  int read = 0;
  std::pair<int, int> item;
  while (read < kWriters * kPerWriter) {
    if (!queue.TryRead(item)) {
      // The wait is bounded, so a lost wake-up fails the test instead of hanging it. After
      // ItemReady the loop goes back to TryRead, because waiting does not take the item.
      ASSERT_EQ(queue.WaitToRead(5s), QueueWait::ItemReady);
      continue;
    }
    ASSERT_EQ(item.second, next[static_cast<size_t>(item.first)]) << "writer " << item.first;
    next[static_cast<size_t>(item.first)] += 1;
    ++read;
  }
  for (auto& writer : writers) writer.join();
  EXPECT_FALSE(queue.TryRead(item));
}

TEST(MpscQueueTest, WaitTimesOutOnAnEmptyQueueAndSeesALaterWrite) {
  MpscQueue<int> queue;
  EXPECT_EQ(queue.WaitToRead(1ms), QueueWait::TimedOut);
  EXPECT_EQ(queue.WaitToRead(0ns), QueueWait::TimedOut);
  std::thread writer([&queue] {
    // The delay gives the main thread time to block in WaitToRead first. The test also passes if
    // it does not, since the write is then already there.
    std::this_thread::sleep_for(20ms);
    queue.TryWrite(7);
  });
  EXPECT_EQ(queue.WaitToRead(), QueueWait::ItemReady);
  int value = 0;
  ASSERT_TRUE(queue.TryRead(value));
  EXPECT_EQ(value, 7);
  writer.join();
}

TEST(MpscQueueTest, CompletionWakesABlockedReaderAndRefusesWrites) {
  MpscQueue<int> queue;
  ASSERT_TRUE(queue.TryWrite(1));
  std::thread completer([&queue] { queue.Complete(); });
  // Joined at once, so completion is certain to have happened before the refused write below.
  completer.join();
  EXPECT_FALSE(queue.TryWrite(2));
  EXPECT_TRUE(queue.IsCompleted());
  // What was queued before completion is still read, then the queue reports the end.
  EXPECT_EQ(queue.WaitToRead(), QueueWait::ItemReady);
  int value = 0;
  ASSERT_TRUE(queue.TryRead(value));
  EXPECT_EQ(value, 1);
  EXPECT_EQ(queue.WaitToRead(), QueueWait::Completed);

  // This second queue covers the blocked reader: nothing was ever queued, so only Complete() can
  // end the unbounded wait.
  MpscQueue<int> idle;
  std::thread late([&idle] {
    std::this_thread::sleep_for(20ms);
    idle.Complete();
  });
  EXPECT_EQ(idle.WaitToRead(), QueueWait::Completed);
  late.join();
}

// Rounds of writes then reads, each round ending inside a different block, so the reader keeps
// crossing into blocks it handed back for reuse and sees each item as soon as it is there.
TEST(MpscQueueTest, KeepsOrderWhileItsBlocksAreReused) {
  MpscQueue<int> queue;
  int written = 0;
  int read = 0;
  for (int round = 0; round < 12; ++round) {
    // Round sizes grow from 3000 to 8687 in steps of 517, so that the rounds do not all stop at
    // the same place in a block.
    for (int i = 0; i < 3000 + round * 517; ++i) ASSERT_TRUE(queue.TryWrite(written++));
    while (read < written) {
      // A zero wait must already see the item, because the same thread has finished writing it.
      ASSERT_EQ(queue.WaitToRead(0ns), QueueWait::ItemReady) << "item " << read;
      int value = -1;
      ASSERT_TRUE(queue.TryRead(value));
      ASSERT_EQ(value, read++);
    }
    int none = 0;
    EXPECT_FALSE(queue.TryRead(none));
    EXPECT_EQ(queue.WaitToRead(0ns), QueueWait::TimedOut);
  }
}

// Passed blocks are handed back for reuse while writers never pause, so the writers keep
// linking blocks the reader has just left: nothing may be lost, repeated or reordered.
TEST(MpscQueueTest, ReusesPassedBlocksWhileWritersKeepWriting) {
  constexpr int kWriters = 2;
  constexpr int kPerWriter = 150000;
  auto shared = std::make_shared<int>(0);
  {
    MpscQueue<std::pair<int, std::shared_ptr<int>>> queue;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&queue, &shared, w] {
        // Writer 0 sends 0 to 149999 and writer 1 sends 150000 to 299999, so the number alone
        // tells who sent it.
        for (int i = 0; i < kPerWriter; ++i)
          ASSERT_TRUE(queue.TryWrite({w * kPerWriter + i, shared}));
      });
    }
    std::vector<int> next = {0, kPerWriter};
    std::pair<int, std::shared_ptr<int>> item;
    for (int read = 0; read < kWriters * kPerWriter;) {
      if (!queue.TryRead(item)) {
        ASSERT_EQ(queue.WaitToRead(5s), QueueWait::ItemReady);
        continue;
      }
      // Dividing gives the writer back: 150003 / 150000 is 1.
      const size_t writer = static_cast<size_t>(item.first / kPerWriter);
      ASSERT_EQ(item.first, next[writer]);
      next[writer] += 1;
      ++read;
    }
    for (auto& writer : writers) writer.join();
    // The reader's last item still holds a reference. Once it is dropped the count must be 1 while
    // the queue is still alive, so items already read may not linger in its blocks.
    item.second.reset();
    EXPECT_EQ(shared.use_count(), 1);
  }
  EXPECT_EQ(shared.use_count(), 1);
}

TEST(MpscQueueTest, FreesItemsLeftUnread) {
  auto shared = std::make_shared<int>(1);
  // Leaves the queue with nothing read, with one item read, and with most of it read, before
  // destroying it.
  for (const int read : {0, 1, 7000}) {
    {
      MpscQueue<std::shared_ptr<int>> queue;
      for (int i = 0; i < 10000; ++i) queue.TryWrite(shared);
      std::shared_ptr<int> out;
      for (int i = 0; i < read; ++i) ASSERT_TRUE(queue.TryRead(out));
      out.reset();
      // One reference is the test's own and the rest are unread items: after 7000 reads that is 1
      // + 10000 - 7000 = 3001.
      EXPECT_EQ(shared.use_count(), 1 + 10000 - read);
    }
    EXPECT_EQ(shared.use_count(), 1) << read << " read";
  }
}

}  // namespace
}  // namespace vc::core
