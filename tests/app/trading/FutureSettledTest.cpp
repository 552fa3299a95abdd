/*
 * Checks how the end of a QFuture reaches a handler tied to a widget, and what happens when that
 * widget goes first. WhenSettled calls the handler once with the finished future and its failure,
 * if any; ThenWhenSettled also waits for the future the handler returns. The tests end their
 * promises with a value, an exception or by dropping them, run events until the returned future
 * finishes, and compare what the handler recorded.
 */
#include <gtest/gtest.h>

#include <QFuture>
#include <QPromise>
#include <QThread>
#include <QWidget>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "VelmorinCharts.App/trading/FutureSettled.h"
#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"
#include "support/FutureWait.h"

namespace vc::app {
namespace {

using vc::test::RunEventsUntil;

// What the handler saw: nothing yet, a success (empty text) or the failure's text.
struct Seen {
  std::optional<std::string> Failure;
  QThread* Thread = nullptr;
  int Calls = 0;
};

// The handler keeps a reference to seen, which must therefore outlive the future it is attached
// to.
auto Recorder(Seen& seen) {
  return [&seen](const QFuture<int>&, const std::exception_ptr& failure) {
    ++seen.Calls;
    seen.Thread = QThread::currentThread();
    seen.Failure = failure ? core::ExceptionMessage(failure) : std::string();
  };
}

// A widget that says when its own destructor has run: from then on, until ~QWidget has deleted
// its children, it is only half there.
class Owner : public QWidget {
 public:
  // The flag is held by reference because it is read after the widget is gone, so it must be
  // declared outside the widget's lifetime.
  explicit Owner(bool& destroyed) : destroyed_(destroyed) {}
  ~Owner() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

TEST(FutureSettledTest, EveryEndingReachesTheHandlerOnTheContextsThread) {
  enum class Ending { Value, Failure, Dropped };
  struct Case {
    Ending How;
    bool FromAnotherThread;
    std::string Expected;
  };
  // Made with the same function the Recorder uses, so the test does not depend on the wording of
  // the message.
  const std::string cancelled =
      core::ExceptionMessage(std::make_exception_ptr(core::OperationCanceledError()));
  for (const Case& c :
       {Case{Ending::Value, false, ""}, Case{Ending::Value, true, ""},
        Case{Ending::Failure, false, "sin conexión"}, Case{Ending::Failure, true, "sin conexión"},
        Case{Ending::Dropped, false, cancelled}, Case{Ending::Dropped, true, cancelled}}) {
    QWidget context;
    Seen seen;
    auto promise = std::make_unique<QPromise<int>>();
    promise->start();
    QFuture<void> settled = WhenSettled(promise->future(), &context, Recorder(seen));
    auto end = [&c, promise = std::move(promise)]() mutable {
      if (c.How == Ending::Value) promise->addResult(1);
      if (c.How == Ending::Failure)
        promise->setException(std::make_exception_ptr(std::runtime_error("sin conexión")));
      if (c.How != Ending::Dropped) promise->finish();
      // Destroying a QPromise that was started but not finished cancels its future, which is the
      // Dropped ending. The explicit reset makes that happen now; when end() runs on this thread,
      // the lambda would otherwise keep the promise alive during the wait below.
      promise.reset();
    };
    if (c.FromAnotherThread) {
      // The other thread is over before any event runs here, yet the handler must still be called
      // on the context's thread.
      std::thread(std::move(end)).join();
    } else {
      end();
    }
    ASSERT_TRUE(RunEventsUntil([&] { return settled.isFinished(); }));
    EXPECT_EQ(seen.Calls, 1);
    EXPECT_EQ(seen.Thread, context.thread());
    EXPECT_EQ(seen.Failure, c.Expected) << static_cast<int>(c.How) << c.FromAnotherThread;
    // A failed or dropped source is reported to the handler and still lets the returned future end
    // normally.
    EXPECT_FALSE(settled.isCanceled());
  }
}

TEST(FutureSettledTest, AFinishedFutureIsHandledAtOnce) {
  QWidget context;
  Seen seen;
  QPromise<int> promise;
  promise.start();
  promise.addResult(3);
  promise.finish();
  // No events are run before the check, so the handler has to be called inside WhenSettled itself.
  // An empty text means success, while nullopt would mean no call at all.
  WhenSettled(promise.future(), &context, Recorder(seen));
  EXPECT_EQ(seen.Failure, "");
}

// The handler of a widget going away must not run while the widget deletes its children, when
// its own members are already destroyed: neither for the pending future nor after it ends.
TEST(FutureSettledTest, AWidgetDestroyedWhileTheFutureIsPendingIsNeverCalledBack) {
  // The promises end only after the widget is deleted: by being dropped in the first pass, and
  // with a value in the second.
  for (const bool ends_later : {false, true}) {
    bool destroyed = false;
    auto* owner = new Owner(destroyed);
    auto settling = std::make_unique<QPromise<int>>();
    auto chaining = std::make_unique<QPromise<int>>();
    settling->start();
    chaining->start();
    int calls = 0;
    bool called_when_destroyed = false;
    auto handler = [&](const QFuture<int>&, const std::exception_ptr&) {
      ++calls;
      // Remembers whether any call came once the destructor of Owner had run, even if a later call
      // would look different.
      called_when_destroyed = called_when_destroyed || destroyed;
    };
    QFuture<void> settled = WhenSettled(settling->future(), owner, handler);
    QFuture<void> chained =
        ThenWhenSettled(chaining->future(), owner,
                        [&](const QFuture<int>& done, const std::exception_ptr& failure) {
                          handler(done, failure);
                          return QFuture<void>();
                        });
    delete owner;
    for (auto* promise : {settling.get(), chaining.get()}) {
      if (!ends_later) continue;
      promise->addResult(1);
      promise->finish();
    }
    settling.reset();
    chaining.reset();
    // Nobody is left to handle the result, but the returned futures must still finish, as
    // cancelled, so that code waiting on them does not hang.
    ASSERT_TRUE(RunEventsUntil([&] { return settled.isFinished() && chained.isFinished(); }));
    EXPECT_EQ(calls, 0) << ends_later;
    EXPECT_FALSE(called_when_destroyed) << ends_later;
    EXPECT_TRUE(settled.isCanceled());
    EXPECT_TRUE(chained.isCanceled());
  }
}

TEST(FutureSettledTest, ThenWhenSettledEndsWithTheHandlersOwnWork) {
  QWidget context;
  QPromise<int> first;
  first.start();
  // Shared, so that the handler can return its future while the test decides when it ends.
  auto second = std::make_shared<QPromise<void>>();
  second->start();
  std::optional<std::string> seen;
  QFuture<void> chained = ThenWhenSettled(
      first.future(), &context, [&seen, second](const QFuture<int>&, const std::exception_ptr& f) {
        seen = f ? core::ExceptionMessage(f) : std::string();
        return second->future();
      });
  first.setException(std::make_exception_ptr(std::runtime_error("rechazada")));
  first.finish();
  ASSERT_TRUE(RunEventsUntil([&] { return seen.has_value(); }));
  EXPECT_EQ(seen, "rechazada");
  // The handler has run, but the chain stays open until the work it started ends as well.
  EXPECT_FALSE(chained.isFinished());
  second->setException(std::make_exception_ptr(std::runtime_error("sin respuesta")));
  second->finish();
  ASSERT_TRUE(RunEventsUntil([&] { return chained.isFinished(); }));
  // The chain ends with the failure of the second step, not with "rechazada", which was already
  // given to the handler.
  EXPECT_EQ(vc::test::FailureOf(chained), "sin respuesta");
}

}  // namespace
}  // namespace vc::app
