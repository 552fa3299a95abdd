/*
 * Drives the IBKR feed driver against a fake TWS server and checks what reaches the chart input,
 * the status texts and the log. The fixture answers contract, bar and historical trade requests
 * from data the test sets, while live trades are pushed to the subscription the driver opened. A
 * test usually connects, makes a driver, starts it and then waits for a status or an input event
 * before going on, because the answers arrive asynchronously. Bars and trades are shared with the
 * request handlers and are guarded by one mutex.
 */
#include <gtest/gtest.h>

#include <QTimeZone>
#include <chrono>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/feeds/IbkrFeedDriver.h"
#include "app/feeds/FeedDriverFixture.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/StepPauses.h"
#include "support/TwsMessages.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using Event = RecordingInput::Event;
using test::TwsFields;
using test::TwsMessages;
using test::TwsRequest;

constexpr int kReqContractData = 9;
constexpr int kReqHistoricalData = 20;
constexpr int kReqHistoricalTicks = 96;
constexpr int kReqTickByTick = 97;
constexpr int kCancelTickByTick = 98;
// Positions in the request's Fields, counted from 0. They depend on the order in which the request
// is written.
constexpr size_t kBarSizeField = 15;
constexpr size_t kTickTypeField = 13;
constexpr size_t kTicksStartField = 14;
constexpr const char* kWaiting = "Esperando conexión con IBKR (abre Conexiones)";
constexpr const char* kResolving = "Resolviendo contrato…";

// A chart input whose side panes cannot be listed the first times it is asked.
class FailingInput : public RecordingInput {
 public:
  // fetch_sub returns the count before the subtraction: with 1 failure left the first call sees 1
  // and throws, the second sees 0 and returns an empty list.
  std::vector<core::SideHistorySink> SideHistorySinks(const core::Timeframe&) override {
    if (failures_left.fetch_sub(1) > 0) throw std::runtime_error("paneles no disponibles");
    return {};
  }
  std::atomic<int> failures_left = 1;
};

// An IBKR connection over FakeTws that lists one ES future, answers history requests with the
// bars of the test and historical trades from the tape of trades "the exchange has seen".
class IbkrFeedDriverTest : public FeedDriverFixture, public ::testing::Test {
 protected:
  IbkrFeedDriverTest() {
    tws_.OnRequest(kReqContractData, [](const TwsRequest& request) {
      // This request carries its id in the second field; the two history requests below carry
      // theirs in the first.
      return TwsMessages::EsFutureContract(std::stoi(request.Fields[1]));
    });
    tws_.OnRequest(kReqHistoricalData, [this](const TwsRequest& request) {
      const int id = std::stoi(request.Fields[0]);
      std::vector<TwsMessages::BarFields> bars;
      // Requests for daily bars get an empty history, so the test's bars answer only the other bar
      // sizes.
      if (request.Fields[kBarSizeField] != "1 day") {
        std::lock_guard lock(mutex_);
        bars = bars_;
      }
      return std::vector<TwsFields>{TwsMessages::HistoricalData(id, bars),
                                    TwsMessages::HistoricalDataEnd(id, "", "")};
    });
    tws_.OnRequest(kReqHistoricalTicks, [this](const TwsRequest& request) {
      const int id = std::stoi(request.Fields[0]);
      QDateTime start = QDateTime::fromString(
          QString::fromStdString(request.Fields[kTicksStartField]), "yyyyMMdd-HH:mm:ss");
      // The parsed text has no zone and would be taken as local time. Setting UTC keeps the digits
      // and changes the instant they mean; without it the start would shift by the machine's
      // offset.
      start.setTimeZone(QTimeZone::utc());
      std::vector<TwsMessages::TickLastFields> ticks;
      std::lock_guard lock(mutex_);
      for (const core::Tick& trade : tape_) {
        // Trades in the starting second itself are included: with a start of 100, a trade at 99.9
        // is left out and one at 100 is sent.
        if (trade.Timestamp < static_cast<double>(start.toSecsSinceEpoch())) continue;
        ticks.push_back({.Time = static_cast<int64_t>(trade.Timestamp),
                         .Price = trade.Price,
                         .Size = trade.Size});
      }
      return std::vector<TwsFields>{TwsMessages::HistoricalTicksLast(id, ticks, true)};
    });
  }

