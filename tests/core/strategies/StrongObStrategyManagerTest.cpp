/*
 * Drives the strategy manager tick by tick and checks which orders it sends, cancels or keeps
 * waiting. A test puts plans in the fixture, a tick hands them to the manager, and the entries go
 * through a fake port to a trading session. Results are read back from the port's counters, the
 * session's snapshot and the manager's status, queue and notices. Clock, funds and candle count
 * are fixture members read again on each call, so a test changes them between evaluations. Build
 * has to run first, as it creates the session, the port and the manager.
 */
#include <gtest/gtest.h>

#include <QPromise>
#include <QTimeZone>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "core/strategies/StrongObStrategyManager.h"
#include "core/trading/SessionFutures.h"
#include "core/trading/SimulatedTradingSession.h"
#include "support/FakeTradingSession.h"
#include "support/FutureWait.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

// The trading panel of a test chart: entries go straight to a paper session.
class FakePort : public IStrategyTradingPort {
 public:
  explicit FakePort(std::shared_ptr<ITradingSession> session) : session_(std::move(session)) {}

  // Counts the attempt before anything else, so Sends includes failed and held sends. A held send
  // places nothing in the session: the test that holds it has to place the order itself and answer
  // with its id.
  QFuture<StrategyEntryResult> PlaceStrategyEntryAsync(const std::string& strategy_key, Side side,
                                                       OrderKind kind, double entry, double, double,
                                                       int32_t quantity) override {
    ++Sends;
    if (FailSends)
      return FailedFuture<StrategyEntryResult>(
          std::make_exception_ptr(std::runtime_error("el bróker no responde")));
    if (HoldSends) {
      Held = std::make_shared<QPromise<StrategyEntryResult>>();
      // Once started and not finished, the future stays pending, which keeps the manager's
      // evaluation open until the test answers.
      Held->start();
      return Held->future();
    }
    const Order order =
        session_->PlaceAsync(side, kind, entry, quantity, false, strategy_key).result();
    return CompletedFuture(StrategyEntryResult{std::nullopt, true, HideIds ? 0 : order.OrderId});
  }
  QFuture<std::optional<std::string>> CancelStrategyEntryAsync(int32_t order_id) override {
    Cancels.push_back(order_id);
    // Waits for the session, so the future handed back is already finished and the recorded id
    // belongs to a completed request.
    session_->CancelAsync(order_id).waitForFinished();
    return CompletedFuture(std::optional<std::string>());
  }
  QFuture<void> CloseAllAsync(bool confirm) override {
    EXPECT_FALSE(confirm);
    ++CloseAlls;
    return session_->CloseAllAsync();
  }
  const std::shared_ptr<ITradingSession>& Session() const override { return session_; }
  QMetaObject::Connection SubscribeExecutions(
      QObject* receiver, std::function<void(const ExecutionReport&)> handler) override {
    return QObject::connect(session_.get(), &ITradingSession::ExecutionReported, receiver,
                            std::move(handler));
  }

  int Sends = 0;
  int CloseAlls = 0;
  std::vector<int32_t> Cancels;
  bool FailSends = false;
  bool HoldSends = false;
  bool HideIds = false;  // answer without the order id, as a panel that does not know it
  std::shared_ptr<QPromise<StrategyEntryResult>> Held;

  // Answers the held send with the order id; a send that follows holds a promise of its own.
  void Answer(int32_t order_id) {
    // The local copy keeps this promise alive if finishing it leads straight to another send,
    // which would overwrite Held.
    const std::shared_ptr<QPromise<StrategyEntryResult>> held = Held;
    held->addResult(StrategyEntryResult{std::nullopt, true, order_id});
    held->finish();
  }

 private:
  std::shared_ptr<ITradingSession> session_;
};

// The two levels lie four points below and above the entry: 5010.25 gives 5006.25 and 5014.25.
// `confirmed` is a candle index, so it pairs with a chart of confirmed + 1 candles.
EntryPlan BuyPlan(double zone, double entry, int32_t confirmed) {
  return EntryPlan{zone, Side::Buy, entry, entry - 4, entry + 4, confirmed, std::nullopt};
}

