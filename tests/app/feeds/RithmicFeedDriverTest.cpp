/*
 * Checks the live Rithmic feed, from connection to chart input, against a fake gateway whose
 * answers the tests script. A test connects, makes the driver and starts it in the order it wants
 * to examine, then compares the statuses, the log lines, the requests the gateway received and the
 * events in the input. Answers arrive later than the calls that cause them, so most results are
 * awaited. The later tests cover what must hold after a failed binding, a reconnect and a window
 * closed during a load.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <thread>

#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "VelmorinCharts.App/feeds/RithmicFeedDriver.h"
#include "app/brokers/RithmicConnectionFixture.h"
#include "app/feeds/FeedDriverFixture.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/ChartGroup.h"
#include "core/marketdata/IHistoryCache.h"
#include "rithmic/proto/last_trade.pb.h"
#include "rithmic/proto/response_front_month_contract.pb.h"
#include "rithmic/proto/response_login.pb.h"
#include "rithmic/proto/response_market_data_update.pb.h"
#include "rithmic/proto/response_time_bar_replay.pb.h"
#include "support/FutureWait.h"
#include "support/StepPauses.h"
#include "support/rithmic/DemoRithmicProfile.h"

namespace vc::app {
namespace {

using Event = RecordingInput::Event;
using test::kTickerPlant;
using vc::test::FakeRithmic;
using vc::test::FakeRithmicReceived;
using Replies = std::vector<FakeRithmic::Reply>;

// Template ids of the requests; the answers built below carry the following number, 114 and 203.
constexpr int kFrontMonth = 113;
constexpr int kTimeBarReplay = 202;
// Statuses are compared as whole strings, so these texts must match the driver's to the letter.
constexpr const char* kWaiting = "Esperando conexión con Rithmic (abre Conexiones)";
constexpr const char* kNoMarketData =
    "Rithmic conectado, pero sin datos de mercado (mira los mensajes en Conexiones)";
constexpr const char* kResolving = "Resolviendo contrato…";

// {"0"} with a symbol is an answer that succeeds; a refusal gives an error code, its text and an
// empty symbol.
FakeRithmic::Reply FrontMonth(std::vector<std::string> codes, const std::string& symbol) {
  auto answer = std::make_shared<rti::ResponseFrontMonthContract>();
  answer->set_template_id(114);
  answer->set_symbol("ES");
  answer->set_exchange("CME");
  answer->set_trading_symbol(symbol);
  for (const std::string& code : codes) answer->add_rp_code(code);
  return answer;
}

FakeRithmic::Reply Bar(double open_time) {
  auto bar = std::make_shared<rti::ResponseTimeBarReplay>();
  bar->set_template_id(203);
  // The marker holds whole seconds, so any fraction of the time is lost. No response code is set:
  // that is what sets a bar apart from the closing message.
  bar->set_marker(static_cast<int>(open_time));
  bar->set_open_price(5000);
  bar->set_high_price(5000);
  bar->set_low_price(5000);
  bar->set_close_price(5000);
  bar->set_volume(50);
  return bar;
}

// Ends a replay: a response code and no bar. Sent even when there are no bars, as the answer to an
// empty history.
FakeRithmic::Reply ReplayEnd() {
  auto closing = std::make_shared<rti::ResponseTimeBarReplay>();
  closing->set_template_id(203);
  closing->add_rp_code("0");
  return closing;
}

rti::LastTrade Trade(double time, double price, int size) {
  rti::LastTrade trade;
  trade.set_template_id(150);
  trade.set_symbol("ESZ6");
  trade.set_exchange("CME");
  trade.set_trade_price(price);
  trade.set_trade_size(size);
  // Whole seconds only; a trade stamped with Now() loses its fraction.
  trade.set_ssboe(static_cast<int>(time));
  return trade;
}

// A chart input whose side panes cannot be listed the first time it is asked.
class FailingInput : public RecordingInput {
 public:
  std::vector<core::SideHistorySink> SideHistorySinks(const core::Timeframe&) override {
    // fetch_sub returns the value before the subtraction: 1 on the first call, which throws, then
    // 0 and below, which answer with no panes.
    if (failures_left.fetch_sub(1) > 0) throw std::runtime_error("paneles no disponibles");
    return {};
  }
  std::atomic<int> failures_left = 1;
};

enum class CacheStep {
  Read,  // a history load asks the cache what it holds
};

// A history cache that holds nothing, where a test can hold the thread that reads it.
class HoldingCache : public core::IHistoryCache {
 public:
  std::optional<double> NewestOpenTime(const std::string&, const std::string&,
                                       std::string_view) const override {
    // Both this query and CoveredFrom report the step, so a load is held whichever of them it
    // makes first.
    Pauses.Reached(CacheStep::Read);
    return std::nullopt;
  }
  std::optional<double> CoveredFrom(const std::string&, const std::string&,
                                    std::string_view) const override {
    Pauses.Reached(CacheStep::Read);
    return std::nullopt;
  }
  std::vector<core::FootprintCandle> Load(const std::string&, const std::string&, std::string_view,
                                          double, double) const override {
    return {};
  }
  int Store(const std::string&, const std::string&, const core::Timeframe&,
            std::span<const core::FootprintCandle>, double, std::optional<double>) const override {
    return 0;
  }

  // Mutable because the cache interface is const, while holding a thread changes the state kept
  // here.
  mutable vc::test::StepPauses<CacheStep> Pauses;
};

// A Rithmic connection over the fake gateway, whose market data answers ESZ6 as the front month,
// takes every subscription and answers history replays with the test's bars.
class RithmicFeedDriverTest : public FeedDriverFixture, public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::TrustTheFakeGateway(); }

  RithmicFeedDriverTest() {
    // Answers are set up before any test connects; a test may replace one later with another
    // OnRequest.
    fake_.ServeTradingUser(vc::test::FakeTradingUser{});
    fake_.OnRequest(kFrontMonth,
                    [](const FakeRithmicReceived&) { return Replies{FrontMonth({"0"}, "ESZ6")}; });
    fake_.OnRequest(100, [](const FakeRithmicReceived&) {
      auto answer = std::make_shared<rti::ResponseMarketDataUpdate>();
      answer->set_template_id(101);
      answer->add_rp_code("0");
      return Replies{answer};
    });
    fake_.OnRequest(kTimeBarReplay, [this](const FakeRithmicReceived&) {
      Replies replies;
      // Read at each request, so a test can set the bar after the fixture is built. At 0 the
      // replay holds just its closing message.
      if (const double bar = bar_time_.load(); bar != 0) replies.push_back(Bar(bar));
      replies.push_back(ReplayEnd());
      return replies;
    });
  }

  core::Connection Profile() const {
    core::Connection profile = vc::test::DemoRithmicProfile(fake_);
    profile.MarketDataProvider = true;
    return profile;
  }

  std::optional<std::string> Connect() {
    QFuture<std::optional<std::string>> connected = connection_->ConnectAsync(Profile());
    // A timeout gives a text of its own, so it can't pass for nullopt, which means connected.
    if (!vc::test::WaitFinished(connected)) return "(sin terminar)";
    return connected.result();
  }

  ~RithmicFeedDriverTest() override {
    // The driver refers to the connection and goes first. Both end before the members do, among
    // them bar_time_, which the gateway's answers read.
    driver_.reset();
    connection_.reset();
  }

  void MakeDriver(std::shared_ptr<storage::TickStore> store, core::IChartInput* input = nullptr) {
    // Without an input of its own the driver feeds the fixture's input_; the last argument leaves
    // it without a history cache.
    driver_ = std::make_unique<RithmicFeedDriver>(*connection_, input ? *input : input_,
                                                  std::move(store), nullptr);
    // Connected before Start, so that the first status, set during Start, is recorded too.
    QObject::connect(driver_.get(), &RithmicFeedDriver::StatusChanged,
                     [this](const QString& text) { statuses_.Add(text.toStdString()); });
  }

  void Start() { driver_->Start(core::Instruments::Get("ES"), core::Timeframes::M5, 1); }

  FakeRithmic fake_;
  std::unique_ptr<RithmicConnection> connection_ = std::make_unique<RithmicConnection>();
  std::unique_ptr<RithmicFeedDriver> driver_;
  std::atomic<double> bar_time_ = 0;  // none while 0
};

TEST_F(RithmicFeedDriverTest, ConnectedWithoutMarketDataItSaysSo) {
  // Refuses the login on the ticker plant alone, so connecting as a whole still succeeds, as the
  // test asserts.
  fake_.OnRequest(
      10,
      [](const FakeRithmicReceived&) {
        auto refusal = std::make_shared<rti::ResponseLogin>();
        refusal->set_template_id(11);
        refusal->add_rp_code("13");
        refusal->add_rp_code("permission denied");
        return Replies{refusal};
      },
      kTickerPlant);
  MakeDriver(nullptr);
  Start();
  EXPECT_EQ(statuses_.Values(), std::vector<std::string>{kWaiting});
  ASSERT_EQ(Connect(), std::nullopt);
  EXPECT_TRUE(SawStatus(kNoMarketData));
  // Without market data there is nobody to ask, so no contract request may go out.
  EXPECT_TRUE(fake_.ReceivedWithTemplate(kFrontMonth).empty());
}

TEST_F(RithmicFeedDriverTest, TheSameHubTwiceMakesOneMarketData) {
  ASSERT_EQ(Connect(), std::nullopt);
  MakeDriver(nullptr);
  Start();
  ASSERT_TRUE(SawStatus("Rithmic · ESZ6"));
  // The messages touch the connection but leave its hub the same, so the contract must not be
  // asked for again.
  connection_->AddMessage("otro aviso");
  connection_->AddMessage("y otro");
  EXPECT_EQ(fake_.ReceivedWithTemplate(kFrontMonth).size(), 1u);
  EXPECT_EQ(statuses_.Values(), (std::vector<std::string>{kResolving, "Rithmic · ESZ6"}));
  // A trade still gets through, so the one binding is alive and not merely unrepeated.
  fake_.Push(Trade(Now(), 5000.25, 2), kTickerPlant);
  EXPECT_TRUE(input_.WaitFor(Event::Ticks, 1));
  EXPECT_EQ(input_.CountOf(Event::Recorded), 0u) << "no tick store";
}

TEST_F(RithmicFeedDriverTest, AStartFailingAfterARebindingIsLoggedButNotShown) {
  ASSERT_EQ(Connect(), std::nullopt);
  // Holds the answers so that both starts are waiting at the same time.
  fake_.Hold(kFrontMonth);
  MakeDriver(nullptr);
  Start();
  ASSERT_TRUE(fake_.WaitForReceived(kFrontMonth, 0));
  Start();  // the first binding ends while its start waits
  ASSERT_TRUE(fake_.WaitForReceived(kFrontMonth, 1));
  // Replaced before the release, so that both held requests are answered with the refusal.
  fake_.OnRequest(kFrontMonth, [](const FakeRithmicReceived&) {
    return Replies{FrontMonth({"13", "permission denied"}, "")};
  });
  fake_.ReleaseHeld(kFrontMonth);
  // Waits for both failures in the log before counting the statuses, or the outdated one could
  // still be on its way.
  ASSERT_TRUE(vc::test::Eventually([&] {
    return LogLinesWith("No se pudieron pedir a Rithmic los datos de ES") == 2;
  })) << LogLinesWith("No se pudieron pedir a Rithmic los datos de ES")
      << " " << testing::PrintToString(statuses_.Values());
  std::vector<std::string> shown;
  for (const std::string& status : statuses_.Values()) {
    // Failures begin with "Rithmic: ", whereas success reads "Rithmic · ESZ6" and is left out.
    if (status.starts_with("Rithmic: ")) shown.push_back(status);
  }
  EXPECT_EQ(shown.size(), 1u) << "only the current binding's failure";
}

TEST_F(RithmicFeedDriverTest, AFailedBindingUnbindsAndTheNextChangeBindsAgain) {
  ASSERT_EQ(Connect(), std::nullopt);
  // The hub closes behind the connection's back: creating market data on it fails.
  ASSERT_TRUE(vc::test::WaitFinished(connection_->DataHub()->DisposeAsync()));
  MakeDriver(nullptr);
  Start();
  // The failure goes to the log, and the status is the waiting one, as if nothing were connected.
  EXPECT_EQ(statuses_.Values(), std::vector<std::string>{kWaiting});
  EXPECT_EQ(LogLinesWith("No se pudieron pedir a Rithmic los datos de ES"), 1);

  // Here the binding fails for another reason: listing the side panes throws.
  FailingInput input;
  RithmicFeedDriver other(*connection_, input, nullptr, nullptr);
  other.Start(core::Instruments::Get("ES"), core::Timeframes::M5, 1);
  // The log count runs on from the first driver, so 2 means one failure each.
  EXPECT_EQ(LogLinesWith("No se pudieron pedir a Rithmic los datos de ES"), 2);
  // Connecting again is the change on which both drivers bind anew; the second input now lists its
  // panes without throwing.
  ASSERT_EQ(Connect(), std::nullopt);
  EXPECT_TRUE(SawStatus("Rithmic · ESZ6"));
  // One request from each driver. statuses_ follows only the first, so the second driver's
  // recovery shows here.
  EXPECT_TRUE(
      vc::test::Eventually([&] { return fake_.ReceivedWithTemplate(kFrontMonth).size() == 2; }));
}

TEST_F(RithmicFeedDriverTest, AReconnectNeverCountsATradeTwice) {
  const double base = std::floor((Now() - 1800) / 300) * 300;
  // The history bar opens 600 s before base, clear of the two candles whose volumes are checked.
  bar_time_.store(base - 600);
  auto store = NewStore();
  store->Save("ES", std::vector<core::Tick>{{base - 295, 5000, 9}});
  ASSERT_EQ(Connect(), std::nullopt);
  MakeDriver(store);
  Start();
  ASSERT_TRUE(SawStatus("Rithmic · ESZ6"));
  // Awaited before the trades are pushed, so that they come in live and not through the first
  // recorded post.
  ASSERT_TRUE(input_.WaitFor(Event::Recorded, 1));
  fake_.Push(Trade(base + 10, 5000.25, 1), kTickerPlant);
  fake_.Push(Trade(base + 20, 5000.5, 2), kTickerPlant);
  fake_.Push(Trade(base + 310, 5000.75, 3), kTickerPlant);
  ASSERT_TRUE(input_.WaitFor(Event::Ticks, 3));

  ASSERT_TRUE(vc::test::WaitFinished(connection_->DisconnectAsync()));
  ASSERT_EQ(Connect(), std::nullopt);
  ASSERT_TRUE(SawStatus("Rithmic · ESZ6", 2));
  // The second recorded post comes from a store that may now hold the trades of the first
  // connection, which the chart has already seen live.
  ASSERT_TRUE(input_.WaitFor(Event::Recorded, 2));
  fake_.Push(Trade(base + 320, 5001, 4), kTickerPlant);
  ASSERT_TRUE(input_.WaitFor(Event::Ticks, 4));

  const std::vector<core::FootprintCandle> candles = ChartCandles();
  // 1 + 2 lots fall into the candle at base and 3 + 4 into the next. Counting the earlier trades
  // twice would give 6 and 10.
  for (const auto& [open_time, volume] : {std::pair{base, 3.0}, std::pair{base + 300, 7.0}}) {
    const core::FootprintCandle* candle = CandleAt(candles, open_time);
    ASSERT_NE(candle, nullptr) << open_time - base;
    EXPECT_EQ(candle->TotalVolume, volume) << open_time - base;
  }
}

// The window closes while its history still loads: the load ends later on a pool thread, and
// the side pane's engine, a QObject of the UI thread, is still destroyed there.
TEST_F(RithmicFeedDriverTest, AHistoryLoadOutlivingTheWindowLetsThePaneEngineGoOnItsOwnThread) {
  const core::InstrumentPtr es = core::Instruments::Get("ES");
  auto main = std::make_shared<core::ChartEngine>(es, core::Timeframes::M5, 33);
  auto side = std::make_shared<core::ChartEngine>(
      es, *core::SideTimeframes::For(core::Timeframes::M5).first, 33);
  auto destroyed_on = std::make_shared<vc::test::Gathered<std::thread::id>>();
  // Connected without a receiver object, so it runs on whichever thread destroys the engine. The
  // record is shared because the handler holds it as well as the test.
  QObject::connect(side.get(), &QObject::destroyed,
                   [destroyed_on] { destroyed_on->Add(std::this_thread::get_id()); });
  auto group =
      std::make_unique<core::ChartGroup>(main, std::vector<core::ChartGroup::EnginePtr>{side});
  auto cache = std::make_shared<HoldingCache>();
  // Set before the start, so that the load can't slip past the cache read.
  cache->Pauses.PauseAt(CacheStep::Read);
  ASSERT_EQ(Connect(), std::nullopt);
  driver_ = std::make_unique<RithmicFeedDriver>(*connection_, *group, nullptr, cache);
  Start();
  ASSERT_TRUE(cache->Pauses.WaitUntilHeld(CacheStep::Read));

  // The window's disposal: the feed stops, then the group and the engines go.
  driver_.reset();
  group.reset();
  main->Dispose();
  side->Dispose();
  main.reset();
  side.reset();
  // The test has given up its own references by now, so the load, once it goes on, is what still
  // kept the pane's engine alive.
  cache->Pauses.Resume(CacheStep::Read);

  // Runs this thread's events while waiting: a destruction handed over from the pool thread needs
  // them to take place here.
  ASSERT_TRUE(vc::test::RunEventsUntil([&] { return destroyed_on->Count() == 1; }));
  EXPECT_EQ(destroyed_on->Values().front(), std::this_thread::get_id());
}

}  // namespace
}  // namespace vc::app
