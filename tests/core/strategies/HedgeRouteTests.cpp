/*
 * Checks the path from a hedge plan to a trading session: whether orders may be sent now, how a
 * plan becomes an order and how working hedge orders are cancelled. The route gets the current
 * session and chart through two callbacks when it is called, so tests swap both freely. The fake
 * session records the cancels it is sent and can hold them back, which makes their order and
 * thread visible. Cancelling is asynchronous and takes one order at a time, continuing on the
 * thread of a context object that must stay alive for the run to go on.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/strategies/HedgeRoute.h"
#include "core/trading/OrderRefusedException.h"
#include "core/trading/SimulatedTradingSession.h"
#include "support/FakeTradingSession.h"
#include "support/FutureWait.h"

namespace vc::core {
namespace {

using test::FakeTradingSession;

constexpr const char* kNoSession =
    "no hay sesión de operativa: conecta con IBKR en el panel de operativa (T)";
constexpr const char* kWrongKind =
    "la cobertura real solo envía a una cuenta de IBKR (o al simulador), no a grupos de copia ni "
    "a prop firms";
constexpr const char* kDisarmed =
    "el envío de órdenes está desactivado: actívalo en el panel de operativa (T)";

// A route over whatever session and chart snapshot the test sets.
class HedgeRouteTest : public testing::Test {
 protected:
  HedgeRouteTest() : route_([this] { return session_; }, [this] { return chart_; }) {}

  // The 5 comes back as MaxQuantity in the route's state.
  std::unique_ptr<FakeTradingSession> Armed(SessionKind kind, const std::string& symbol,
                                            bool armed = true) {
    auto session = std::make_unique<FakeTradingSession>("U123", Instruments::Get(symbol), 5, kind);
    session->SetArmedAsync(armed);
    return session;
  }

  // Publishes working orders of the hedge with these ids.
  static void PublishHedgeOrders(FakeTradingSession& session, const std::vector<int32_t>& ids) {
    std::vector<Order> orders;
    for (int32_t id : ids) {
      orders.emplace_back(id, Side::Sell, OrderKind::Limit, 5000, 1, false);
      orders.back().StrategyKey = "hedge";
    }
    TradingSnapshot snapshot;
    snapshot.Orders = std::make_shared<const std::vector<Order>>(std::move(orders));
    session.Publish(snapshot);
  }

  static ChartSnapshotPtr Quotes(std::optional<double> bid, std::optional<double> ask) {
    auto chart = std::make_shared<ChartSnapshot>();
    chart->Bid = bid;
    chart->Ask = ask;
    return chart;
  }

  // Not owned: a test keeps the session in a local and must keep it alive while the route uses
  // this pointer.
  ITradingSession* session_ = nullptr;
  ChartSnapshotPtr chart_;
  HedgeRoute route_;
  QObject context_;  // what the hedge's cancels continue on
};

TEST_F(HedgeRouteTest, ProblemsAreFoundInTheirOrder) {
  EXPECT_EQ(route_.State(), HedgeRoute::Blocked(kNoSession));
  EXPECT_EQ(route_.State().Account, "");
  EXPECT_EQ(route_.State().TickSize, 0.25);

  struct Case {
    SessionKind Kind;
    std::string Symbol;
    bool IsArmed;
    std::optional<std::string> Problem;
  };
  // The problem found first hides the later ones: the disarmed MNQ session is reported for its
  // symbol, not for being disarmed.
  const Case cases[] = {
      {SessionKind::Group, "MES", true, kWrongKind},
      {SessionKind::Rithmic, "MES", true, kWrongKind},
      {SessionKind::Ibkr, "MNQ", false, "el destino opera MNQ, no MES"},
      {SessionKind::Ibkr, "MES", false, kDisarmed},
      {SessionKind::Ibkr, "MES", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Symbol + std::to_string(static_cast<int>(c.Kind)));
    const auto session = Armed(c.Kind, c.Symbol, c.IsArmed);
    session_ = session.get();
    const HedgeRouteState state = route_.State();
    EXPECT_EQ(state.Problem, c.Problem);
    EXPECT_EQ(state.CanSend, !c.Problem);
  }
}

TEST_F(HedgeRouteTest, PaperSessionsSendOnlyWhenTheyTradeMes) {
  SimulatedTradingSession micro(Instruments::Get("MES"), 10);
  session_ = &micro;
  // No arming call comes before this, and yet the state can send.
  const HedgeRouteState state = route_.State();
  EXPECT_TRUE(state.CanSend);
  EXPECT_TRUE(state.IsSimulated);
  EXPECT_EQ(state.Account, "SIMULADO");

  SimulatedTradingSession es(Instruments::Get("ES"), 10);
  session_ = &es;
  EXPECT_EQ(route_.State().Problem, "el destino opera ES, no MES");
}

TEST_F(HedgeRouteTest, AStateCarriesTheSessionsFiguresAndTheChartsQuotes) {
  const auto session = Armed(SessionKind::Ibkr, "MES", false);
  session_ = session.get();
  TradingSnapshot snapshot;
  snapshot.PositionQuantity = -2;
  session->Publish(snapshot);
  chart_ = Quotes(5000.25, 5000.5);
  // Being disarmed sets the problem but blanks nothing else: account, quotes, maximum and position
  // are still filled in.
  EXPECT_EQ(route_.State(), (HedgeRouteState{.CanSend = false,
                                             .Problem = kDisarmed,
                                             .Account = "U123",
                                             .IsSimulated = false,
                                             .Bid = 5000.25,
                                             .Ask = 5000.5,
                                             .TickSize = 0.25,
                                             .MaxQuantity = 5,
                                             .NetPosition = -2}));
  session->SetArmedAsync(true);
  // Missing quotes are no problem for the route itself, which can still send; refusing an order
  // for lack of a quote is done by HedgeOrders.
  chart_ = Quotes(std::nullopt, std::nullopt);
  const HedgeRouteState armed = route_.State();
  EXPECT_TRUE(armed.CanSend);
  EXPECT_FALSE(armed.Bid);
  EXPECT_FALSE(armed.Ask);
}

TEST_F(HedgeRouteTest, PlansAreSentAsHedgeLimitsAtTheNearestTick) {
  // With no session the refusal arrives through the future, not as an exception from the call, and
  // its text is shorter than the one in State.
  EXPECT_EQ(test::FailureOf(route_.SendAsync({Side::Sell, 1, 5000})), "no hay sesión de operativa");
  const auto session = Armed(SessionKind::Ibkr, "MES");
  session_ = session.get();
  struct Case {
    double Limit;
    double Sent;
  };
  // 4999.60 is 19998.4 ticks and goes down to 19998, or 4999.50. 4999.625 is exactly 19998.5 ticks
  // and goes up to 19999, or 4999.75, where rounding to the even tick would have given 4999.50.
  for (const Case& c : {Case{4999.60, 4999.50}, Case{4999.625, 4999.75}}) {
    QFuture<Order> placed = route_.SendAsync({Side::Buy, 2, c.Limit});
    ASSERT_TRUE(test::WaitFinished(placed));
    const Order order = placed.result();
    EXPECT_EQ(order.Price, c.Sent) << c.Limit;
    EXPECT_EQ(order.Kind, OrderKind::Limit);
    EXPECT_EQ(order.Side, Side::Buy);
    EXPECT_EQ(order.Quantity, 2);
    EXPECT_FALSE(order.IsProtective);
    EXPECT_EQ(order.StrategyKey, "hedge");
  }
}

TEST_F(HedgeRouteTest, OnlyOwnHedgeOrdersAreWorkingAndCancelledOneAfterTheOther) {
  QFuture<int32_t> none = route_.CancelWorkingAsync(&context_);
  ASSERT_TRUE(test::WaitFinished(none));
  EXPECT_EQ(none.result(), 0);

  const auto session = Armed(SessionKind::Ibkr, "MES");
  session_ = session.get();
  const auto order = [](int32_t id, std::optional<std::string> key, bool external) {
    Order made(id, Side::Sell, OrderKind::Limit, 5000, 1, false, external);
    made.StrategyKey = std::move(key);
    return made;
  };
  // Orders 1 and 5 qualify: 2 has no key, 3 is external and the key of 4 differs in case.
  TradingSnapshot snapshot;
  snapshot.Orders = std::make_shared<const std::vector<Order>>(std::vector<Order>{
      order(1, "hedge", false), order(2, std::nullopt, false), order(3, "hedge", true),
      order(4, "Hedge", false), order(5, "hedge", false)});
  session->Publish(snapshot);
  std::vector<int32_t> working;
  for (const Order& o : route_.WorkingOrders()) working.push_back(o.OrderId);
  EXPECT_EQ(working, (std::vector<int32_t>{1, 5}));

  session->HoldCancels(true);
  QFuture<int32_t> cancelled = route_.CancelWorkingAsync(&context_);
  EXPECT_EQ(session->Cancels(), (std::vector<int32_t>{1}));  // the second waits for the first
  session->ReleaseCancel();
  EXPECT_EQ(session->Cancels(), (std::vector<int32_t>{1, 5}));
  // Both cancels are out, but the count is not final until the second one completes.
  EXPECT_FALSE(cancelled.isFinished());
  session->ReleaseCancel();
  ASSERT_TRUE(test::WaitFinished(cancelled));
  EXPECT_EQ(cancelled.result(), 2);

  // A failing cancel ends the run with its failure.
  session->HoldCancels(false);
  session->SetArmedAsync(false);
  EXPECT_FALSE(test::FailureOf(route_.CancelWorkingAsync(&context_)).empty());
  EXPECT_EQ(session->Cancels().size(), 2u);
}

// A broker completes a cancel on a thread of its own, while the UI thread may be destroying the
// session: the next cancel goes out from the context's thread, and not at all once it is gone.
TEST_F(HedgeRouteTest, EachNextCancelGoesOutOnTheContextsThreadWhileItLives) {
  const auto session = Armed(SessionKind::Ibkr, "MES");
  session_ = session.get();
  PublishHedgeOrders(*session, {1, 2});
  session->HoldCancels(true);
  const std::thread::id ui = std::this_thread::get_id();
  auto context = std::make_unique<QObject>();

  QFuture<int32_t> cancelled = route_.CancelWorkingAsync(context.get());
  // Completing the first cancel on another thread just queues the next one for the context's
  // thread, so it goes out once events run here; a plain blocking wait on this thread would hold
  // it up for good.
  std::thread([&] { session->ReleaseCancel(); }).join();
  ASSERT_TRUE(test::RunEventsUntil([&] { return session->Cancels().size() == 2; }));
  session->ReleaseCancel();
  ASSERT_TRUE(test::WaitFinished(cancelled));
  EXPECT_EQ(cancelled.result(), 2);
  EXPECT_EQ(session->CancelThreads(), (std::vector<std::thread::id>{ui, ui}));

  // The published snapshot still lists both orders after their cancels, so this run starts with id
  // 1 again.
  QFuture<int32_t> abandoned = route_.CancelWorkingAsync(context.get());
  // Destroyed while the first cancel is pending: its completion then finds no context, order 2 is
  // not sent again and the future ends as cancelled instead of with a count. The join below makes
  // sure the release has run before the list is checked.
  context.reset();
  std::thread([&] { session->ReleaseCancel(); }).join();
  EXPECT_EQ(session->Cancels(), (std::vector<int32_t>{1, 2, 1}));
  ASSERT_TRUE(test::WaitFinished(abandoned));
  EXPECT_TRUE(abandoned.isCanceled());
}

}  // namespace
}  // namespace vc::core
