/*
 * Checks how an actor gives an order router a thread of its own and how a fan-out hands callbacks
 * to several such actors. Work goes in through Post, which returns nothing, or Ask, which returns
 * a QFuture, and runs in queue order on the actor's thread. A failure in an Ask therefore ends in
 * its future, while one in a Post or in a snapshot receiver comes out through Faulted. The tests
 * build on that order: waiting for a later Ask proves that earlier items have run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "IbOrderRouterFixture.h"
#include "core/trading/IbOrderFanOut.h"
#include "core/trading/IbTradingActor.h"
#include "core/trading/OrderRefusedException.h"
#include "core/util/Errors.h"
#include "support/FutureWait.h"

namespace vc::core {
namespace {

using test::FailureOf;
using test::WaitFinished;

// Everything an actor raised, as the test reads it from its own thread.
class RaisedLog {
 public:
  void Add(std::string text) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(text));
  }
  // Returns a copy made under the lock, so a test can compare it while the actor thread goes on
  // adding.
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  // Mutable because the const Lines must lock it too.
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Goes both into the router setup and into the positions the tests report, so the two refer to the
// same contract.
constexpr int32_t kConId = 495512563;

IbRouterSetup MesSetup() {
  return IbRouterSetup{.Account = "DU123456",
                       .ClientId = 17,
                       .ConId = kConId,
                       .PointValue = 5,
                       .TickSize = 0.25,
                       .MaxQuantity = 5,
                       .Symbol = "MES",
                       .Exchange = "CME"};
}

// Logging starts in the constructor body, when log_dir_ already exists, and stops in the
// destructor body, before the members are destroyed. The temporary directory therefore outlives
// the log that writes into it.
class IbTradingActorTest : public testing::Test {
 protected:
  IbTradingActorTest() { AppLog::Configure(log_dir_.filePath("logs").toStdString()); }
  ~IbTradingActorTest() override { AppLog::Shutdown(); }

  // An actor over its own recording gateway for MES of DU123456; the gateway is touched only on
  // the actor thread, so the test reads it through Ask.
  std::shared_ptr<IbTradingActor> NewActor(bool poll) {
    auto gateway = std::make_shared<RecordingIbGateway>();
    // The fixture keeps a share of each gateway, since the router gets a plain reference and some
    // tests hold raw pointers. The index follows the order of the NewActor calls.
    gateways_.push_back(gateway);
    return std::make_shared<IbTradingActor>(
        [gateway](IbOrderRouter::SnapshotCallback on_snapshot) {
          return std::make_unique<IbOrderRouter>(*gateway, MesSetup(), std::move(on_snapshot));
        },
        poll);
  }

  // The connection is direct, so the lambda runs on the thread that emits Faulted and needs no
  // event loop in the thread the actor object belongs to. Rethrowing is the way to reach the
  // message inside an exception_ptr; something not derived from std::exception would leave the
  // slot uncaught.
  void RecordFaults(IbTradingActor& actor) {
    QObject::connect(
        &actor, &IbTradingActor::Faulted, &actor,
        [this](const std::exception_ptr& error) {
          try {
            std::rethrow_exception(error);
          } catch (const std::exception& e) {
            faults_.Add(e.what());
          }
        },
        Qt::DirectConnection);
  }

  // Runs inside a queued item, as it calls the router directly. Account and contract id repeat
  // those of MesSetup.
  static void ReportPosition(IbOrderRouter& router, int32_t quantity) {
    router.OnPosition("DU123456", kConId, quantity, 5000.0 * 5 * quantity);
  }

  QTemporaryDir log_dir_;
  std::vector<std::shared_ptr<RecordingIbGateway>> gateways_;
  RaisedLog faults_;
};

TEST_F(IbTradingActorTest, ARefusedCommandFailsOnlyItsOwnTaskAndLaterItemsRun) {
  std::shared_ptr<IbTradingActor> actor = NewActor(false);
  // Queued before the item that arms the router, so Place still meets a disarmed one and throws.
  // Swapping the two would let the order through.
  QFuture<Order> refused = actor->Ask([](IbOrderRouter& router) {
    return router.Place(Side::Buy, OrderKind::Limit, 5000, 1, false, std::nullopt);
  });
  QFuture<bool> armed = actor->Ask([](IbOrderRouter& router) {
    router.SetArmed(true);
    return router.Armed();
  });

  ASSERT_TRUE(WaitFinished(refused));
  // waitForFinished rethrows on the test thread what the item threw on the actor's.
  EXPECT_THROW(refused.waitForFinished(), OrderRefusedException);
  EXPECT_EQ(FailureOf(refused), "Operativa real desactivada");
  ASSERT_TRUE(WaitFinished(armed));
  EXPECT_TRUE(armed.result());
  EXPECT_TRUE(faults_.Lines().empty());
}

TEST_F(IbTradingActorTest, AThrowingSnapshotReceiverOrItemRaisesFaultedAndTheLoopGoesOn) {
  std::shared_ptr<IbTradingActor> actor = NewActor(false);
  RecordFaults(*actor);
  // Direct again: the receiver must throw inside the router's publishing call on the actor thread
  // for the test to mean something.
  QObject::connect(
      actor.get(), &IbTradingActor::SnapshotPublished, actor.get(),
      [](const TradingSnapshot&) { throw std::runtime_error("receptor roto"); },
      Qt::DirectConnection);

  actor->Post([](IbOrderRouter&) { throw std::runtime_error("trabajo roto"); });
  QFuture<void> published = actor->Ask([](IbOrderRouter& router) { ReportPosition(router, 2); });
  QFuture<int32_t> later =
      actor->Ask([](IbOrderRouter& router) { return router.Snapshot().PositionQuantity; });

  // This item was queued last, so once it is finished both faults are recorded and the snapshot is
  // stored.
  ASSERT_TRUE(WaitFinished(later));
  // An empty text means no failure: the item that caused the snapshot is not blamed for what a
  // receiver throws.
  EXPECT_EQ(FailureOf(published), "");
  EXPECT_EQ(later.result(), 2);
  ASSERT_TRUE(actor->Latest().has_value());
  EXPECT_EQ(actor->Latest()->PositionQuantity, 2);
  // The order is that of the queue: first the posted item, then the receiver called during the
  // position report.
  EXPECT_EQ(faults_.Lines(), (std::vector<std::string>{"trabajo roto", "receptor roto"}));
}

TEST_F(IbTradingActorTest, AfterDisposalAskFailsAsDisposedAndPostDoesNothing) {
  std::shared_ptr<IbTradingActor> actor = NewActor(true);
  // Atomic because the actor thread counts while the test thread reads. The items hold it by
  // reference, so it has to outlive them.
  std::atomic<int> runs{0};
  actor->Post([&runs](IbOrderRouter&) { ++runs; });
  QFuture<void> disposed = actor->DisposeAsync();
  ASSERT_TRUE(WaitFinished(disposed));
  EXPECT_EQ(runs, 1) << "what was queued before the disposal still runs";

  actor->Post([&runs](IbOrderRouter&) { ++runs; });
  QFuture<int> refused = actor->Ask([](IbOrderRouter&) { return 1; });
  // Checked without waiting: with the loop gone nothing would finish this future later, so Ask has
  // to return it already failed.
  ASSERT_TRUE(refused.isFinished()) << "fails at once";
  // Caught by hand rather than with EXPECT_THROW, to look at the object name in the error.
  try {
    refused.waitForFinished();
    ADD_FAILURE() << "Ask after the disposal succeeded";
  } catch (const ObjectDisposedError& error) {
    EXPECT_EQ(error.ObjectName(), "IbTradingActor");
  }
  EXPECT_EQ(runs, 1);
}

TEST_F(IbTradingActorTest, TheFirstOpenOrderPollIsQueuedAtConstruction) {
  std::shared_ptr<IbTradingActor> polling = NewActor(true);
  std::shared_ptr<IbTradingActor> quiet = NewActor(false);
  // Index 0 is the polling actor and 1 the quiet one, by creation order. The counters behind these
  // pointers are read only inside Ask.
  RecordingIbGateway* polled = gateways_[0].get();
  RecordingIbGateway* unpolled = gateways_[1].get();

  // Asked right after construction, long before a period has passed: the poll ran first.
  QFuture<int> polls =
      polling->Ask([polled](IbOrderRouter&) { return polled->open_order_requests; });
  QFuture<int> none =
      quiet->Ask([unpolled](IbOrderRouter&) { return unpolled->open_order_requests; });
  ASSERT_TRUE(WaitFinished(polls));
  ASSERT_TRUE(WaitFinished(none));
  EXPECT_GE(polls.result(), 1);
  EXPECT_EQ(none.result(), 0);
}

TEST_F(IbTradingActorTest, TheFanOutRunsOneCallbackOnceOnEachActorsThread) {
  std::shared_ptr<IbTradingActor> first = NewActor(false);
  std::shared_ptr<IbTradingActor> second = NewActor(false);
  IbOrderFanOut fan_out;
  fan_out.Add(first);
  fan_out.Add(second);
  EXPECT_EQ(fan_out.Count(), 2u);

  std::mutex mutex;
  std::vector<std::thread::id> ran_on;
  // Captures locals by reference, which holds because the test waits for both actors before it
  // leaves.
  fan_out.Post([&](IIbOrderCallbacks&) {
    std::lock_guard lock(mutex);
    ran_on.push_back(std::this_thread::get_id());
  });
  auto thread_of = [](IbTradingActor& actor) {
    QFuture<std::thread::id> id =
        actor.Ask([](IbOrderRouter&) { return std::this_thread::get_id(); });
    // EXPECT rather than ASSERT, since a fatal assertion returns void and this lambda returns a
    // value.
    EXPECT_TRUE(WaitFinished(id));
    return id.result();
  };
  // Each Ask queues behind the posted callback, so once both answered both callbacks ran.
  const std::thread::id first_thread = thread_of(*first);
  const std::thread::id second_thread = thread_of(*second);
  {
    std::lock_guard lock(mutex);
    // The two actors run side by side: in either order, once each.
    EXPECT_THAT(ran_on, testing::UnorderedElementsAre(first_thread, second_thread));
  }
  EXPECT_NE(first_thread, second_thread);
  EXPECT_NE(first_thread, std::this_thread::get_id());

  fan_out.Remove(first.get());
  EXPECT_EQ(fan_out.Count(), 1u);
  fan_out.Post([&](IIbOrderCallbacks&) {
    std::lock_guard lock(mutex);
    ran_on.push_back(std::this_thread::get_id());
  });
  // The removed actor is asked as well: had the second callback still reached it, its entry would
  // be in the list by now and the size below would be 4.
  thread_of(*first);
  thread_of(*second);
  // Taken only after both answers. Held any earlier, it would block the posted callback and with
  // it the Ask queued behind.
  std::lock_guard lock(mutex);
  ASSERT_EQ(ran_on.size(), 3u);
  EXPECT_EQ(ran_on[2], second_thread);
}

}  // namespace
}  // namespace vc::core
