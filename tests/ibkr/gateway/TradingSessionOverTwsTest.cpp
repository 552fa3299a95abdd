/*
 * Drives TradingSession through its asynchronous commands while a real gateway talks to a fake
 * TWS, and checks both ends: futures and signals on one side, the requests that went out on the
 * other. Broker messages pushed by a test travel from the gateway through the fixture's fan-out to
 * the sessions registered there, and SessionEvents records what those raise. A session starts
 * disarmed, must be armed before it takes orders and refuses commands once disposed; the tests
 * walk through those stages. Work ends on other threads, so they wait on a future or poll the
 * recorded events before asserting.
 */
#include <gtest/gtest.h>

#include <QFuture>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "GatewayHarness.h"
#include "core/trading/IbOrderFanOut.h"
#include "core/trading/TradingSession.h"
#include "support/FutureWait.h"
#include "support/Polling.h"
#include "support/TwsMessages.h"

namespace vc::core {
namespace {

using test::FailureOf;
using test::GatewayHarness;
using test::TwsMessages;

constexpr int kPlaceOrder = 3;
constexpr int kConId = 495512563;
constexpr auto kAccount = "DU123456";  // the account the fake's welcome names
// Refusals are compared with these texts by equality, so rewording a message in the session or its
// actor breaks the tests.
constexpr auto kDisarmed = "Operativa real desactivada";
constexpr auto kDisposed = "No se puede usar un objeto cerrado: IbTradingActor";

const TwsMessages::ContractFields kMes{.ConId = kConId, .Symbol = "MES", .SecType = "FUT"};

// Compares whole fields, not substrings: "KVX" is not found in a request whose reference is
// "KVX:scalp".
bool SentRef(const test::TwsRequest& request, const std::string& ref) {
  return std::find(request.Fields.begin(), request.Fields.end(), ref) != request.Fields.end();
}

// Counts what a session raises, on whichever thread raises it. Made before the session, so it
// outlives it.
struct SessionEvents {
  // Direct connections run the handlers on the emitting thread, so they count an event before the
  // emit returns. The handlers capture this, while the session as context object ends the
  // connections when it dies: the recorder must therefore be declared first.
  void Attach(ITradingSession& session) {
    QObject::connect(
        &session, &ITradingSession::SnapshotChanged, &session,
        [this](const TradingSnapshot&) { ++Snapshots; }, Qt::DirectConnection);
    QObject::connect(
        &session, &ITradingSession::Faulted, &session,
        [this](const std::exception_ptr&) { ++Faults; }, Qt::DirectConnection);
    QObject::connect(
        &session, &ITradingSession::OrderRejected, &session,
        [this](const std::string& text) { Rejections.Add(text); }, Qt::DirectConnection);
    QObject::connect(
        &session, &ITradingSession::ExecutionReported, &session,
        [this](const ExecutionReport& report) { Reports.Add(report); }, Qt::DirectConnection);
  }

  // Atomic because the emitting thread increments while the test thread reads.
  std::atomic<int> Snapshots{0};
  std::atomic<int> Faults{0};
  test::Gathered<std::string> Rejections;
  test::Gathered<ExecutionReport> Reports;
};

// IBKR trading sessions on MES over a real gateway connected to a FakeTws, with the gateway's
// order callbacks going through a fan-out as the connection routes them.
class TradingSessionOverTws : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before connecting, so callbacks that arrive during the handshake already have a route.
    // The lambda holds its own shared_ptr, which keeps the fan-out alive for as long as the
    // gateway keeps the dispatcher.
    h_.Gateway->SetOrderDispatcher(
        [fan_out = fan_out_](IbOrderAction action) { fan_out->Post(action); });
    ASSERT_TRUE(h_.ConnectAndWait());
  }

  std::unique_ptr<TradingSession> NewSession() {
    // The harness owns the gateway and outlives every session of the test.
    std::shared_ptr<IIbGateway> gateway(h_.Gateway.get(), [](IIbGateway*) {});
    // The session gets the same fan-out that the dispatcher posts to; with another one it would
    // hear no order callbacks. The final 5 is the quantity limit that the tests read back through
    // MaxQuantity.
    return std::make_unique<TradingSession>(gateway, fan_out_, kAccount, 17, kConId,
                                            Instruments::Get("MES"), 5);
  }

