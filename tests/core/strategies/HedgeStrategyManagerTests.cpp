/*
 * Drives the hedge manager through its public calls with the outside world replaced: panes,
 * session, clock and simulated hedges are fixture members that the manager reads through
 * callbacks. A test usually sets the hedges, adds a closed candle and ticks; the manager then
 * recalculates, announces the signals that are new and, with real orders on, works through them as
 * one batch in time order. Batches and manual closes share a gate, so one waits for the other.
 * Fills come back through OnExecution into a real or a simulator book. Notices are compared as
 * full Spanish texts, so rewording one in the manager breaks tests here.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/marketdata/ChartSnapshot.h"
#include "core/strategies/HedgeBars.h"
#include "core/strategies/HedgeRealStateStore.h"
#include "core/strategies/HedgeStrategyManager.h"
#include "core/trading/SimulatedTradingSession.h"
#include "support/FakeTradingSession.h"
#include "support/FutureWait.h"
#include "support/TempDataFolder.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

using test::FakeTradingSession;

constexpr double kStart = 1'736'935'200;  // 2025-01-15 10:00 UTC
constexpr const char* kPlayNotice =
    "Cobertura en simulación en marcha: avisará de cada apertura y cierre (H4 entrada, H1 salida)";

SimulatedHedge OpenHedge(double entry, double price) { return {entry, price, {}, {}}; }
SimulatedHedge ClosedHedge(double entry, double price, double exit, double exit_price) {
  return {entry, price, exit, exit_price};
}

// Flat candles from kStart on, with the ask at the price and the bid a quarter below. The default
// of 5000 thus gives a bid of 4999.75, from which the sell limits of 4999.25 in the tests follow.
// The snapshot keeps a pointer to the timeframe, so only a long-lived one may be passed.
ChartSnapshotPtr Pane(const std::string& symbol, const Timeframe& timeframe, int closed,
                      double price = 5000) {
  auto pane = std::make_shared<ChartSnapshot>();
  pane->Instrument = Instruments::Get(symbol);
  pane->Timeframe = &timeframe;
  pane->Candles = test::MakeFlatCandles(closed, kStart, timeframe.Seconds, price);
  pane->Bid = price - 0.25;
  pane->Ask = price;
  return pane;
}

// A fill is recognised by its id: the same id reported twice counts once. The strategy key matches
// the one on the orders the manager sends.
ExecutionReport HedgeFill(Side side, int32_t quantity, std::string id) {
  ExecutionReport report;
  report.Side = side;
  report.Quantity = quantity;
  report.Price = 5000;
  report.Time = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(kStart), Qt::UTC);
  report.ExecId = std::move(id);
  report.StrategyKey = "hedge";
  return report;
}

// A manager over panes, a session, a clock and hedges the test sets; what the simulation is given
// and every notice are kept.
class HedgeManagerTest : public testing::Test {
 protected:
  // Both paths are built from data_, which works because data_ is declared before them and members
  // are initialised in order of declaration. The folder is created here so that the stores can
  // write into it.
  HedgeManagerTest()
      : settings_path_(data_.DataFolder() + "/hedge.json"),
        real_path_(data_.DataFolder() + "/hedge-real.json") {
    QDir().mkpath(QString::fromStdString(data_.DataFolder()));
    panes_ = {Pane("ES", Timeframes::M5, 24)};
  }

  // The callbacks capture the fixture and read its members when called, so a test can swap
  // session, panes, clock or hedges under a living manager. The two file paths are the exception:
  // they are copied into the stores here and must be set before this call.
  std::unique_ptr<HedgeStrategyManager> Make(bool with_route = true) {
    std::optional<HedgeRoute> route;
    if (with_route) {
      // Orders are priced from the first pane, the main chart, so panes_ must not be empty when
      // one is sent.
      route.emplace([this] { return session_; }, [this] { return panes_.front(); });
    }
    auto manager = std::make_unique<HedgeStrategyManager>(
        HedgeSettingsStore(settings_path_), [this] { return panes_; },
        [this](const std::string& text) { notices_.push_back(text); }, std::move(route),
        HedgeRealStateStore(real_path_),
        [this] {
          if (clock_failure_) throw std::runtime_error(*clock_failure_);
          return now_;
        },
        [this](std::span<const HedgeBar> entry, std::span<const HedgeBar> exit,
               std::span<const HedgeBar> context, const HedgeSettings&) {
          bar_counts_ = {entry.size(), exit.size(), context.size()};
          return hedges_;
        });
    // Connected after construction, so anything the constructor emits is not counted.
    QObject::connect(manager.get(), &HedgeStrategyManager::Changed, [this] { ++changes_; });
    return manager;
  }

  // A real IBKR account on MES, armed.
  std::unique_ptr<FakeTradingSession> RealAccount() {
    auto session = std::make_unique<FakeTradingSession>("U123", Instruments::Get("MES"), 5);
    // An unarmed session has its orders refused, which would hide the reason a test is after.
    session->SetArmedAsync(true);
    return session;
  }

  // The main chart gains a closed candle, so the next tick recalculates.
  void Grow() {
    // This refers to the slot that is replaced below. The new pane is fully built before the
    // assignment, so the old one can still be read there; after it, main means the new pane. The
    // ask carries the price over, because Pane sets it to exactly that.
    const ChartSnapshotPtr& main = panes_.front();
    panes_.front() = Pane(main->Instrument->Symbol, *main->Timeframe,
                          main->Candles.ClosedCount() + 1, *main->Ask);
  }

  // Playing with real orders on against the session; notices so far are forgotten.
  void Trading(HedgeStrategyManager& manager) {
    // Play has to come first, as real orders are refused while the hedge is stopped. The ASSERT
    // leaves only this helper: on failure the test records it but runs on. Fills reported before
    // this call have their notices wiped too, so tests that start with a held contract do so on
    // purpose.
    manager.Play();
    ASSERT_EQ(manager.EnableRealOrders(), std::nullopt);
    notices_.clear();
  }

  // Replaces the whole snapshot rather than adding to it; an empty list means that no order is
  // working any more.
  static void Publish(FakeTradingSession& session, std::vector<Order> orders) {
    TradingSnapshot snapshot;
    snapshot.Orders = std::make_shared<const std::vector<Order>>(std::move(orders));
    session.Publish(snapshot);
  }

  static Order WorkingHedge(int32_t id) {
    Order order(id, Side::Sell, OrderKind::Limit, 4999.5, 1, false);
    // The key is what marks the order as the hedge's own, to be cancelled on an exit.
    order.StrategyKey = "hedge";
    return order;
  }

  // Must stay ahead of the two paths, which are computed from it.
  test::TempDataFolder data_;
  std::string settings_path_;
  std::string real_path_;
  std::vector<ChartSnapshotPtr> panes_;
  ITradingSession* session_ = nullptr;
  // Signal times are given relative to this clock, since the manager compares them with it to tell
  // an old signal from a fresh one.
  double now_ = kStart + 86'400;
  // While set, reading the clock throws with this text.
  std::optional<std::string> clock_failure_;
  std::vector<SimulatedHedge> hedges_;
  std::vector<size_t> bar_counts_;
  std::vector<std::string> notices_;
  int changes_ = 0;
};

TEST_F(HedgeManagerTest, PanesThatCannotGiveTheBarsLeaveAProblemAndNoHedges) {
  // There is a hedge to return, so an empty list below shows that the problem kept it out.
  hedges_ = {OpenHedge(kStart, 5000)};
  struct Case {
    std::vector<ChartSnapshotPtr> Panes;
    std::optional<std::string> Entry;
    std::string Problem;
  };
  const Case cases[] = {
      {{Pane("NQ", Timeframes::M5, 50), Pane("NQ", Timeframes::H1, 50)},
       std::nullopt,
       "Ningún panel es MES o ES: la cobertura calcula sobre MES o ES. Cambia de gráfico."},
      {{Pane("ES", Timeframes::M15, 50)},
       "M5",
       "Ningún panel puede reconstruir M5: necesita un panel de M5 o menor."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Problem);
    panes_ = c.Panes;
    const auto manager = Make();
    HedgeSettings settings;
    // The first case keeps H4 because its panes are of the wrong instrument for any timeframe. The
    // second asks for M5, which M15 candles are too coarse to rebuild.
    settings.EntryTimeframe = c.Entry.value_or("H4");
    manager->Configure(settings);
    EXPECT_EQ(manager->Problem(), c.Problem);
    EXPECT_TRUE(manager->Hedges().empty());
  }
}

TEST_F(HedgeManagerTest, AnEsChartRebuildsEveryTimeframeAndWarnsOfShortHistory) {
  // Three days of M5 candles: far fewer H4 bars than twice the swing length of 50.
  panes_ = {Pane("ES", Timeframes::M5, 3 * 288)};
  hedges_ = {OpenHedge(kStart + 3600, 5000)};
  const auto manager = Make();
  manager->Tick();
  std::vector<size_t> expected;
  // The order matches bar_counts_: entry, exit, context.
  for (const char* code : {"H4", "H1", "D1"}) {
    expected.push_back(HedgeBars::BarsFor(panes_, code)->size());
  }
  EXPECT_EQ(bar_counts_, expected);
  EXPECT_GT(bar_counts_[0], 10u);
  // Here the problem is only a warning: 864 candles of five minutes are 72 hours, about 18 bars of
  // H4 where 100 are wanted, yet the hedges are still shown.
  EXPECT_EQ(manager->Problem(),
            "Solo hay " + std::to_string(bar_counts_[0]) +
                " velas de H4 cargadas: sube el histórico del panel de H4 (o menor) para que "
                "detecte la estructura.");
  EXPECT_EQ(manager->Hedges(), hedges_);
  EXPECT_EQ(manager->PointValue(), 5);  // ES trades MES
}

TEST_F(HedgeManagerTest, EachTimeframeComesFromThePaneGivingMoreBars) {
  // The main M1 chart holds a day; the H1 side pane holds twenty days.
  panes_ = {Pane("ES", Timeframes::M1, 1440), Pane("ES", Timeframes::H1, 480)};
  const auto manager = Make();
  manager->Tick();
  ASSERT_EQ(bar_counts_.size(), 3u);
  // 480 hours make 120 bars of H4; the bound of 110 leaves room for how the bars are cut.
  EXPECT_GE(bar_counts_[0], 110u);  // H4 from the side pane, not the 6 of the main chart
  EXPECT_EQ(bar_counts_[1], 480u);  // H1: the pane's own candles
}

TEST_F(HedgeManagerTest, APriceChangeIsShownOnlyWhileAHedgeIsOpen) {
  hedges_ = {ClosedHedge(kStart, 5000, kStart + 600, 4990)};
  const auto manager = Make();
  manager->Tick();
  const int after_first = changes_;
  // The new pane has as many closed candles as the old one, so nothing is recalculated and only
  // the last price differs. With no open hedge that price moves no result, and Price() stays at
  // 5000.
  panes_.front() = Pane("ES", Timeframes::M5, 24, 5000);
  std::const_pointer_cast<ChartSnapshot>(panes_.front())->LastPrice = 5010;
  manager->Tick();
  EXPECT_EQ(changes_, after_first);
  EXPECT_EQ(manager->Price(), 5000);

  hedges_ = {OpenHedge(kStart, 5000)};
  // No candle has closed, so configuring again, even with the same settings, is what makes the
  // manager take in the open hedge.
  manager->Configure(manager->Settings());
  const int after_open = changes_;
  std::const_pointer_cast<ChartSnapshot>(panes_.front())->LastPrice = 5020;
  manager->Tick();
  EXPECT_EQ(changes_, after_open + 1);
  EXPECT_EQ(manager->Price(), 5020);
  // A short from 5000 at 5020 is 20 points down, at 5 dollars a point: -100.
  EXPECT_EQ(manager->PnlDollars(), 5 * -20.0);
  // The price is the same as on the last tick, so no further change is signalled.
  manager->Tick();
  EXPECT_EQ(changes_, after_open + 1);
}

TEST_F(HedgeManagerTest, PlayAnnouncesOnlySignalsThatAppearAfterIt) {
  // Ten finished hedges exist before Play. They count as already known, so Play gives its own
  // notice and nothing about them.
  for (int i = 0; i < 10; ++i) {
    hedges_.push_back(ClosedHedge(kStart + 1000 * i, 5000, kStart + 1000 * i + 500, 4990));
  }
  const auto manager = Make();
  manager->Play();
  EXPECT_EQ(notices_, std::vector<std::string>{kPlayNotice});

  hedges_.push_back(OpenHedge(kStart + 20'000, 4995.5));
  Grow();
  manager->Tick();
  // The second recalculation returns the same hedge, which must not be announced again.
  Grow();
  manager->Tick();
  EXPECT_EQ(
      notices_,
      (std::vector<std::string>{
          kPlayNotice, "Cobertura simulada: abre corto de 1 MES en 4995.50 (BOS bajista en H4)"}));

  // The entry time is unchanged, so the manager sees the same hedge and only its exit is new. The
  // result is 4995.50 - 4999.75 = -4.25 points.
  hedges_.back() = ClosedHedge(kStart + 20'000, 4995.5, kStart + 21'000, 4999.75);
  Grow();
  manager->Tick();
  EXPECT_EQ(notices_.back(),
            "Cobertura simulada: cierra el corto en 4999.75 (BOS interno alcista en H1) · -4.25 "
            "puntos");
}

TEST_F(HedgeManagerTest, RealOrdersAreRefusedWithoutARouteWhileStoppedAndOnOtherDestinations) {
  EXPECT_EQ(Make(false)->EnableRealOrders(), "no hay ruta de órdenes en esta ventana");
  FakeTradingSession rithmic("R1", Instruments::Get("MES"), 5, SessionKind::Rithmic);
  // Armed, so that the destination is the only thing left to object to once the hedge is playing.
  rithmic.SetArmedAsync(true);
  session_ = &rithmic;
  const auto manager = Make();
  EXPECT_EQ(manager->EnableRealOrders(),
            "pon la cobertura en Play antes de activar las órdenes reales");
  manager->Play();
  EXPECT_EQ(manager->EnableRealOrders(),
            "la cobertura real solo envía a una cuenta de IBKR (o al simulador), no a grupos de "
            "copia ni a prop firms");
  EXPECT_FALSE(manager->RealOrdersEnabled());
}

TEST_F(HedgeManagerTest, AnOldSignalIsSentToTheSimulatorOnly) {
  // 180 seconds, past the limit of two minutes that holds for a real account.
  const double three_minutes_ago = now_ - 180;
  const auto account = RealAccount();
  session_ = account.get();
  const auto manager = Make();
  Trading(*manager);
  hedges_ = {OpenHedge(three_minutes_ago, 5000)};
  Grow();
  manager->Tick();
  EXPECT_EQ(notices_.back(),
            "Cobertura real: la señal de apertura es antigua (de hace más de 2 min): no se envía");
  EXPECT_EQ(account->Placements(), 0);

  SimulatedTradingSession paper(Instruments::Get("MES"), 10);
  session_ = &paper;
  // One second later than the first signal, which makes it a new one: the first was used up when
  // it was refused and is not sent to the simulator afterwards.
  hedges_.push_back(OpenHedge(three_minutes_ago + 1, 5000));
  Grow();
  manager->Tick();
  // Bid 4999.75 less two ticks of slippage.
  EXPECT_EQ(notices_.back(),
            "Cobertura real: enviada la orden de apertura: Sell 1 MES limit "
            "4999.25 (#1)");
  ASSERT_TRUE(paper.Latest());
  ASSERT_EQ(paper.Latest()->Orders->size(), 1u);
  EXPECT_EQ(paper.Latest()->Orders->front().StrategyKey, "hedge");
}

TEST_F(HedgeManagerTest, AnExitWhileTheEntryWorksCancelsItAndSendsNothingElse) {
  const auto account = RealAccount();
  session_ = account.get();
  const auto manager = Make();
  Trading(*manager);
  Publish(*account, {WorkingHedge(7)});
  // Entry and exit both appear in one recalculation and both are under two minutes old, so a
  // single batch handles the two. No fill is ever reported, which is why the exit has nothing to
  // buy back.
  hedges_ = {ClosedHedge(now_ - 60, 5000, now_ - 30, 5001)};
  Grow();
  manager->Tick();
  EXPECT_EQ(account->Cancels(), std::vector<int32_t>{7});
  // The entry goes out first (at its own time, before the exit) and the exit finds nothing held.
  const std::vector<std::string> expected = {
      "Cobertura simulada: abre corto de 1 MES en 5000.00 (BOS bajista en H4)",
      "Cobertura simulada: cierra el corto en 5001.00 (BOS interno alcista en H1) · -1.00 puntos",
      "Cobertura real: enviada la orden de apertura: Sell 1 MES limit 4999.25 (#1)",
      "Cobertura real: cancelada la orden de entrada sin ejecutar (1)",
      "Cobertura real: no se envía el cierre (no hay cobertura real abierta que cerrar)"};
  EXPECT_EQ(notices_, expected);
  EXPECT_EQ(account->Placements(), 1);
}

TEST_F(HedgeManagerTest, AnEntryWhileAContractIsHeldIsNotSent) {
  const auto account = RealAccount();
  session_ = account.get();
  const auto manager = Make();
  // Reported before Trading so that its notice is cleared; the book keeps the contract.
  manager->OnExecution(HedgeFill(Side::Sell, 1, "E1"));
  Trading(*manager);
  hedges_ = {OpenHedge(now_ - 10, 5000)};
  Grow();
  manager->Tick();
  EXPECT_EQ(notices_.back(),
            "Cobertura real: no se envía el apertura (ya hay 1 MES de cobertura real abiertos: no "
            "se duplica)");
  EXPECT_EQ(account->Placements(), 0);
}

TEST_F(HedgeManagerTest, AFailingCancelEndsTheBatchAndFreesTheGate) {
  const auto account = RealAccount();
  session_ = account.get();
  const auto manager = Make();
  Trading(*manager);
  Publish(*account, {WorkingHedge(7)});
  account->FailCancels("el broker no responde");
  // In time order the batch is the first entry, the exit at 30 seconds ago and the entry at 10
  // seconds ago. The exit must cancel order 7 first, and as that fails, the last entry is never
  // tried even though it is fresh.
  hedges_ = {ClosedHedge(now_ - 90, 5000, now_ - 30, 5001), OpenHedge(now_ - 10, 5002)};
  // Exits and entries of the batch in time order: the failing cancel comes before the last entry.
  hedges_[0].EntryTime = now_ - 400;  // an old entry is not sent
  Grow();
  manager->Tick();
  const std::string failure =
      "Cobertura real: el cierre no salió: no se pudo cancelar la orden de cobertura pendiente (el "
      "broker no responde)";
  // This being the last notice, with nothing placed, shows that the batch stopped instead of going
  // on to the entry.
  EXPECT_EQ(notices_.back(), failure);
  EXPECT_EQ(account->Placements(), 0);

  // The gate is free: a manual close runs at once.
  account->FailCancels(std::nullopt);
  QFuture<std::optional<std::string>> closing = manager->CloseRealAsync();
  ASSERT_TRUE(test::WaitFinished(closing));
  EXPECT_EQ(closing.result(), std::nullopt);
  // Only one cancel is listed: the fake does not record the one that failed.
  EXPECT_EQ(account->Cancels(), std::vector<int32_t>{7});
}

TEST_F(HedgeManagerTest, ARefusedOrderIsToldAndTheBatchGoesOn) {
  const auto account = RealAccount();
  session_ = account.get();
  const auto manager = Make();
  manager->OnExecution(HedgeFill(Side::Sell, 1, "E1"));
  Trading(*manager);
  Publish(*account, {WorkingHedge(7)});
  // Holding the cancel suspends the batch halfway, so Tick returns with the exit unfinished and
  // the test can change the session in between.
  account->HoldCancels(true);
  // The first entry is too old to send; the exit has a contract to buy back.
  hedges_ = {ClosedHedge(now_ - 400, 5000, now_ - 30, 5001), OpenHedge(now_ - 10, 5002)};
  Grow();
  manager->Tick();
  // The user disarms while the exit's cancel is on its way: the buy-back is refused.
  account->SetArmedAsync(false);
  account->ReleaseCancel();
  // The batch resumes through the event loop, so the test has to run it. Seven notices are due:
  // three simulated (open, close, open), one for the entry that is too old, and the three compared
  // below. Unlike a failed cancel, a refused order does not end the batch. One contract is still
  // held at the last entry, but the disarmed session is the reason told.
  ASSERT_TRUE(test::RunEventsUntil([&] { return notices_.size() >= 7; }));
  const std::vector<std::string> tail(notices_.end() - 3, notices_.end());
  const std::vector<std::string> expected = {
      "Cobertura real: cancelada la orden de entrada sin ejecutar (1)",
      "Cobertura real: el cierre no salió: Operativa real desactivada",
      "Cobertura real: no se envía el apertura (el envío de órdenes está desactivado: actívalo en "
      "el panel de operativa (T))"};
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(account->Placements(), 0);
}

TEST_F(HedgeManagerTest, ABatchEndedByAFailureIsToldAndFreesTheGate) {
  const auto account = RealAccount();
  session_ = account.get();
  const auto manager = Make();
  Trading(*manager);
  // The batch reads the clock to judge a signal's age. The exception must not escape from Tick,
  // and it must not leave the gate taken.
  clock_failure_ = "reloj no disponible";
  hedges_ = {OpenHedge(now_ - 10, 5000)};
  Grow();
  manager->Tick();
  EXPECT_EQ(notices_.back(), "Cobertura real: se interrumpió el envío: reloj no disponible");
  EXPECT_EQ(account->Placements(), 0);

  clock_failure_.reset();
  QFuture<std::optional<std::string>> closing = manager->CloseRealAsync();
  ASSERT_TRUE(test::WaitFinished(closing));
  // Getting an answer at all shows that the gate was released; the text only says that nothing is
  // held.
  EXPECT_EQ(closing.result(), "no hay cobertura real abierta que cerrar");
}

TEST_F(HedgeManagerTest, ARealFillIsSavedAndToldAfterARestart) {
  const auto account = RealAccount();
  session_ = account.get();
  {
    // The inner block destroys this manager before the second one reads the file, as a restart
    // would.
    const auto manager = Make();
    manager->OnExecution(HedgeFill(Side::Sell, 1, "E1"));
    manager->OnExecution(HedgeFill(Side::Sell, 1, "E1"));  // the same fill again
    EXPECT_EQ(manager->ActiveBook().OpenContracts(), 1);
    EXPECT_EQ(notices_.back(),
              "Cobertura real: ejecutado vendidas 1 MES a 5000.00 · cobertura abierta: 1 MES");
  }
  // The fill ids are saved with the count, so a fill is still known after a restart.
  EXPECT_EQ(HedgeRealStateStore(real_path_).Load(),
            (HedgeRealState{1, std::vector<std::string>{"E1"}}));
  // Cleared so that the notice below can only come from the constructor.
  notices_.clear();
  const auto restarted = Make();
  EXPECT_EQ(notices_, std::vector<std::string>{
                          "Cobertura real: quedaban 1 MES en corto abiertos de la sesión "
                          "anterior. Se cerrarán con la siguiente salida o con \"Cerrar cobertura "
                          "real\"."});
  EXPECT_EQ(restarted->RealBook().OpenContracts(), 1);
}

TEST_F(HedgeManagerTest, PaperFillsCountInTheirOwnBookEveryPaperSessionAnew) {
  const auto manager = Make();
  for (int run = 0; run < 2; ++run) {
    SimulatedTradingSession paper(Instruments::Get("MES"), 10);
    session_ = &paper;
    QObject::connect(&paper, &ITradingSession::ExecutionReported, manager.get(),
                     &HedgeStrategyManager::OnExecution);
    ASSERT_TRUE(test::WaitFinished(
        paper.PlaceAsync(Side::Sell, OrderKind::Limit, 5000, 1, false, std::string("hedge"))));
    // The bid of 5000.25 is above the sell limit of 5000, so the order fills at once.
    paper.FeedQuote(5000.25, 5000.5);  // every paper session numbers its first fill "SIM-1"
    // The session is destroyed at the end of this pass, and the route must not hand out a dangling
    // pointer after that.
    session_ = nullptr;
  }
  // Both fills carry the same id but belong to different sessions, so both count. The real book
  // and its file stay untouched.
  EXPECT_EQ(manager->SimulatorBook().OpenContracts(), 2);
  EXPECT_EQ(manager->RealBook().OpenContracts(), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(real_path_)));
}

TEST_F(HedgeManagerTest, AFailedSaveIsToldAndRetriedEveryTick) {
  // A file where the state's folder should be: nothing can be written until it goes.
  const std::string blocker = data_.DataFolder() + "/bloqueo";
  QFile file(QString::fromStdString(blocker));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // Has to happen before Make, which copies the path into the store.
  real_path_ = blocker + "/hedge-real.json";
  const auto account = RealAccount();
  session_ = account.get();
  const auto manager = Make();
  manager->OnExecution(HedgeFill(Side::Sell, 2, "E1"));
  ASSERT_GE(notices_.size(), 2u);
  // rfind with position 0 tests for a prefix; what follows the colon is the error's own text. The
  // failed save is told before the fill itself, hence index 0.
  EXPECT_EQ(notices_[0].rfind("Cobertura real: no se pudo guardar hedge-real.json: ", 0), 0u)
      << notices_[0];
  manager->Tick();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(real_path_)));

  ASSERT_TRUE(QFile::remove(QString::fromStdString(blocker)));
  // No new fill arrives here: the tick alone retries the save, and it writes the current count of
  // 2.
  manager->Tick();
  EXPECT_EQ(HedgeRealStateStore(real_path_).Load().OpenContracts, 2);
}

TEST_F(HedgeManagerTest, ASlowOrderIsWarnedAboutOnce) {
  const auto account = RealAccount();
  session_ = account.get();
  const auto manager = Make();
  Trading(*manager);
  const std::string warning =
      "Cobertura real: la orden lleva más de 20 segundos sin ejecutarse. Muévela o cancélala "
      "desde el panel de operativa; no se reenvía sola.";
  const auto warnings = [&] { return std::count(notices_.begin(), notices_.end(), warning); };
  Publish(*account, {WorkingHedge(3)});
  // The first tick starts the clock for order 3, 19 seconds are too few, and by 20 the warning is
  // due. The tick at 40 must not repeat it.
  for (const double elapsed : {0.0, 19.0, 20.0, 40.0}) {
    now_ = kStart + 86'400 + elapsed;
    manager->Tick();
  }
  EXPECT_EQ(warnings(), 1);
  // Once the order is no longer working the clock starts over.
  Publish(*account, {});
  // This tick is needed: the manager only learns from a tick that order 3 is gone, and without it
  // order 4 could inherit the elapsed time.
  manager->Tick();
  Publish(*account, {WorkingHedge(4)});
  manager->Tick();
  // Exactly 20 seconds after order 4 was first seen, which is already enough.
  now_ += 20;
  manager->Tick();
  EXPECT_EQ(warnings(), 2);
}

TEST_F(HedgeManagerTest, ClosingByHandCancelsWhatWorksAndBuysBackWhatIsHeld) {
  const auto account = RealAccount();
  session_ = account.get();
  const auto manager = Make();
  QFuture<std::optional<std::string>> nothing = manager->CloseRealAsync();
  ASSERT_TRUE(test::WaitFinished(nothing));
  EXPECT_EQ(nothing.result(), "no hay cobertura real abierta que cerrar");

  // An order is working but no contract is held, so cancelling it is the whole close and nothing
  // is bought.
  Publish(*account, {WorkingHedge(9)});
  QFuture<std::optional<std::string>> cancelling = manager->CloseRealAsync();
  ASSERT_TRUE(test::WaitFinished(cancelling));
  EXPECT_EQ(cancelling.result(), std::nullopt);
  EXPECT_EQ(account->Cancels(), std::vector<int32_t>{9});
  EXPECT_EQ(account->Placements(), 0);

  // A close waits for a batch that holds the gate.
  Publish(*account, {});
  manager->OnExecution(HedgeFill(Side::Sell, 1, "E1"));
  Trading(*manager);
  account->HoldPlacements(true);
  // One contract is held, so the entry is turned down as a duplicate and the exit is the batch's
  // only order.
  hedges_ = {ClosedHedge(now_ - 60, 5000, now_ - 30, 5001)};
  Grow();
  manager->Tick();  // the batch's exit is held by the broker
  QFuture<std::optional<std::string>> waiting = manager->CloseRealAsync();
  EXPECT_FALSE(waiting.isFinished());
  account->ReleasePlacement();
  // The first placement was the batch's. The manual close starts only when that one ends, and it
  // buys too, because no fill was reported and the book still holds the contract.
  ASSERT_TRUE(test::RunEventsUntil([&] { return account->Placements() == 2; }));
  account->ReleasePlacement();
  ASSERT_TRUE(test::WaitFinished(waiting));
  EXPECT_EQ(waiting.result(), std::nullopt);
}

TEST_F(HedgeManagerTest, AFailingCancelEndsAClosingByHandWithItsTextAndFreesTheGate) {
  const auto account = RealAccount();
  session_ = account.get();
  const auto manager = Make();
  manager->OnExecution(HedgeFill(Side::Sell, 1, "E1"));
  Publish(*account, {WorkingHedge(9)});
  account->FailCancels("el broker no responde");
  // Order 9 has to go before the contract is bought back; otherwise it could fill afterwards and
  // open a new short.
  QFuture<std::optional<std::string>> failing = manager->CloseRealAsync();
  ASSERT_TRUE(test::WaitFinished(failing));
  EXPECT_EQ(failing.result(),
            "no se pudo cancelar la orden de cobertura pendiente: el broker no responde");
  // Nothing is bought back while the order it could not cancel may still fill.
  EXPECT_EQ(account->Placements(), 0);

  account->FailCancels(std::nullopt);
  // The second attempt gets through the gate and does both steps, one cancel and one buy-back.
  QFuture<std::optional<std::string>> retried = manager->CloseRealAsync();
  ASSERT_TRUE(test::WaitFinished(retried));
  EXPECT_EQ(retried.result(), std::nullopt);
  EXPECT_EQ(account->Cancels(), std::vector<int32_t>{9});
  EXPECT_EQ(account->Placements(), 1);
}

TEST_F(HedgeManagerTest, StopWhileTradingTellsOfTheContractsLeftOpen) {
  const auto account = RealAccount();
  session_ = account.get();
  const auto manager = Make();
  manager->OnExecution(HedgeFill(Side::Sell, 2, "E1"));
  Trading(*manager);
  manager->Stop();
  // Stop turns real orders off first and tells of the open contracts, then ends the simulation. It
  // sends no order to close them.
  EXPECT_EQ(notices_, (std::vector<std::string>{
                          "Cobertura real desactivada: hay 2 MES en corto abiertos que ya no se "
                          "cerrarán solos. Usa \"Cerrar cobertura real\" o ciérralos a mano.",
                          "Cobertura en simulación parada: no avisará de nuevas señales"}));
  EXPECT_FALSE(manager->IsPlaying());
  EXPECT_FALSE(manager->RealOrdersEnabled());
}

}  // namespace
}  // namespace vc::core
