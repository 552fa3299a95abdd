/*
 * Drives a session that trades a group of accounts as one: orders go to a master and are copied to
 * slaves with a multiplier. The members are fakes that write their calls to a shared log, so a
 * test can check who was asked, in what order and with which quantity. A test calls the group,
 * waits for its future while events run, then compares the failure text and the log. Changes to an
 * order depend on the snapshots the members have published, so those tests publish before they
 * modify or cancel.
 */
#include <gtest/gtest.h>

#include <QPromise>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "core/strategies/CopyGroupStore.h"
#include "core/trading/GroupTradingSession.h"
#include "core/trading/OrderRefusals.h"
#include "core/trading/SessionFutures.h"
#include "core/util/Errors.h"
#include "support/FutureWait.h"

namespace vc::core {
namespace {

// The calls that reached the members, in the order they came: "A place Buy 1 @ 5000.25".
class CallLog {
 public:
  // The log is shared by the members of a group, so access is locked instead of relying on calls
  // coming from one thread.
  void Add(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // Returns a copy made under the lock, which the caller can walk through while calls are still
  // being added.
  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// One member account: armed, answering at once unless it answers from its own thread, failing
// the calls the test tells it to.
class MemberSession final : public ITradingSession {
 public:
  // The log is kept by reference and must outlive the member.
  MemberSession(std::string account, CallLog& log, int32_t max_quantity = 5)
      : account_(std::move(account)), log_(log), max_quantity_(max_quantity) {}
  // Destroying a std::thread that has not been joined ends the process, so the answering threads
  // are joined here.
  ~MemberSession() override {
    for (std::thread& answer : answers_) answer.join();
  }

  bool IsSimulated() const override { return false; }
  SessionKind Kind() const override { return SessionKind::Ibkr; }
  std::string Account() const override { return account_; }
  InstrumentPtr TradeInstrument() const override { return Instruments::Get("ES"); }
  int32_t MaxQuantity() const override { return max_quantity_; }
  bool Armed() const override { return armed_.load(); }
  std::optional<TradingSnapshot> Latest() const override {
    std::lock_guard lock(mutex_);
    return latest_;
  }

  // The call is logged even when it is refused, and a refusal leaves the armed flag as it was.
  QFuture<void> SetArmedAsync(bool armed) override {
    log_.Add(account_ + " arm");
    if (fail_ == "arm") return RefusedFuture(account_ + " no se arma");
    armed_.store(armed);
    return Answer();
  }
  // The attempt is logged first, then the usual refusals are applied, then the failure the test
  // asked for. An order gets its id after these checks, so a refused attempt uses up no number.
  QFuture<Order> PlaceAsync(Side side, OrderKind kind, double price, int32_t quantity,
                            bool protective, std::optional<std::string> strategy_key) override {
    log_.Add(account_ + " place " + std::to_string(quantity) + " @ " + std::to_string(price) + " " +
             strategy_key.value_or("-"));
    if (auto refusal = OrderRefusals::ForPlace(Armed(), OrderRefusals::RealDisarmed, quantity,
                                               max_quantity_)) {
      return RefusedFuture<Order>(*refusal);
    }
    if (fail_ == "place") return RefusedFuture<Order>("rechazada por " + account_);
    Order order(next_id_++, side, kind, price, quantity, protective);
    order.StrategyKey = std::move(strategy_key);
    {
      std::lock_guard lock(mutex_);
      working_.push_back(order);
    }
    return Answer(order);
  }
  // Neither cancel nor modify touches the stored orders or the snapshot. A test that needs the
  // change to be visible has to publish it.
  QFuture<void> CancelAsync(int32_t order_id) override {
    log_.Add(account_ + " cancel " + std::to_string(order_id));
    if (fail_ == "change") return RefusedFuture(account_ + " no cambia");
    return Answer();
  }
  QFuture<void> ModifyAsync(int32_t order_id, double price) override {
    log_.Add(account_ + " modify " + std::to_string(order_id) + " " + std::to_string(price));
    if (fail_ == "change") return RefusedFuture(account_ + " no cambia");
    return Answer();
  }
  QFuture<BreakEvenResult> BreakEvenAsync(std::optional<double>, std::optional<double>,
                                          int32_t offset) override {
    log_.Add(account_ + " breakeven " + std::to_string(offset));
    // Account A answers differently from the others, so a test can tell whose result the group
    // passes on.
    return Answer(account_ == "A" ? BreakEvenResult::Applied : BreakEvenResult::NoPosition);
  }
  QFuture<void> CloseAllAsync() override {
    log_.Add(account_ + " closeall");
    // This fails with an ordinary exception instead of a refusal, so the group's text is checked
    // for that kind of failure too.
    if (fail_ == "close") return FailedFuture(std::make_exception_ptr(std::runtime_error("caída")));
    return Answer();
  }
  QFuture<void> DisposeAsync() override {
    disposed_ = true;
    return CompletedFuture();
  }

  void Arm() { armed_.store(true); }
  // Changes the flag directly, so it leaves no entry in the log.
  void Disarm() { armed_.store(false); }
  // Holds one failing call at a time: "arm", "place", "change" for cancel and modify, or "close".
  // A new value replaces the last one and an empty one clears it.
  void Fail(std::string what) { fail_ = std::move(what); }
  // From now on every answer comes from a thread of the member's own.
  void AnswerFromOwnThread() { own_thread_ = true; }
  // The orders placed so far become the working orders of the published snapshot, with the
  // given position.
  void Publish(int32_t position, std::vector<Order> orders) {
    TradingSnapshot snapshot;
    snapshot.PositionQuantity = position;
    snapshot.Orders = std::make_shared<const std::vector<Order>>(std::move(orders));
    {
      // The snapshot is stored before the signal, so a slot that calls Latest sees the new one.
      // The lock ends before the emit because such a slot would otherwise block on the same mutex.
      std::lock_guard lock(mutex_);
      latest_ = snapshot;
    }
    emit SnapshotChanged(snapshot);
  }
  void PublishPlaced(int32_t position = 0) {
    std::vector<Order> orders;
    {
      // Copied in a scope of its own, since Publish takes the same mutex again and it is not
      // recursive.
      std::lock_guard lock(mutex_);
      orders = working_;
    }
    Publish(position, std::move(orders));
  }
  bool Disposed() const { return disposed_; }

 private:
  template <class T>
  QFuture<T> Answer(T value) {
    if (!own_thread_) return CompletedFuture(std::move(value));
    // QPromise can be moved but not copied; sharing it lets the copyable lambda hold it and keeps
    // it alive until the thread has finished it.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    answers_.emplace_back([promise, value] {
      promise->addResult(value);
      promise->finish();
    });
    return future;
  }
  QFuture<void> Answer() {
    if (!own_thread_) return CompletedFuture();
    auto promise = std::make_shared<QPromise<void>>();
    // Started before the future is handed out, so the caller gets one that is already running and
    // not yet finished.
    promise->start();
    QFuture<void> future = promise->future();
    answers_.emplace_back([promise] { promise->finish(); });
    return future;
  }