  // Counts the placements of the whole connection, whichever session sent them, because the
  // sessions of a test share one fake.
  size_t Placements() const { return h_.Tws.RequestsWithId(kPlaceOrder).size(); }

  GatewayHarness h_;
  // Its Count follows the open sessions: one more for a session built, one less for a session
  // disposed.
  std::shared_ptr<IbOrderFanOut> fan_out_ = std::make_shared<IbOrderFanOut>();
};

TEST_F(TradingSessionOverTws, ANewSessionRefusesEveryOrderActionAndSendsNothing) {
  SessionEvents events;
  auto session = NewSession();
  events.Attach(*session);
  EXPECT_FALSE(session->IsSimulated());
  EXPECT_EQ(session->Kind(), SessionKind::Ibkr);
  EXPECT_EQ(session->Account(), kAccount);
  EXPECT_EQ(session->MaxQuantity(), 5);
  EXPECT_FALSE(session->Armed());
  // Building the session is enough to register it with the fan-out; arming is not needed.
  EXPECT_EQ(fan_out_->Count(), 1u);

  // Wrapped in functions so that a command is issued when the loop reaches it. FailureOf turns the
  // future into its error text, which is empty on success.
  const std::vector<std::pair<const char*, std::function<std::string()>>> actions = {
      {"place",
       [&] {
         return FailureOf(
             session->PlaceAsync(Side::Buy, OrderKind::Limit, 5012.25, 1, false, std::nullopt));
       }},
      {"cancel", [&] { return FailureOf(session->CancelAsync(1)); }},
      {"modify", [&] { return FailureOf(session->ModifyAsync(1, 5010)); }},
      {"break even", [&] { return FailureOf(session->BreakEvenAsync(5012, 5012.25, 1)); }},
      {"close all", [&] { return FailureOf(session->CloseAllAsync()); }},
  };
  for (const auto& [name, action] : actions) EXPECT_EQ(action(), kDisarmed) << name;

  ASSERT_EQ(FailureOf(session->SetArmedAsync(true)), "");
  // Armed now, so it is the quantity that refuses: 6 is one above the limit of 5. The next order
  // uses exactly 5 and passes, which pins the limit as inclusive.
  EXPECT_EQ(FailureOf(session->PlaceAsync(Side::Buy, OrderKind::Market, 0, 6, false, std::nullopt)),
            "Cantidad no permitida: el máximo por orden es 5");
  QFuture<Order> placed =
      session->PlaceAsync(Side::Sell, OrderKind::Limit, 5020.1, 5, false, std::nullopt);
  ASSERT_EQ(FailureOf(placed), "");
  // MES moves in steps of 0.25. 5020.1 / 0.25 is 20080.4, and 20080 steps give 5020.0.
  EXPECT_EQ(placed.result().Price, 5020.0);  // on the tick
  // The one order that reached TWS is the armed one: nothing refused was sent before it.
  const auto sent = h_.Tws.WaitForRequest(kPlaceOrder);
  ASSERT_TRUE(sent);
  EXPECT_TRUE(SentRef(*sent, "KVX"));
  // The first field of a placement is the order id, so this ties the request on the wire to the
  // order the caller got.
  EXPECT_EQ(sent->Fields[0], std::to_string(placed.result().OrderId));
  EXPECT_EQ(Placements(), 1u);
  EXPECT_EQ(events.Faults.load(), 0);
  ASSERT_TRUE(session->Latest());
  // The placed order is in the snapshot although the test has pushed no openOrder or status for
  // it.
  EXPECT_EQ(session->Latest()->Orders->size(), 1u);
}

