/*
 * Checks that the gate has one holder at a time: EnterAsync gives a future that finishes once its
 * caller holds the gate, and Leave passes the gate to the next waiter in the order of asking. A
 * waiter whose stop is requested ends with an error and is skipped.
 */
#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "core/util/AsyncGate.h"
#include "core/util/Errors.h"
#include "support/FutureWait.h"

namespace vc::core {
namespace {

TEST(AsyncGateTest, HoldersPassOneAtATimeInTheOrderTheyAsked) {
  AsyncGate gate;
  QFuture<void> first = gate.EnterAsync();
  QFuture<void> second = gate.EnterAsync();
  QFuture<void> third = gate.EnterAsync();
  EXPECT_TRUE(first.isFinished());
  EXPECT_FALSE(second.isFinished());

  gate.Leave();
  EXPECT_TRUE(second.isFinished());
  EXPECT_FALSE(third.isFinished());
  gate.Leave();
  EXPECT_TRUE(third.isFinished());
  gate.Leave();
  // With no waiters left, the third Leave makes the gate idle, so a new caller gets in without
  // waiting.
  EXPECT_TRUE(gate.EnterAsync().isFinished());  // free again
}

TEST(AsyncGateTest, AStoppedWaiterNeverHoldsTheGate) {
  AsyncGate gate;
  QFuture<void> holder = gate.EnterAsync();
  std::stop_source stop;
  QFuture<void> stopped = gate.EnterAsync(stop.get_token());
  QFuture<void> next = gate.EnterAsync();
  stop.request_stop();
  EXPECT_EQ(test::FailureOf(stopped), OperationCanceledError().what());
  gate.Leave();
  EXPECT_TRUE(next.isFinished());  // handed past the stopped one
}

}  // namespace
}  // namespace vc::core