  const std::string account_;
  CallLog& log_;
  const int32_t max_quantity_;
  std::atomic<bool> armed_{true};
  std::string fail_;
  bool own_thread_ = false;
  bool disposed_ = false;
  // Members number their orders independently from 1, so a master order and its twin often have
  // equal ids in these tests.
  int32_t next_id_ = 1;
  mutable std::mutex mutex_;
  std::optional<TradingSnapshot> latest_;
  std::vector<Order> working_;
  std::vector<std::thread> answers_;
};

class GroupTradingSessionTest : public testing::Test {
 protected:
  // The default group is master A with slave B at a multiplier of 2.
  GroupTradingSessionTest() { Build({{"B", 2}}); }

  // Can be called again within a test to replace the group. The log is not cleared, so earlier
  // calls stay in it.
  void Build(std::vector<CopyLink> slaves, int32_t b_max = 5) {
    // The old group goes first, while the members it follows still exist.
    group_.reset();
    members_.clear();
    const CopyGroup group{"Fondo", "A",
                          std::make_shared<const std::vector<CopyLink>>(std::move(slaves))};
    std::map<std::string, std::shared_ptr<ITradingSession>> sessions;
    for (const CopyLink& member : group.Members()) {
      auto session =
          std::make_shared<MemberSession>(member.Account, log_, member.Account == "B" ? b_max : 5);
      // Both maps share the same object: one gives the test access to the fake's own controls, the
      // other is what the group receives.
      members_[member.Account] = session;
      sessions[member.Account] = session;
    }
    group_ = CopyGroupStore("unused.json").CreateSession(group, sessions);
  }

