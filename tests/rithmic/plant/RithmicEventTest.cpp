/*
 * Pins down what RithmicEvent promises its handlers: a throwing handler is passed to the failure
 * callback without stopping the rest, and Unsubscribe waits for a running call unless it is made
 * from inside that handler.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "rithmic/plant/RithmicEvent.h"

namespace vc::rithmic::test {
namespace {

using namespace std::chrono_literals;

TEST(RithmicEventTest, AFailingHandlerKeepsNeitherTheOthersNorLaterRaisesFromRunning) {
  RithmicEvent<int> event;
  std::vector<int> seen;
  int failures = 0;
  event.Subscribe([](int) { throw std::runtime_error("roto"); });
  const uint64_t second = event.Subscribe([&](int value) { seen.push_back(value); });
  const auto count = [&](std::exception_ptr) { ++failures; };
  event.Raise(count, 1);
  event.Raise(count, 2);
  event.Unsubscribe(second);
  event.Raise(count, 3);
  // The second handler left before the third raise, so it saw 1 and 2, while the throwing one
  // failed all three times.
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(failures, 3);
}

TEST(RithmicEventTest, UnsubscribeReturnsOnlyOnceARunningHandlerHasFinished) {
  RithmicEvent<> event;
  std::atomic<bool> entered = false;
  std::atomic<bool> release = false;
  std::atomic<bool> finished = false;
  const uint64_t id = event.Subscribe([&] {
    entered = true;
    while (!release) std::this_thread::sleep_for(1ms);
    finished = true;
  });
  std::thread raiser([&] { event.Raise([](std::exception_ptr) {}); });
  while (!entered) std::this_thread::sleep_for(1ms);

  std::atomic<bool> finished_when_unsubscribed = false;
  // Runs on its own thread because Unsubscribe blocks until the handler is released further down.
  std::thread leaver([&] {
    event.Unsubscribe(id);
    finished_when_unsubscribed = finished.load();
  });
  // Gives the leaver time to enter Unsubscribe while the handler is still held; an early return
  // would then record false.
  std::this_thread::sleep_for(20ms);
  release = true;
  leaver.join();
  raiser.join();
  EXPECT_TRUE(finished_when_unsubscribed.load());
}

TEST(RithmicEventTest, AHandlerMayUnsubscribeItself) {
  RithmicEvent<> event;
  int calls = 0;
  uint64_t id = 0;
  // The handler captures the id by reference and reads it only during a raise, after this
  // assignment. Waiting for itself to finish here would hang.
  id = event.Subscribe([&] {
    ++calls;
    event.Unsubscribe(id);
  });
  event.Raise([](std::exception_ptr) {});
  event.Raise([](std::exception_ptr) {});
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vc::rithmic::test