// Holds the actor thread to show that Armed changes when the router takes the flag and not when
// the caller asks. After that it separates the two ways an order can fail: through its future, or
// through OrderRejected.
TEST_F(TradingSessionOverTws, ArmedFollowsTheRouterAndFailuresStayWithTheirCaller) {
  // Holds the actor thread inside the handler of the snapshot that a position report publishes.
  std::mutex mutex;
  std::condition_variable changed;
  bool holding = false;
  bool release = false;
  SessionEvents events;
  auto session = NewSession();
  events.Attach(*session);
  // The connection has to be direct: a queued handler would not block the thread that publishes
  // the snapshot.
  QObject::connect(
      session.get(), &ITradingSession::SnapshotChanged, session.get(),
      [&](const TradingSnapshot&) {
        std::unique_lock lock(mutex);
        // Snapshots published after the release pass straight through.
        if (release) return;
        holding = true;
        changed.notify_all();
        // Waiting gives up the mutex, which lets the test thread see holding and later set
        // release.
        changed.wait(lock, [&] { return release; });
      },
      Qt::DirectConnection);
  // A position of zero is enough, since the report publishes a snapshot whatever its quantity.
  h_.Tws.Send(TwsMessages::Position(kAccount, kMes, "0", 0));
  {
    std::unique_lock lock(mutex);
    // From here the actor thread is known to be parked, so the checks that follow do not race with
    // it. The bound turns a missing snapshot into a failed test instead of a hang.
    ASSERT_TRUE(changed.wait_for(lock, test::FakeTws::kWaitBound, [&] { return holding; }));
  }
  // The request cannot be processed while the handler holds the thread, so its future has to be
  // pending.
  QFuture<void> arming = session->SetArmedAsync(true);
  EXPECT_FALSE(arming.isFinished());
  EXPECT_FALSE(session->Armed());  // the router has not taken the flag yet
  {
    std::lock_guard lock(mutex);
    // Changed under the mutex, so the waiting handler cannot miss it between testing its condition
    // and going to sleep.
    release = true;
  }
  changed.notify_all();
  ASSERT_EQ(FailureOf(arming), "");
  EXPECT_TRUE(session->Armed());

  // A send that fails fails the caller's future; only the broker's rejection of an order it
  // took arrives as OrderRejected. Neither is a fault of the session.
  QFuture<Order> placed =
      session->PlaceAsync(Side::Buy, OrderKind::Limit, 5000, 1, false, std::nullopt);
  ASSERT_EQ(FailureOf(placed), "");
  // The error carries the order's id, which is what links it to that order.
  h_.Tws.Send(TwsMessages::Error(placed.result().OrderId, 201, "Order rejected - reason: margin"));
  ASSERT_TRUE(test::Eventually([&] { return events.Rejections.Count() > 0; }));
  const std::string rejection = events.Rejections.Values()[0];
  // rfind with position 0 yields 0 when the text starts with the prefix, so the wording after the
  // order number stays free.
  EXPECT_EQ(rejection.rfind("IBKR rechazó la orden #" + std::to_string(placed.result().OrderId), 0),
            0u)
      << rejection;
  EXPECT_EQ(events.Faults.load(), 0);
  h_.Gateway->Disconnect();
  // The caller gets the connection's error and not kDisarmed, although the session was armed
  // before the link went.
  EXPECT_EQ(
      FailureOf(session->PlaceAsync(Side::Buy, OrderKind::Limit, 5000, 1, false, std::nullopt)),
      "Sin conexión con el IB Gateway");
}

TEST_F(TradingSessionOverTws, FillsAndBackgroundFailuresArriveAsTheSessionsSignals) {
  SessionEvents events;
  auto session = NewSession();
  events.Attach(*session);
  ASSERT_EQ(FailureOf(session->SetArmedAsync(true)), "");
  QFuture<Order> placed =
      session->PlaceAsync(Side::Buy, OrderKind::Limit, 5012.25, 2, false, "scalp");
  ASSERT_EQ(FailureOf(placed), "");
  // Request id -1 marks a live execution instead of the answer to a request. The part of OrderRef
  // after the colon comes back as the strategy key: "KVX:scalp" gives "scalp".
  h_.Tws.Send(TwsMessages::ExecDetails(200, -1,
                                       {.OrderId = placed.result().OrderId,
                                        .Contract = kMes,
                                        .ExecId = "E1",
                                        .Time = "20240102-15:30:00",
                                        .AcctNumber = kAccount,
                                        .Side = "BOT",
                                        .Shares = 2,
                                        .Price = 5012.25,
                                        .OrderRef = "KVX:scalp"}));
  // The report is raised on another thread, so it has to be awaited before the first value is
  // read.
  ASSERT_TRUE(events.Reports.WaitForCount(1));
  const ExecutionReport report = events.Reports.Values()[0];
  EXPECT_EQ(report.ExecId, "E1");
  EXPECT_EQ(report.Quantity, 2);
  EXPECT_EQ(report.StrategyKey, "scalp");

  // A receiver that throws on the actor thread is a failure of the session's background work.
  QObject::connect(
      session.get(), &ITradingSession::SnapshotChanged, session.get(),
      [](const TradingSnapshot&) { throw std::runtime_error("receptor roto"); },
      Qt::DirectConnection);
  // The average cost includes the MES multiplier of 5: 5012.25 * 5 = 25061.25. The snapshot this
  // publishes is what sets off the throwing receiver.
  h_.Tws.Send(TwsMessages::Position(kAccount, kMes, "2", 25061.25));
  EXPECT_TRUE(test::Eventually([&] { return events.Faults.load() > 0; }));
}