  MemberSession& M(const std::string& account) { return *members_.at(account); }
  // The cast to a reference throws if the store made another type of session, so a test cannot go
  // on with the wrong one.
  GroupTradingSession& Group() { return dynamic_cast<GroupTradingSession&>(*group_); }

  // The result of a future that may finish on a member's thread: the continuations run here.
  template <class T>
  std::string Failure(QFuture<T> future) {
    EXPECT_TRUE(test::RunEventsUntil([&] { return future.isFinished(); }));
    // Gives an empty text for success, which is why tests compare with "".
    return test::FailureOf(future);
  }

  QFuture<Order> Buy(int32_t quantity, double price = 5000.25) {
    return group_->PlaceAsync(Side::Buy, OrderKind::Limit, price, quantity, false, "strongob");
  }

  // Declared before the members because they refer to it: destruction runs in reverse, so the
  // group goes first, then the members, then the log.
  CallLog log_;
  std::map<std::string, std::shared_ptr<MemberSession>> members_;
  std::shared_ptr<ITradingSession> group_;
};

// The group counts as armed when its members are, so one disarmed slave is enough to make it
// false.
TEST_F(GroupTradingSessionTest, AnswersAsTheGroupOverItsMembers) {
  EXPECT_EQ(group_->Kind(), SessionKind::Group);
  EXPECT_EQ(group_->Account(), "grupo Fondo");
  EXPECT_FALSE(group_->IsSimulated());
  EXPECT_EQ(group_->TradeInstrument(), Instruments::Get("ES"));
  EXPECT_TRUE(group_->Armed());
  M("B").Disarm();
  EXPECT_FALSE(group_->Armed());
  EXPECT_EQ(Group().SessionOf("B").get(), &M("B"));
  // Accounts are looked up with exact case.
  EXPECT_EQ(Group().SessionOf("b"), nullptr);

  const CopyGroup missing{
      "Fondo", "A", std::make_shared<const std::vector<CopyLink>>(std::vector<CopyLink>{{"C", 1}})};
  try {
    // The group needs C but gets a session just for A, and construction fails by naming the
    // missing account.
    GroupTradingSession session(missing, {{"A", members_.at("A")}});
    ADD_FAILURE();
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Falta la sesión de la cuenta C del grupo Fondo");
  }
}

// B's quantity is 1 * 2 = 2 at the same price and with the same strategy key. The result is the
// master's own order, so its quantity is 1. The six decimals in the log come from std::to_string.
TEST_F(GroupTradingSessionTest, AnOrderGoesToTheMasterThenToEachSlaveTimesItsMultiplier) {
  QFuture<Order> placed = Buy(1);
  ASSERT_EQ(Failure(placed), "");
  EXPECT_EQ(log_.Calls(), (std::vector<std::string>{"A place 1 @ 5000.250000 strongob",
                                                    "B place 2 @ 5000.250000 strongob"}));
  EXPECT_EQ(placed.result().Quantity, 1);
  EXPECT_EQ(placed.result().StrategyKey, "strongob");
}

// The members are checked before the first order goes out, so a refusal cannot leave the master
// with a trade that its slaves lack.
TEST_F(GroupTradingSessionTest, NothingIsSentWhenAMemberIsNotReadyOrTooSmall) {
  M("B").Disarm();
  EXPECT_EQ(Failure(Buy(1)), "Grupo Fondo: B no está lista; no se envía nada");

  Build({{"B", 3}});
  // The group's limit is not divided by the multiplier. A quantity of 2 is below 5 but becomes 2 *
  // 3 = 6 in B and is refused; 1 becomes 3 and passes.
  EXPECT_EQ(group_->MaxQuantity(), 5);
  EXPECT_EQ(Failure(Buy(2)),
            "Grupo Fondo: 2 × 3 contratos en B supera el máximo de 5 por orden; no se envía nada");
  // The log survived the rebuild, so this covers both refusals.
  EXPECT_TRUE(log_.Calls().empty());
  EXPECT_EQ(Failure(Buy(1)), "");
}

// The slaves wait for the master's answer. Its refusal text is passed on without the group's
// prefix.
TEST_F(GroupTradingSessionTest, TheMastersRefusalIsTheAnswerAndNoSlaveIsAsked) {
  M("A").Fail("place");
  EXPECT_EQ(Failure(Buy(1)), "rechazada por A");
  EXPECT_EQ(log_.Calls(), std::vector<std::string>{"A place 1 @ 5000.250000 strongob"});
}

// B's failure does not stop C from being asked, hence three calls. The future fails even though A
// and C now have live orders, so the text has to name them.
TEST_F(GroupTradingSessionTest, ASlaveFailingLeavesTheOthersWorkingAndNamesThem) {
  Build({{"B", 2}, {"C", 1}});
  M("B").Fail("place");
  EXPECT_EQ(Failure(Buy(1)),
            "Grupo Fondo: no se pudo enviar a todas las cuentas (B: rechazada por B); siguen "
            "activas en A, C");
  EXPECT_EQ(log_.Calls().size(), 3U);
}

TEST_F(GroupTradingSessionTest, ChangesReachTheTwinsPlacedWithEachMasterOrder) {
  // Two master orders at one price: each has its own twin.
  const QFuture<Order> first = Buy(1);
  const QFuture<Order> second = Buy(1);
  ASSERT_EQ(Failure(first) + Failure(second), "");
  // The group finds working orders in the snapshots, so both sides must list them before a change
  // is sent.
  M("A").PublishPlaced();
  M("B").PublishPlaced();

  // The second order is changed first. Matching by price alone could pick the twin of the first,
  // while the pairing made at placement leads to B's order 2.
  EXPECT_EQ(Failure(group_->ModifyAsync(second.result().OrderId, 5001)), "");
  EXPECT_EQ(Failure(group_->CancelAsync(first.result().OrderId)), "");
  const std::vector<std::string> calls = log_.Calls();
  // The first four entries are the two placements in two accounts.
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 4, calls.end()),
            (std::vector<std::string>{"A modify 2 5001.000000", "B modify 2 5001.000000",
                                      "A cancel 1", "B cancel 1"}));
}