  ~IbkrFeedDriverTest() override {
    // The driver uses the connection, so it goes first. Both are reset here because mutex_, bars_
    // and tape_ are declared after them and would otherwise be destroyed while requests could
    // still need them.
    driver_.reset();
    connection_.reset();
  }

  void Connect() {
    QFuture<std::optional<std::string>> connected = connection_->ConnectAsync(
        ibkr::TwsConnectionSettings{"127.0.0.1", tws_.Port(), 1230, "", "CME"});
    ASSERT_TRUE(test::WaitFinished(connected));
    ASSERT_EQ(connected.result(), std::nullopt);
  }

  void MakeDriver(std::shared_ptr<storage::TickStore> store, core::IChartInput* input = nullptr) {
    // Without an input of its own a test gets the fixture's recording one. A null store is allowed
    // and means that no trades are recorded.
    driver_ = std::make_unique<IbkrFeedDriver>(*connection_, input ? *input : input_,
                                               std::move(store), nullptr);
    // Connected before Start so that the first status is gathered too. With no context object the
    // lambdas run in whichever thread raises the signal.
    QObject::connect(driver_.get(), &IbkrFeedDriver::StatusChanged,
                     [this](const QString& text) { statuses_.Add(text.toStdString()); });
    QObject::connect(driver_.get(), &IbkrFeedDriver::StageChanged,
                     [this](int stage) { stages_.Add(stage); });
  }

  void Start(int days = 1) {
    driver_->Start(core::Instruments::Get("ES"), core::Timeframes::M5, days);
  }

  // The id of the index-th subscription to live trades.
  int TradesSubscription(size_t index) {
    // Walks the tick-by-tick requests in order of arrival and counts only those for AllLast. If
    // AllLast, another type and AllLast arrive, index 1 gives the id of the third. The result is
    // -1 when no further request comes.
    size_t seen = 0;
    for (size_t i = 0;; ++i) {
      std::optional<TwsRequest> request = tws_.WaitForRequest(kReqTickByTick, i);
      if (!request) return -1;
      if (request->Fields[kTickTypeField] != "AllLast") continue;
      if (seen++ == index) return std::stoi(request->Fields[0]);
    }
  }

  // A trade the exchange saw; sent live to the subscription when one is given.
  void Trade(double time, double price, double size, std::optional<int> live_subscription) {
    {
      // Every trade goes on the tape, live or not, so a back-fill can return trades the chart has
      // already had. The lock ends before the send, as the handlers need the same mutex.
      std::lock_guard lock(mutex_);
      tape_.push_back({time, price, size});
    }
    if (live_subscription) {
      tws_.Send(TwsMessages::TickByTickAllLast(*live_subscription, static_cast<int64_t>(time),
                                               price, size));
    }
  }

  // A gateway message: the connection raises Changed with the same gateway.
  void ChangeTheConnection() {
    // The running number makes each text unique, so the wait below cannot be satisfied by an
    // earlier notice.
    const std::string text = "aviso " + std::to_string(++notices_);
    tws_.Send(TwsMessages::Error(-1, 2104, text));
    ASSERT_TRUE(test::Eventually([&] {
      const std::vector<std::string> messages = connection_->RecentMessages();
      return !messages.empty() && messages.back().ends_with(text);
    }));
  }

  void SetBars(std::vector<TwsMessages::BarFields> bars) {
    std::lock_guard lock(mutex_);
    bars_ = std::move(bars);
  }

  test::FakeTws tws_;
  // The short reconnect period lets a dropped link come back quickly, while the long handshake
  // wait leaves room for a slow machine.
  std::unique_ptr<IbkrConnection> connection_ = std::make_unique<IbkrConnection>(
      std::nullopt,
      IbkrConnectionTimings{.HandshakeWait = 20s, .ReconnectPeriod = 50ms, .LatencyPeriod = 50ms});
  std::unique_ptr<IbkrFeedDriver> driver_;
  std::mutex mutex_;
  std::vector<TwsMessages::BarFields> bars_;
  std::vector<core::Tick> tape_;
  int notices_ = 0;
};

