// Replays, step by step, the interleavings of writers and the reader that no stress loop hits
// reliably: a writer is held at a step of TryWrite while the reader goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/util/MpscQueue.h"
#include "support/StepPauses.h"

namespace vc::core {
namespace {

using namespace std::chrono_literals;

test::StepPauses<QueueStep>* pauses = nullptr;

struct ReplayHooks {
  static void Reached(QueueStep step) {
    if (pauses) pauses->Reached(step);
  }
};

using ReplayQueue = MpscQueue<int, ReplayHooks>;

class MpscQueueReplayTest : public testing::Test {
 protected:
  MpscQueueReplayTest() { pauses = &pauses_; }
  ~MpscQueueReplayTest() override { pauses = nullptr; }

  // Writes and reads one item at a time until the reader has handed memory back `times` more
  // times, as a reader keeping up with a steady writer does.
  void PassMemory(ReplayQueue& queue, int times) {
    const int until = pauses_.Times(QueueStep::ReaderReleased) + times;
    for (int guard = 0; pauses_.Times(QueueStep::ReaderReleased) < until; ++guard) {
      ASSERT_LT(guard, 10'000'000) << "the reader never handed memory back";
      ASSERT_TRUE(queue.TryWrite(next_filler_++));
      int value = 0;
      ASSERT_TRUE(queue.TryRead(value));
      read_.push_back(value);
    }
  }

  test::StepPauses<QueueStep> pauses_;
  int next_filler_ = 0;
  std::vector<int> read_;
};

// A writer that read where to write, was held, and then took its place, must find its item read
// in the order it wrote it, however much the reader passed and reused meanwhile.
TEST_F(MpscQueueReplayTest, AWriterHeldWhileTheReaderReusesMemoryKeepsItsOrder) {
  ReplayQueue queue;
  pauses_.PauseAt(QueueStep::WriteBegun);
  bool first = false;
  bool second = false;
  std::thread writer([&] {
    first = queue.TryWrite(-1);
    second = queue.TryWrite(-2);
  });
  ASSERT_TRUE(pauses_.WaitUntilHeld(QueueStep::WriteBegun));
  PassMemory(queue, 1);
  pauses_.PauseAt(QueueStep::WriteClaiming, writer.get_id());
  pauses_.Resume(QueueStep::WriteBegun);
  ASSERT_TRUE(pauses_.WaitUntilHeld(QueueStep::WriteClaiming));
  PassMemory(queue, 1);
  pauses_.Resume(QueueStep::WriteClaiming);
  writer.join();
  ASSERT_TRUE(first && second);
  // Long enough for memory handed back meanwhile to be written into again.
  PassMemory(queue, 3);
  int value = 0;
  while (queue.TryRead(value)) read_.push_back(value);

  std::vector<int> writers_items;
  int expected_filler = 0;
  for (const int item : read_) {
    if (item < 0) {
      writers_items.push_back(item);
    } else {
      ASSERT_EQ(item, expected_filler++);
    }
  }
  EXPECT_EQ(expected_filler, next_filler_);
  EXPECT_EQ(writers_items, (std::vector<int>{-1, -2}));
}

// A write racing completion either is read before the reader hears the queue is complete, or
// fails: nothing is left behind once the reader has drained for the last time.
TEST_F(MpscQueueReplayTest, AWriteHeldAcrossCompletionIsReadOrRefused) {
  ReplayQueue queue;
  pauses_.PauseAt(QueueStep::WriteClaiming);
  bool written = false;
  std::thread writer([&] { written = queue.TryWrite(7); });
  ASSERT_TRUE(pauses_.WaitUntilHeld(QueueStep::WriteClaiming));
  queue.Complete();
  std::vector<int> read;
  for (int value = 0;;) {
    while (queue.TryRead(value)) read.push_back(value);
    if (queue.WaitToRead(0ns) == QueueWait::Completed) break;
  }
  pauses_.Resume(QueueStep::WriteClaiming);
  writer.join();

  EXPECT_EQ(read, written ? std::vector<int>{7} : std::vector<int>{});
  EXPECT_FALSE(queue.TryWrite(8));
  int value = 0;
  EXPECT_FALSE(queue.TryRead(value));
}

// A write landing between the reader's decision to sleep and its sleep must still wake it.
TEST_F(MpscQueueReplayTest, AWriteJustBeforeTheReaderSleepsWakesIt) {
  ReplayQueue queue;
  pauses_.PauseAt(QueueStep::ReaderSleeping);
  QueueWait waited = QueueWait::TimedOut;
  // Bounded so that a lost wake-up fails the test instead of hanging it.
  std::thread reader([&] { waited = queue.WaitToRead(2 * test::StepPauses<QueueStep>::kGuard); });
  ASSERT_TRUE(pauses_.WaitUntilHeld(QueueStep::ReaderSleeping));
  ASSERT_TRUE(queue.TryWrite(5));
  pauses_.Resume(QueueStep::ReaderSleeping);
  reader.join();
  EXPECT_EQ(waited, QueueWait::ItemReady);
}

}  // namespace
}  // namespace vc::core