// Without a recorded pair, a twin is sought by side, kind, price and multiplied quantity, here 1 *
// 2 = 2. Order 30 is skipped as external. Order 31 is off by 0.0000001 and still matches, so order
// 7 takes it; order 8 then gets 32, because a twin serves one master order.
TEST_F(GroupTradingSessionTest, MasterOrdersTheGroupDidNotPlaceFindTwinsOfTheirOwn) {
  M("A").Publish(0, {Order(7, Side::Sell, OrderKind::Limit, 5010, 1),
                     Order(8, Side::Sell, OrderKind::Limit, 5010, 1)});
  Order external(30, Side::Sell, OrderKind::Limit, 5010, 2);
  external.External = true;
  M("B").Publish(0, {external, Order(31, Side::Sell, OrderKind::Limit, 5010.0000001, 2),
                     Order(32, Side::Sell, OrderKind::Limit, 5010, 2)});

  EXPECT_EQ(Failure(group_->CancelAsync(7)), "");
  EXPECT_EQ(Failure(group_->ModifyAsync(8, 5011)), "");
  EXPECT_EQ(log_.Calls(),
            (std::vector<std::string>{"A cancel 7", "B cancel 31", "A modify 8 5011.000000",
                                      "B modify 32 5011.000000"}));
}

TEST_F(GroupTradingSessionTest, AChangeWhoseTwinWasCancelledByHandReachesOnlyTheMaster) {
  const QFuture<Order> placed = Buy(1);
  ASSERT_EQ(Failure(placed), "");
  M("A").PublishPlaced();
  // B's twin was cancelled by hand; an order at the same price placed later is no stand-in.
  M("B").Publish(0, {Order(9, Side::Buy, OrderKind::Limit, 5000.25, 2)});

  // The recorded twin is order 1, which B no longer lists. Order 9 has the same side, price and
  // quantity but is left alone. The master has already changed by then, so the failure says that
  // the change was made there.
  EXPECT_EQ(Failure(group_->ModifyAsync(placed.result().OrderId, 4999)),
            "Grupo Fondo: el cambio no llegó a todas las cuentas (B no tiene esa orden; el cambio "
            "solo se hizo en la maestra)");
  EXPECT_EQ(log_.Calls().back(), "A modify 1 4999.000000");

  // An id the master does not work is asked of the master alone.
  EXPECT_EQ(Failure(group_->CancelAsync(99)), "");
  EXPECT_EQ(log_.Calls().back(), "A cancel 99");
}