TEST_F(IbkrFeedDriverTest, DownAtStartItWaitsAndTheConnectionBindsItOnce) {
  // Rounds the time down to a five-minute boundary and goes two candles back: at 1000 the bar
  // opens at 900 - 600 = 300.
  SetBars({{.Time = std::to_string(static_cast<int64_t>(Now()) / 300 * 300 - 600),
            .Open = 5000,
            .High = 5001,
            .Low = 4999,
            .Close = 5000,
            .Volume = 10}});
  MakeDriver(nullptr);
  // Before Start there is nothing to reload from: the call returns false and must not run its
  // start callback, which would fail the test.
  EXPECT_FALSE(driver_->ReloadPanel(
      core::Timeframes::H1, 5, [] { FAIL(); }, {}, {}, false));
  Start();
  EXPECT_EQ(statuses_.Values(), std::vector<std::string>{kWaiting});
  EXPECT_EQ(stages_.Values(), std::vector<int>{0});
  EXPECT_FALSE(driver_->ReloadPanel(
      core::Timeframes::H1, 5, [] { FAIL(); }, {}, {}, false));

  Connect();
  ASSERT_TRUE(SawStatus("IBKR · ESZ6"));
  ASSERT_TRUE(input_.WaitFor(Event::History, 1));
  // The trade needs the id of the driver's own live subscription, so the test waits for that
  // request first.
  const int trades = TradesSubscription(0);
  Trade(Now(), 5000.25, 2, trades);
  ASSERT_TRUE(input_.WaitFor(Event::Ticks, 1));
  // A gateway message changes the connection, not its gateway: nothing is rebuilt.
  const size_t changes_seen = statuses_.Count();
  ChangeTheConnection();
  EXPECT_EQ(tws_.RequestsWithId(kReqContractData).size(), 1u);
  EXPECT_EQ(statuses_.Count(), changes_seen);
  // Waiting while the connection connects, then one binding.
  const std::vector<std::string> seen = statuses_.Values();
  ASSERT_GE(seen.size(), 3u);
  // Only the tail is compared, because the waiting text may be raised more than once while
  // connecting.
  EXPECT_EQ(std::vector<std::string>(seen.end() - 3, seen.end()),
            (std::vector<std::string>{kWaiting, kResolving, "IBKR · ESZ6"}));
  const std::vector<int> stages = stages_.Values();
  ASSERT_GE(stages.size(), 3u);
  EXPECT_EQ(std::vector<int>(stages.end() - 3, stages.end()), (std::vector<int>{0, 1, 2}));
  // Without a tick store: nothing recorded, no back-fill.
  EXPECT_EQ(input_.CountOf(Event::Recorded), 0u);
  EXPECT_TRUE(tws_.RequestsWithId(kReqHistoricalTicks).empty());
}

TEST_F(IbkrFeedDriverTest,
       BackFillEndsWithTheInstrumentsNameAndAnEmptyHistoryPostsNoRecordedCandles) {
  Connect();
  auto store = NewStore();
  // A trade recorded an hour ago would give the back-fill a gap to close; the empty bar history
  // must still prevent it.
  store->Save("ES", std::vector<core::Tick>{{Now() - 3600, 5000, 1}});
  MakeDriver(store);
  Start();
  ASSERT_TRUE(SawStatus("IBKR · ESZ6"));
  ASSERT_TRUE(input_.WaitFor(Event::History, 0));
  // Something that must not happen cannot be waited for, so unwanted events get a moment to show
  // up.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(input_.CountOf(Event::History), 0u);
  EXPECT_EQ(input_.CountOf(Event::Recorded), 0u);
  EXPECT_TRUE(tws_.RequestsWithId(kReqHistoricalTicks).empty()) << "no history, no back-fill";

  // Opens one candle before the recorded trade: at 10000 the bar opens at 9900 - 3900 = 6000, and
  // the trade at 6400 falls in the candle from 6300.
  SetBars({{.Time = std::to_string(static_cast<int64_t>(Now()) / 300 * 300 - 3900),
            .Open = 5000,
            .High = 5001,
            .Low = 4999,
            .Close = 5000,
            .Volume = 10}});
  Start();
  ASSERT_TRUE(SawStatus("IBKR · ES"));
  ASSERT_TRUE(input_.WaitFor(Event::Recorded, 1));
  const std::vector<std::string> seen = statuses_.Values();
  const auto resolving = std::find(seen.rbegin(), seen.rend(), kResolving);
  ASSERT_NE(resolving, seen.rend());
  // base() of a reverse iterator points one past the element found, so one step back lands on the
  // last resolving text. Everything from there belongs to the second start: index 0 is that text
  // and index 1 the contract's name.
  const std::vector<std::string> second_start(resolving.base() - 1, seen.end());
  ASSERT_GE(second_start.size(), 3u);
  EXPECT_EQ(second_start[1], "IBKR · ESZ6");
  EXPECT_EQ(second_start.back(), "IBKR · ES");
}