// A running manager on a chart of `closed` flat MES candles, trading a paper session, at a clock
// the test moves. The planner hands out the plans a test puts in `plans`, once.
class StrongObManagerTest : public ::testing::Test {
 protected:
  // Takes the chart's and the session's symbols apart so that a test can make them disagree. The
  // manager is left running, ready for the first tick.
  void Build(const AutoStrategySettings& settings, const std::string& chart_symbol = "MES",
             const std::string& session_symbol = "MES") {
    session_ = std::make_shared<SimulatedTradingSession>(Instruments::Get(session_symbol), 20);
    port_ = std::make_unique<FakePort>(session_);
    chart_symbol_ = chart_symbol;
    manager_ = std::make_unique<StrongObStrategyManager>(
        settings, [this] { return Chart(); }, [this] { return funds_; },
        [this](const std::string& text) { notices_.push_back(text); },
        [this](const AutoStrategySettings& s) { changed_settings_.push_back(s); },
        [this] { return now_; }, [] { return false; },
        [this](std::span<const FootprintCandle>, const StrategyChart&, const AutoStrategySettings&,
               double, std::optional<double>) { return std::exchange(plans_, {}); });
    manager_->Play();
  }

  // Builds a new snapshot on each call, which is how a change of closed_ or port_ reaches the next
  // evaluation. The price stays flat at 5020, above the entries of the buy plans, so their limit
  // orders rest instead of filling.
  std::optional<StrategyChart> Chart() {
    auto snapshot = std::make_shared<ChartSnapshot>();
    snapshot->Instrument = Instruments::Get(chart_symbol_);
    snapshot->Candles = test::MakeFlatCandles(closed_, 1.7e9, 300, 5020);
    snapshot->LastPrice = 5020;
    StrategyChart chart;
    chart.Label = chart_symbol_;
    chart.Snapshot = [snapshot] { return snapshot; };
    chart.Trading = port_.get();
    return chart;
  }

  // Runs one evaluation to its end; the work finishes through the event loop, not inside Tick.
  // With a held send it would wait in vain, so tests that hold one call Tick themselves.
  void Evaluate() {
    manager_->Tick();
    ASSERT_TRUE(test::RunEventsUntil([this] { return !manager_->Evaluating(); }));
  }
  void Advance(int64_t millis) { now_ = now_.addMSecs(millis); }
  // A missing snapshot or order list counts as zero orders.
  size_t WorkingOrders() const {
    const auto latest = session_->Latest();
    return latest && latest->Orders ? latest->Orders->size() : 0;
  }
  int Count(const std::string& text) const {
    return static_cast<int>(std::count(notices_.begin(), notices_.end(), text));
  }

  // 10:00 in Madrid on a winter Tuesday, inside the default hours.
  QDateTime now_ = QDateTime(QDate(2026, 3, 10), QTime(10, 0), QTimeZone("Europe/Madrid"));
  // 101 candles put the last index at 100, the confirmation index most plans here carry.
  int32_t closed_ = 101;
  // Empty sets no limit on the entries here, while 0 leaves no room for one.
  std::optional<double> funds_;
  std::vector<EntryPlan> plans_;
  std::vector<std::string> notices_;
  std::vector<AutoStrategySettings> changed_settings_;
  std::string chart_symbol_;
  std::shared_ptr<SimulatedTradingSession> session_;
  std::unique_ptr<FakePort> port_;
  // Declared last and so destroyed first, while the port and the members its callbacks capture
  // still exist.
  std::unique_ptr<StrongObStrategyManager> manager_;
};

TEST_F(StrongObManagerTest, FullCapacityCancelsTheOldestOnceAndPlacesAfterTheBlock) {
  AutoStrategySettings settings;
  settings.MaxLiveOrders = 1;
  Build(settings);
  plans_ = {BuyPlan(1, 5010.25, 100)};
  Evaluate();
  ASSERT_EQ(port_->Sends, 1);

  ++closed_;
  plans_ = {BuyPlan(2, 5008, 101)};
  Evaluate();
  const std::string cancel_oldest =
      "Strong OB: sin sitio para otra orden, cancelada la más antigua (Buy @ 5010.25)";
  EXPECT_EQ(Count(cancel_oldest), 1);
  EXPECT_EQ(port_->Cancels.size(), 1u);
  EXPECT_EQ(port_->Sends, 1);

  Advance(500);  // still inside the 750 ms cancel block
  Evaluate();
  EXPECT_EQ(port_->Sends, 1);
  // 800 ms after the cancel the block is over, and the plan that waited in the queue goes out.
  Advance(300);
  Evaluate();
  EXPECT_EQ(port_->Sends, 2);
  EXPECT_EQ(WorkingOrders(), 1u);

  ++closed_;
  plans_ = {BuyPlan(3, 5006, 102)};
  // 1800 ms have passed since the cancel, so it is the full capacity that holds the third plan
  // back, not the block. The second entry is not cancelled to make room for it.
  Advance(1000);
  Evaluate();
  EXPECT_EQ(Count(cancel_oldest), 1);
  EXPECT_EQ(port_->Cancels.size(), 1u);
  EXPECT_EQ(manager_->Status(), "En marcha · 1 señal(es) esperando sitio");
}