// The master is asked first, and its failure ends the change with its own text. When the slave
// fails instead, the text gets the group's prefix and names the account.
TEST_F(GroupTradingSessionTest, AFailedMasterChangeTouchesNoSlave) {
  ASSERT_EQ(Failure(Buy(1)), "");
  M("A").PublishPlaced();
  M("B").PublishPlaced();
  M("A").Fail("change");
  EXPECT_EQ(Failure(group_->CancelAsync(1)), "A no cambia");
  M("A").Fail("");
  M("B").Fail("change");
  EXPECT_EQ(Failure(group_->CancelAsync(1)),
            "Grupo Fondo: el cambio no llegó a todas las cuentas (B: B no cambia)");
}

// Closing goes on past B's failure so that C is closed too. Arming stops at the first refusal: C
// gets no arm call.
TEST_F(GroupTradingSessionTest, CloseAllAsksEveryMemberAndBreakEvenKeepsTheMastersResult) {
  Build({{"B", 2}, {"C", 1}});
  M("B").Fail("close");
  EXPECT_EQ(Failure(group_->CloseAllAsync()),
            "Grupo Fondo: no se pudo cerrar todo en todas las cuentas (B: caída)");

  QFuture<BreakEvenResult> moved = group_->BreakEvenAsync(5000, 5000.25, 2);
  ASSERT_EQ(Failure(moved), "");
  EXPECT_EQ(moved.result(), BreakEvenResult::Applied);

  M("B").Fail("arm");
  EXPECT_EQ(Failure(group_->SetArmedAsync(false)), "B no se arma");
  EXPECT_EQ(log_.Calls(),
            (std::vector<std::string>{"A closeall", "B closeall", "C closeall", "A breakeven 2",
                                      "B breakeven 2", "C breakeven 2", "A arm", "B arm"}));
  // A had accepted before B refused, so A is disarmed and that alone makes the group disarmed.
  EXPECT_FALSE(group_->Armed());
}

// A slave should hold the master's position times its multiplier, sign included: 1 needs 2 and -1
// needs -2. Before any snapshot exists nothing is reported.
TEST_F(GroupTradingSessionTest, PositionsOutOfLineWithTheMasterAreNamed) {
  EXPECT_TRUE(Group().OutOfSyncAccounts().empty());
  M("A").Publish(1, {});
  M("B").Publish(1, {});
  EXPECT_EQ(Group().OutOfSyncAccounts(), std::vector<std::string>{"B tiene 1 y debería tener 2"});
  M("B").Publish(2, {});
  EXPECT_TRUE(Group().OutOfSyncAccounts().empty());
  M("A").Publish(-1, {});
  EXPECT_EQ(Group().OutOfSyncAccounts(), std::vector<std::string>{"B tiene 2 y debería tener -2"});
}

// B's snapshot of 2 is missing from the list because positions come from the master. B's rejection
// does arrive, with its account in front, and so does its fault.
TEST_F(GroupTradingSessionTest, EventsComeFromTheMasterAndFromEveryMemberForFaults) {
  std::vector<std::string> seen;
  QObject::connect(group_.get(), &ITradingSession::SnapshotChanged, [&](const TradingSnapshot& s) {
    seen.push_back("snapshot " + std::to_string(s.PositionQuantity));
  });
  QObject::connect(group_.get(), &ITradingSession::OrderRejected,
                   [&](const std::string& text) { seen.push_back(text); });
  QObject::connect(group_.get(), &ITradingSession::Faulted,
                   [&](const std::exception_ptr&) { seen.push_back("fault"); });
  M("A").Publish(1, {});
  M("B").Publish(2, {});
  emit M("B").OrderRejected("margen insuficiente");
  emit M("B").Faulted(std::make_exception_ptr(std::runtime_error("x")));

  // Disposing of the group leaves the members open, and the group still follows them.
  ASSERT_EQ(Failure(group_->DisposeAsync()), "");
  EXPECT_FALSE(M("A").Disposed());
  M("A").Publish(3, {});
  EXPECT_EQ(seen, (std::vector<std::string>{"snapshot 1", "B: margen insuficiente", "fault",
                                            "snapshot 3"}));
}