TEST_F(IbkrFeedDriverTest, ReloadingAPaneWaitsForTheContract) {
  // Contract requests now get no answer, which keeps the driver at the resolving stage.
  tws_.OnRequest(kReqContractData, [](const TwsRequest&) { return std::vector<TwsFields>{}; });
  Connect();
  MakeDriver(nullptr);
  Start();
  ASSERT_TRUE(SawStatus(kResolving));
  bool started = false;
  // Unlike a reload before the connection is up, this one runs its start callback, yet it still
  // returns false and delivers no candles.
  EXPECT_FALSE(driver_->ReloadPanel(
      core::Timeframes::H1, 5, [&] { started = true; }, [](auto) { FAIL(); }, [](auto) { FAIL(); },
      false));
  EXPECT_TRUE(started);
}

TEST_F(IbkrFeedDriverTest, AFailedBindingShowsTheWaitingTextAndTheNextChangeBindsAgain) {
  Connect();
  FailingInput input;
  MakeDriver(nullptr, &input);
  Start();
  // The exception is thrown inside Start, so the resolving text never appears and the status stays
  // at waiting.
  EXPECT_EQ(statuses_.Values(), std::vector<std::string>{kWaiting});
  EXPECT_EQ(LogLinesWith("No se pudieron pedir a IBKR los datos de ES"), 1);
  // Any change of the connection makes the driver try again, and by now the input has used up its
  // one failure.
  ChangeTheConnection();
  EXPECT_TRUE(SawStatus("IBKR · ESZ6"));
}

TEST_F(IbkrFeedDriverTest, AReconnectNeverCountsATradeTwice) {
  Connect();
  // Half an hour back, rounded down to a candle boundary: at 10000 this is 8100. The three candles
  // from base on therefore lie in the past.
  const double base = std::floor((Now() - 1800) / 300) * 300;
  auto store = NewStore();
  // Recorded in an earlier run: the footprint of the candle before the live ones.
  store->Save("ES", std::vector<core::Tick>{{base - 295, 5000, 9}});
  // The bars end with the candle at base - 300, so volume from base on can come only from trades.
  SetBars({{.Time = std::to_string(static_cast<int64_t>(base) - 600),
            .Open = 5000,
            .High = 5000,
            .Low = 5000,
            .Close = 5000,
            .Volume = 50},
           {.Time = std::to_string(static_cast<int64_t>(base) - 300),
            .Open = 5000,
            .High = 5000,
            .Low = 5000,
            .Close = 5000,
            .Volume = 50}});
  MakeDriver(store);
  Start();
  ASSERT_TRUE(SawStatus("IBKR · ES"));

  const int first = TradesSubscription(0);
  Trade(base + 10, 5000.25, 1, first);
  Trade(base + 20, 5000.5, 2, first);
  Trade(base + 310, 5000.75, 3, first);
  // The live trades must have reached the input before the link is cut, or the test would not
  // cover trades that are both live and back-filled.
  ASSERT_TRUE(input_.WaitFor(Event::Ticks, 3));

  tws_.CloseClient();
  // Traded while the link was down: only the back-fill brings them.
  Trade(base + 320, 5001, 4, std::nullopt);
  Trade(base + 610, 5001.25, 5, std::nullopt);
  // The second appearance of this text marks the end of the back-fill after the reconnect.
  ASSERT_TRUE(SawStatus("IBKR · ES", 2));
  // The reconnect opens a new subscription, so the last trade is sent with the second id.
  Trade(base + 620, 5001.5, 6, TradesSubscription(1));
  ASSERT_TRUE(input_.WaitFor(Event::Ticks, 4));

  const std::vector<core::FootprintCandle> candles = ChartCandles();
  // Each volume is the sum of the trades in its candle, counted once: 1 + 2, then 3 live + 4
  // back-filled, then 5 back-filled + 6 live. Counting the live trades again from the tape would
  // give 6 in the first candle.
  const struct {
    double OpenTime;
    double Volume;
  } expected[] = {{base, 3}, {base + 300, 7}, {base + 600, 11}};
  for (const auto& want : expected) {
    const core::FootprintCandle* candle = CandleAt(candles, want.OpenTime);
    ASSERT_NE(candle, nullptr) << want.OpenTime - base;
    EXPECT_EQ(candle->TotalVolume, want.Volume) << want.OpenTime - base;
  }
  const core::FootprintCandle* older = CandleAt(candles, base - 300);
  ASSERT_NE(older, nullptr);
  const core::PriceLevel* level = older->LevelAt(5000);
  ASSERT_NE(level, nullptr) << "the recorded footprint came back after the reloaded history";
  // The bar has a volume of 50 and the recorded trade a size of 9, so 9 at this price shows that
  // the level comes from the recording.
  EXPECT_EQ(level->BuyVolume + level->SellVolume, 9);
}