TEST_F(TradingSessionOverTws, ADisposedSessionIsDisarmedDeafAndRefusesEverything) {
  SessionEvents events;
  SessionEvents witnessed;
  auto session = NewSession();
  // Built on the same fan-out and account, so a message pushed by the fake concerns both sessions.
  auto witness = NewSession();  // stays open: what it hears, the disposed one would have heard
  events.Attach(*session);
  witnessed.Attach(*witness);
  ASSERT_EQ(FailureOf(session->SetArmedAsync(true)), "");
  ASSERT_EQ(FailureOf(witness->SetArmedAsync(true)), "");
  ASSERT_EQ(fan_out_->Count(), 2u);

  // The future is awaited, so the session has left the fan-out by the time the count is read.
  ASSERT_EQ(FailureOf(session->DisposeAsync()), "");
  EXPECT_FALSE(session->Armed());
  EXPECT_EQ(fan_out_->Count(), 1u);
  EXPECT_EQ(FailureOf(session->DisposeAsync()), "");  // a second disposal changes nothing

  // Arming is in the list too, so a disposed session cannot be brought back. The expected text is
  // kDisposed even though the session is also disarmed: disposal takes precedence.
  const std::vector<std::pair<const char*, std::function<std::string()>>> actions = {
      {"arm", [&] { return FailureOf(session->SetArmedAsync(true)); }},
      {"place",
       [&] {
         return FailureOf(
             session->PlaceAsync(Side::Buy, OrderKind::Limit, 5012.25, 1, false, std::nullopt));
       }},
      {"cancel", [&] { return FailureOf(session->CancelAsync(1)); }},
      {"modify", [&] { return FailureOf(session->ModifyAsync(1, 5010)); }},
      {"break even", [&] { return FailureOf(session->BreakEvenAsync(5012, 5012.25, 1)); }},
      {"close all", [&] { return FailureOf(session->CloseAllAsync()); }},
  };
  for (const auto& [name, action] : actions) EXPECT_EQ(action(), kDisposed) << name;
  EXPECT_FALSE(session->Armed());

  // Baselines, because arming and earlier work may already have published snapshots.
  const int heard = events.Snapshots.load();
  const int witness_heard = witnessed.Snapshots.load();
  h_.Tws.Send(TwsMessages::Position(kAccount, kMes, "1", 25060));
  // Silence cannot be awaited directly. Once the witness has heard the report, an unchanged count
  // on the disposed session means something.
  ASSERT_TRUE(test::Eventually([&] { return witnessed.Snapshots.load() > witness_heard; }));
  QFuture<Order> placed =
      witness->PlaceAsync(Side::Buy, OrderKind::Limit, 5000, 1, false, std::nullopt);
  ASSERT_EQ(FailureOf(placed), "");
  ASSERT_TRUE(h_.Tws.WaitForRequest(kPlaceOrder));
  EXPECT_EQ(Placements(), 1u);  // the witness's only
  EXPECT_EQ(events.Snapshots.load(), heard);
  EXPECT_EQ(events.Faults.load(), 0);
}

}  // namespace
}  // namespace vc::core