// The UI thread destroys the group while a member raises its events on a thread of its own. The
// group holds B through a handle whose release, in the middle of the group's destruction, lets
// the members raise their events there.
TEST_F(GroupTradingSessionTest, EventsRaisedWhileTheGroupIsDestroyedGoNoFurther) {
  std::atomic<int> raised{0};
  QObject receiver;
  // The thread is joined at once, so its events have been delivered when this returns.
  const auto raise_on_member_thread = [&] {
    std::thread([&] {
      M("A").Publish(1, {});
      emit M("B").OrderRejected("margen insuficiente");
    }).join();
  };
  const CopyGroup group{
      "Fondo", "A", std::make_shared<const std::vector<CopyLink>>(std::vector<CopyLink>{{"B", 2}})};
  // B's handle has a deleter that raises events instead of freeing anything; the fixture still
  // owns the member.
  std::map<std::string, std::shared_ptr<ITradingSession>> sessions = {
      {"A", members_.at("A")},
      {"B", std::shared_ptr<ITradingSession>(members_.at("B").get(),
                                             [&](ITradingSession*) { raise_on_member_thread(); })}};
  auto doomed = std::make_unique<GroupTradingSession>(group, sessions);
  // Drops the local handles, so the group's handle to B is the last one and its deleter runs
  // inside the group's destructor.
  sessions.clear();
  // The receiver belongs to the test's thread. A queued connection would wait for an event loop,
  // so direct ones are used to count at the moment of the emit.
  QObject::connect(
      doomed.get(), &ITradingSession::SnapshotChanged, &receiver, [&] { raised.fetch_add(1); },
      Qt::DirectConnection);
  QObject::connect(
      doomed.get(), &ITradingSession::OrderRejected, &receiver, [&] { raised.fetch_add(1); },
      Qt::DirectConnection);
  raise_on_member_thread();
  // Shows that both events do get through while the group is alive; otherwise the unchanged count
  // below would prove nothing.
  ASSERT_EQ(raised.load(), 2);

  // The deleter raises two more events here, and neither may reach the receiver.
  doomed.reset();
  EXPECT_EQ(raised.load(), 2);
}

// Members answer and raise their events from threads of their own, as broker sessions do.
TEST_F(GroupTradingSessionTest, MembersOnTheirOwnThreadsAreServedOneAfterAnother) {
  Build({{"B", 2}, {"C", 1}});
  for (const char* account : {"A", "B", "C"}) M(account).AnswerFromOwnThread();
  std::atomic<int> forwarded{0};
  // Starts true and is cleared if a snapshot arrives on the test's thread, which would mean that
  // the group had moved it to another thread.
  std::atomic<bool> on_member_thread{true};
  const std::thread::id test_thread = std::this_thread::get_id();
  QObject::connect(
      group_.get(), &ITradingSession::SnapshotChanged, group_.get(),
      [&](const TradingSnapshot&) {
        if (std::this_thread::get_id() == test_thread) on_member_thread = false;
        forwarded.fetch_add(1);
      },
      Qt::DirectConnection);
  // Publishes 50 snapshots while the order and the closing are under way, so events and answers
  // overlap.
  std::thread publisher([&] {
    for (int i = 0; i < 50; ++i) M("A").Publish(i, {});
  });

  QFuture<Order> placed = Buy(1);
  EXPECT_EQ(Failure(placed), "");
  EXPECT_EQ(Failure(group_->CloseAllAsync()), "");
  // With direct connections the slots have run by the time the publisher ends, so the count is
  // final after the join.
  publisher.join();
  EXPECT_EQ(forwarded.load(), 50);
  EXPECT_TRUE(on_member_thread.load());
  // Although answers come from different threads, the calls stay in member order: master first,
  // then the slaves as listed.
  EXPECT_EQ(log_.Calls(),
            (std::vector<std::string>{
                "A place 1 @ 5000.250000 strongob", "B place 2 @ 5000.250000 strongob",
                "C place 1 @ 5000.250000 strongob", "A closeall", "B closeall", "C closeall"}));
  // The slot refers to locals of this test, so the group and its connection go before those leave
  // scope.
  group_.reset();
}

}  // namespace
}  // namespace vc::core