// The window closes while a pane's reload loads its recorded candles: the engines go once the
// driver has stopped.
TEST_F(IbkrFeedDriverTest, StoppingWaitsForAPanesRecordedLoadAndNothingReachesThePaneAfter) {
  const double base = std::floor((Now() - 3600) / 300) * 300;
  SetBars({{.Time = std::to_string(static_cast<int64_t>(base) - 300),
            .Open = 5000,
            .High = 5000,
            .Low = 5000,
            .Close = 5000,
            .Volume = 10}});
  auto store = NewStore();
  store->Save("ES", std::vector<core::Tick>{{base + 10, 5000, 1}});
  Connect();
  MakeDriver(store);
  test::StepPauses<ReloadStep> pauses;
  // Set before Start so that the hook is in place for every reload step.
  driver_->SetStepHook([&pauses](ReloadStep step) { pauses.Reached(step); });
  Start();
  ASSERT_TRUE(SawStatus("IBKR · ES"));

  // Armed only after the start has finished, so the pause holds the pane's reload and not the
  // driver's own loading.
  pauses.PauseAt(ReloadStep::LoadingRecorded);
  std::atomic<int> histories = 0;
  std::atomic<int> recorded = 0;
  ASSERT_TRUE(driver_->ReloadPanel(
      core::Timeframes::M5, 1, {}, [&](std::vector<core::FootprintCandle>) { ++histories; },
      [&](std::vector<core::FootprintCandle>) { ++recorded; }, false));
  ASSERT_TRUE(pauses.WaitUntilHeld(ReloadStep::LoadingRecorded));
  // The pane gets its history before the recorded candles are loaded.
  EXPECT_EQ(histories.load(), 1);

  // Stays at -1 until Stop has returned, then holds how many recorded loads had ended at that
  // moment.
  std::atomic<int> done_when_stopped = -1;
  // Stop waits for the held load, so it runs in a thread of its own while this one releases the
  // pause.
  std::thread closing([&] {
    driver_->Stop();
    done_when_stopped = pauses.Times(ReloadStep::RecordedDone);
  });
  // The binding's gate is closed before its live subscriptions are cancelled.
  const bool ending = tws_.WaitForRequest(kCancelTickByTick).has_value();
  pauses.Resume(ReloadStep::LoadingRecorded);
  closing.join();
  ASSERT_TRUE(ending);
  ASSERT_TRUE(test::Eventually([&] { return pauses.Times(ReloadStep::RecordedDone) == 1; }));
  EXPECT_EQ(done_when_stopped.load(), 1) << "Stop returns once the load has ended";
  EXPECT_EQ(recorded.load(), 0) << "nothing reaches the pane once its binding has ended";
  EXPECT_EQ(histories.load(), 1);
}

}  // namespace
}  // namespace vc::app
