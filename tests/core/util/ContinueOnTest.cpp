/*
 * Checks how ContinueOn ties a function to a future and to a context object: the function runs on
 * the context's thread, and its result arrives through a second future. A future finished on
 * another thread needs the event loop to run here before the function does, while one finished on
 * this thread runs it directly. Failures, dropped promises and a context destroyed early must end
 * the second future without running a function that takes the value.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/util/ContinueOn.h"
#include "support/FutureWait.h"

namespace vc::core {
namespace {

using vc::test::RunEventsUntil;

// A promise finished by a thread of its own, as a service's worker would.
template <typename T>
std::thread FinishLater(std::shared_ptr<QPromise<T>> promise, T value) {
  // The thread holds its own share of the promise, so the promise lives until finish() even if the
  // caller lets go of it first.
  return std::thread([promise, value] {
    promise->addResult(value);
    promise->finish();
  });
}

TEST(ContinueOn, TheFunctionRunsOnTheContextsThreadWithTheValue) {
  QObject context;
  auto promise = std::make_shared<QPromise<int>>();
  promise->start();
  QThread* ran_on = nullptr;
  QFuture<std::string> continued = ContinueOn(&context, promise->future(), [&ran_on](int value) {
    ran_on = QThread::currentThread();
    return std::to_string(value * 2);
  });
  // After the join the promise is finished, but the function still has to be run by this thread's
  // event loop: 21 goes in and "42" comes out.
  FinishLater(promise, 21).join();
  ASSERT_TRUE(RunEventsUntil([&] { return continued.isFinished(); }));
  EXPECT_EQ(ran_on, context.thread());
  EXPECT_EQ(continued.result(), "42");
}

TEST(ContinueOn, AFailureReachesAFunctionTakingTheFutureAndSkipsOneTakingTheValue) {
  QObject context;
  QPromise<int> promise;
  promise.start();
  std::string seen;
  bool value_function_ran = false;
  QFuture<void> seeing = ContinueOn(&context, promise.future(), [&seen](QFuture<int> done) {
    try {
      // waitForFinished rethrows the exception stored in the future, which is how a function
      // taking the future learns of the failure.
      done.waitForFinished();
    } catch (const std::exception& error) {
      seen = error.what();
    }
  });
  QFuture<void> skipping = ContinueOn(&context, promise.future(),
                                      [&value_function_ran](int) { value_function_ran = true; });
  std::thread([&promise] {
    promise.setException(std::make_exception_ptr(std::runtime_error("sin conexion")));
    promise.finish();
  }).join();
  ASSERT_TRUE(RunEventsUntil([&] { return seeing.isFinished() && skipping.isFinished(); }));
  EXPECT_EQ(seen, "sin conexion");
  EXPECT_FALSE(value_function_ran);
  EXPECT_EQ(vc::test::FailureOf(skipping), "sin conexion");
}

TEST(ContinueOn, AFunctionReturningAFutureChainsThroughUnwrap) {
  QObject context;
  QPromise<int> first;
  first.start();
  auto second = std::make_shared<QPromise<int>>();
  second->start();
  // The function returns a future itself, so the result would be a future of a future. unwrap()
  // flattens it, and chained ends only when the second promise does.
  QFuture<int> chained =
      ContinueOn(&context, first.future(), [second](int) { return second->future(); }).unwrap();
  first.addResult(1);
  first.finish();
  FinishLater(second, 7).join();
  ASSERT_TRUE(RunEventsUntil([&] { return chained.isFinished(); }));
  EXPECT_EQ(chained.result(), 7);
}

// As then() does: whoever finishes the future on the context's thread sees the function's effect
// on return, without the event loop.
TEST(ContinueOn, AFutureEndingOnTheContextsThreadRunsTheFunctionAtOnce) {
  QObject context;
  bool ran = false;
  ContinueOn(&context, QtFuture::makeReadyFuture(3), [&ran](int) { ran = true; });
  EXPECT_TRUE(ran);

  QPromise<int> later;
  later.start();
  int seen = 0;
  ContinueOn(&context, later.future(), [&seen](int value) { seen = value; });
  later.addResult(8);
  later.finish();
  EXPECT_EQ(seen, 8);

  QFuture<void> cancelled;
  {
    // A QPromise destroyed before finish() cancels its future. Leaving the block does that here,
    // and the cancellation passes on to the continued future.
    QPromise<int> dropped;
    dropped.start();
    cancelled = ContinueOn(&context, dropped.future(), [](int) {});
  }
  EXPECT_TRUE(cancelled.isFinished());
  EXPECT_TRUE(cancelled.isCanceled());
}

TEST(ContinueOn, AContextGoneBeforeTheFutureEndsNeverRunsTheFunction) {
  auto context = std::make_unique<QObject>();
  auto promise = std::make_shared<QPromise<int>>();
  promise->start();
  bool ran = false;
  QFuture<void> continued =
      ContinueOn(context.get(), promise->future(), [&ran](int) { ran = true; });
  context.reset();
  // Destroying the context cancels the continued future at once, before the promise has finished.
  EXPECT_TRUE(continued.isCanceled());
  FinishLater(promise, 5).join();
  // Gives a call wrongly left in the event queue the chance to run and be noticed.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

// The context dies on this thread while a worker finishes the future: whichever comes first, the
// function runs at most once and never after the context is gone (sanitizer builds see a race).
TEST(ContinueOn, AContextDestroyedWhileTheFutureEndsElsewhereIsNeverTouched) {
  for (int round = 0; round < 200; ++round) {
    auto context = std::make_unique<QObject>();
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    // Shared by value with the function, so the flag can still be read if the function runs too
    // late.
    auto alive = std::make_shared<std::atomic<bool>>(true);
    std::atomic<int> runs{0};
    QFuture<void> continued = ContinueOn(context.get(), promise->future(), [alive, &runs](int) {
      EXPECT_TRUE(alive->load());
      ++runs;
    });
    std::thread finisher = FinishLater(promise, round);
    // Even rounds give the function a chance to run before the context dies; odd rounds go
    // straight to the destruction, so both orders are tried.
    if (round % 2 == 0) QCoreApplication::processEvents();
    alive->store(false);
    context.reset();
    finisher.join();
    QCoreApplication::processEvents();
    // Holds in either case: the function ran, or the loss of the context cancelled the future.
    EXPECT_TRUE(continued.isFinished());
    EXPECT_LE(runs.load(), 1);
  }
}

}  // namespace
}  // namespace vc::core