TEST_F(StrongObManagerTest, IdleEntryIsCancelledAfterMaxIdleCandles) {
  Build(AutoStrategySettings{});
  plans_ = {BuyPlan(1, 5010.25, 100)};
  Evaluate();
  ASSERT_EQ(manager_->PlacedEntries().size(), 1u) << manager_->Status();
  EXPECT_EQ(manager_->PlacedEntries()[0].PlacedCandle, 100);

  // The entry was placed on candle 100: at index 119 it is 19 candles old and stays, at index 120
  // it is 20 and goes.
  closed_ = 120;  // last index 119
  Evaluate();
  EXPECT_EQ(WorkingOrders(), 1u);
  closed_ = 121;
  Evaluate();
  EXPECT_TRUE(manager_->PlacedEntries().empty());
  EXPECT_EQ(WorkingOrders(), 0u);
}

TEST_F(StrongObManagerTest, EntryRepricedInTheLastBitIsStillFoundAndCancelled) {
  Build(AutoStrategySettings{});
  plans_ = {BuyPlan(1, 5010.25 + 1e-9, 100)};
  Evaluate();
  ASSERT_EQ(WorkingOrders(), 1u);
  // Confirms the premise: the session holds the price on its tick while the manager keeps the
  // planned one, so comparing the two doubles for equality would miss the order.
  ASSERT_NE(session_->Latest()->Orders->at(0).Price, manager_->PlacedEntries()[0].Entry);

  Advance(20'000);  // past the prune delay: the order must still be seen as alive
  Evaluate();
  ASSERT_EQ(manager_->PlacedEntries().size(), 1u);
  closed_ = 121;
  Evaluate();
  EXPECT_EQ(port_->Cancels.size(), 1u);
  EXPECT_EQ(WorkingOrders(), 0u);
}

TEST_F(StrongObManagerTest, EntryWithoutIdIsFoundByItsPriceInWholeTicks) {
  Build(AutoStrategySettings{});
  // With 0 as the answered id, the price is what links entry and order. In ticks of 0.25 both
  // prices round to 20041, and the extra 1e-9 vanishes.
  port_->HideIds = true;
  plans_ = {BuyPlan(1, 5010.25 + 1e-9, 100)};
  Evaluate();
  ASSERT_EQ(WorkingOrders(), 1u);
  Advance(20'000);
  Evaluate();
  ASSERT_EQ(manager_->PlacedEntries().size(), 1u);
  closed_ = 121;
  Evaluate();
  EXPECT_EQ(port_->Cancels.size(), 1u);
  EXPECT_EQ(WorkingOrders(), 0u);
}

TEST_F(StrongObManagerTest, QueuedPlanLeavesTheQueueThreeCandlesAfterItsConfirmation) {
  Build(AutoStrategySettings{});
  funds_ = 0;  // no room: plans wait in the queue
  closed_ = 51;
  plans_ = {BuyPlan(1, 5010.25, 50)};
  Evaluate();
  EXPECT_EQ(manager_->Queue().size(), 1u);
  // Confirmed on candle 50, the plan is two candles old at index 52 and still waits; at index 53
  // it is three and leaves.
  closed_ = 53;
  Evaluate();
  EXPECT_EQ(manager_->Queue().size(), 1u);
  closed_ = 54;
  Evaluate();
  EXPECT_TRUE(manager_->Queue().empty());
  EXPECT_EQ(manager_->Status(), "En marcha");
}

TEST_F(StrongObManagerTest, ClosingHoursCancelPendingEntriesOncePerCandle) {
  Build(AutoStrategySettings{});
  plans_ = {BuyPlan(1, 5010.25, 100)};
  Evaluate();
  ASSERT_EQ(WorkingOrders(), 1u);

  // 21:00 is the end of the default hours and already outside them. Both evaluations see the same
  // candle, and the entry is cancelled a single time.
  now_ = QDateTime(QDate(2026, 3, 10), QTime(21, 0), QTimeZone("Europe/Madrid"));
  Evaluate();
  Evaluate();
  EXPECT_EQ(port_->Cancels.size(), 1u);
  EXPECT_EQ(WorkingOrders(), 0u);
  EXPECT_TRUE(manager_->PlacedEntries().empty());
  EXPECT_EQ(manager_->Status(), "Fuera de sesión");
  // Being out of hours is a pause, not a stop: the manager keeps running.
  EXPECT_TRUE(manager_->Running());
}

TEST_F(StrongObManagerTest, TickDuringASlowEvaluationDoesNothing) {
  Build(AutoStrategySettings{});
  port_->HoldSends = true;
  plans_ = {BuyPlan(1, 5010.25, 100)};
  manager_->Tick();
  ASSERT_TRUE(manager_->Evaluating());
  manager_->Tick();
  EXPECT_EQ(port_->Sends, 1);

  // The session has no order 77; the entry takes its id from the answer alone.
  port_->Held->addResult(StrategyEntryResult{std::nullopt, true, 77});
  port_->Held->finish();
  ASSERT_TRUE(test::RunEventsUntil([this] { return !manager_->Evaluating(); }));
  EXPECT_EQ(manager_->PlacedEntries().size(), 1u);
  EXPECT_EQ(manager_->PlacedEntries()[0].OrderId, 77);
}

// A stop while a send is out: the evaluation sends nothing more, and the stop ends only after
// the answer, cancelling that entry by the id it got.
TEST_F(StrongObManagerTest, AStopDuringASendWaitsForItAndCancelsItsEntry) {
  AutoStrategySettings settings;
  // With no block after a cancel, a missing second send cannot be put down to that block.
  settings.CancelRearmBlockMs = 0;
  Build(settings);
  port_->HoldSends = true;
  plans_ = {BuyPlan(1, 5010.25, 100), BuyPlan(2, 5008, 100)};
  manager_->Tick();
  ASSERT_EQ(port_->Sends, 1);

  const QFuture<void> stopped = manager_->StopAsync("parada");
  // Gives the stop a chance to end too early; it has to stay pending while the send is unanswered.
  QCoreApplication::processEvents();
  EXPECT_FALSE(stopped.isFinished());
  // Placed before the answer, since the stop may cancel this id as soon as it learns it.
  const Order placed =
      session_->PlaceAsync(Side::Buy, OrderKind::Limit, 5010.25, 1, false, "strongob").result();
  port_->Answer(placed.OrderId);
  ASSERT_TRUE(test::RunEventsUntil([&] { return stopped.isFinished(); }));
  EXPECT_EQ(port_->Sends, 1);
  EXPECT_EQ(port_->Cancels, std::vector<int32_t>{placed.OrderId});
  EXPECT_EQ(WorkingOrders(), 0u);
  EXPECT_TRUE(manager_->PlacedEntries().empty());
  EXPECT_FALSE(manager_->Evaluating());
  EXPECT_EQ(manager_->Status(), "Parada");
  EXPECT_EQ(Count("Estrategia Strong OB parada"), 1);
}

// The session may answer a send before its snapshots list the order: the stop still cancels it.
TEST_F(StrongObManagerTest, AnEntryAnsweredAfterTheStopIsCancelledBeforeTheSnapshotListsIt) {
  AutoStrategySettings settings;
  settings.CancelRearmBlockMs = 0;
  Build(settings);
  auto broker = std::make_shared<test::FakeTradingSession>("U1", Instruments::Get("MES"));
  broker->SetArmedAsync(true);
  broker->Publish(TradingSnapshot{0, 0, 0, EmptyOrderList()});
  // Chart() reads port_ on each call, so the swap made before the first tick sends the entry to
  // this broker.
  port_ = std::make_unique<FakePort>(broker);
  port_->HoldSends = true;
  plans_ = {BuyPlan(1, 5010.25, 100), BuyPlan(2, 5008, 100)};
  manager_->Tick();
  ASSERT_EQ(port_->Sends, 1);

  const QFuture<void> stopped = manager_->StopAsync("parada");
  const Order placed =
      broker->PlaceAsync(Side::Buy, OrderKind::Limit, 5010.25, 1, false, "strongob").result();
  port_->Answer(placed.OrderId);
  ASSERT_TRUE(test::RunEventsUntil([&] { return stopped.isFinished(); }));
  EXPECT_EQ(port_->Sends, 1);
  EXPECT_EQ(broker->Cancels(), std::vector<int32_t>{placed.OrderId});
}

// Closing the window: the evaluation in flight ends without another send, nothing is cancelled,
// and no tick evaluates again.
TEST_F(StrongObManagerTest, StoppingEvaluationSendsNothingMoreAndCancelsNothing) {
  Build(AutoStrategySettings{});
  port_->HoldSends = true;
  plans_ = {BuyPlan(1, 5010.25, 100), BuyPlan(2, 5008, 100)};
  manager_->Tick();
  ASSERT_EQ(port_->Sends, 1);

  const QFuture<void> stopped = manager_->StopEvaluatingAsync();
  QCoreApplication::processEvents();
  EXPECT_FALSE(stopped.isFinished());
  const Order placed =
      session_->PlaceAsync(Side::Buy, OrderKind::Limit, 5010.25, 1, false, "strongob").result();
  port_->Answer(placed.OrderId);
  ASSERT_TRUE(test::RunEventsUntil([&] { return stopped.isFinished(); }));
  // A fresh plan and a new candle would give a tick something to send; the count staying at 1
  // shows that it is ignored.
  plans_ = {BuyPlan(3, 5006, 100)};
  ++closed_;
  manager_->Tick();
  EXPECT_EQ(port_->Sends, 1);
  EXPECT_TRUE(port_->Cancels.empty());
  EXPECT_EQ(WorkingOrders(), 1u);
}

TEST_F(StrongObManagerTest, DailyLossStopsForTheMadridDayOnly) {
  AutoStrategySettings settings;
  settings.DailyLossLimit = 500;
  Build(settings);
  const auto fill = [this](Side side, double price, const char* key) {
    ExecutionReport report;
    report.Side = side;
    report.Quantity = 1;
    report.Price = price;
    report.Time = now_;
    report.StrategyKey = key;
    manager_->OnExecution(report);
  };
  fill(Side::Buy, 5100, "strongob");
  // 100 points at 5 $ each make exactly 500 $, so reaching the limit is enough to stop. Were the
  // next fill counted, the position would be -1 instead of 0.
  fill(Side::Sell, 5000, "strongob");  // 100 points of MES: 500 $
  fill(Side::Sell, 4000, "rangos");    // another strategy's fill
  EXPECT_EQ(manager_->Ledger().PositionQuantity(), 0);

  Evaluate();
  EXPECT_EQ(port_->CloseAlls, 1);
  EXPECT_FALSE(manager_->Running());
  EXPECT_EQ(Count("Estrategia Strong OB parada: alcanzada la pérdida diaria"), 1);

  // Play does not lift the stop within the same day. One day later, at 10:00 again, the manager
  // trades without another Play.
  manager_->Play();
  plans_ = {BuyPlan(1, 5010.25, 100)};
  Evaluate();
  EXPECT_EQ(manager_->Status(), "Parada por la pérdida diaria");
  EXPECT_EQ(port_->Sends, 0);

  Advance(24 * 3600 * 1000LL);
  plans_ = {BuyPlan(1, 5010.25, 100)};
  Evaluate();
  EXPECT_EQ(port_->Sends, 1);
  EXPECT_EQ(manager_->Status(), "En marcha");
}

TEST_F(StrongObManagerTest, ChartAndAccountOnDifferentInstrumentsSendNothing) {
  // The tick is the same for both contracts, but a point of ES is worth ten times one of MES, so
  // sending to the wrong one would multiply the risk.
  Build(AutoStrategySettings{}, "MES", "ES");
  plans_ = {BuyPlan(1, 5010.25, 100)};
  Evaluate();
  EXPECT_EQ(manager_->Status(), "El gráfico opera MES y la cuenta opera ES");
  EXPECT_EQ(port_->Sends, 0);
}

TEST_F(StrongObManagerTest, UpdateKeepsContractsWithinTheCap) {
  Build(AutoStrategySettings{});
  AutoStrategySettings settings;
  settings.Contracts = 30;
  manager_->Update(settings);
  EXPECT_EQ(manager_->Settings().Contracts, 20);
  ASSERT_EQ(changed_settings_.size(), 1u);
  // The change handler receives the capped value, not the 30 that was asked for.
  EXPECT_EQ(changed_settings_[0].Contracts, 20);
  EXPECT_EQ(manager_->Summary(), "Strong OB · 1R · 20 ct");
}

TEST_F(StrongObManagerTest, FailedSendLeavesTheGuardFreeForTheNextPlan) {
  Build(AutoStrategySettings{});
  port_->FailSends = true;
  plans_ = {BuyPlan(1, 5010.25, 100)};
  Evaluate();
  EXPECT_EQ(manager_->Status(), "Error: el bróker no responde");
  EXPECT_EQ(manager_->Queue().size(), 1u);

  port_->FailSends = false;
  ++closed_;
  plans_ = {BuyPlan(2, 5008, 101)};
  Advance(1000);
  Evaluate();
  // One failed attempt and one good one. Had the failure left the guard taken, the second plan
  // could not have gone out.
  EXPECT_EQ(port_->Sends, 2);  // the used zone is dropped, the new one goes out
  EXPECT_TRUE(manager_->Queue().empty());
  EXPECT_EQ(WorkingOrders(), 1u);
}

}  // namespace
}  // namespace vc::core
