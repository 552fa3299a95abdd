/*
 * Drives a chart window whose market data comes from IBKR or Rithmic, each played by a local fake
 * server, and follows it from waiting through cached candles to live history. A shared base holds
 * the saved connections, the cache and the window, and each broker's fixture adds the scripted
 * server and the connection. A saved provider chooses the source, so it must be stored before the
 * window opens. Results reach the window through the event loop, which the tests keep turning
 * while they wait, and they tell one load from the next by comparing counters taken before and
 * after.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "app/brokers/RithmicConnectionFixture.h"
#include "core/trading/NoCopyGroups.h"
#include "rithmic/proto/response_front_month_contract.pb.h"
#include "rithmic/proto/response_market_data_update.pb.h"
#include "rithmic/proto/response_time_bar_replay.pb.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/Polling.h"
#include "support/TempDataFolder.h"
#include "support/TwsMessages.h"
#include "support/rithmic/DemoRithmicProfile.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using vc::test::TwsFields;
using vc::test::TwsMessages;
using vc::test::TwsRequest;

constexpr int kReqContractData = 9;
constexpr int kReqHistoricalData = 20;
// Index of the bar size among a history request's fields. The reload test uses it to tell one
// chart's requests from another's.
constexpr size_t kBarSizeField = 15;
const QString kLoading = QStringLiteral("Cargando datos…");
const QString kCachedPrefix = QStringLiteral("Sin conexión · velas de la caché hasta ");

double Now() { return static_cast<double>(QDateTime::currentSecsSinceEpoch()); }

// The open time of a recent M5 bar.
double RecentBar() { return std::floor((Now() - 3600) / 300) * 300; }

// What a chart window shows over live brokers: saved connections, a history cache and one
// window, plus ways to wait on the UI thread.
class BrokerWindowFixture {
 protected:
  // The folder must exist before the cache opens its database there, since SQLite creates the file
  // but not the directory above it.
  BrokerWindowFixture() { QDir().mkpath(QString::fromStdString(folder_.DataFolder())); }
  // Derived fixtures delete the window themselves and set the pointer to null, which makes this
  // delete a no-op for them. The deferred deletes are then posted while the folder, the store and
  // the destinations are still alive.
  virtual ~BrokerWindowFixture() {
    delete window_;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void Save(core::Connection connection) { store_.Add(connection); }

  // Holds a single M5 candle opening at the given time, so the status line can be predicted
  // exactly: it must name this bar as the last one.
  std::shared_ptr<storage::HistoryCache> CacheWithBarAt(double open) {
    auto cache = std::make_shared<storage::HistoryCache>(folder_.DataFolder() + "/history.sqlite");
    cache->Store("ES", "ESH6", core::Timeframes::M5,
                 std::vector{core::FootprintCandle(open, 5000, 5001, 4999, 5000, 0.25)}, open,
                 std::nullopt);
    return cache;
  }

  // Does not call show(), so the tests ask widgets for isHidden(), which tells a child's own
  // state, and not for isVisible(), which also depends on the window being on screen. The broker
  // pointers are borrowed, so the connections must outlive the window.
  ChartWindow& Open(IbkrConnection* ibkr, RithmicConnection* rithmic,
                    std::shared_ptr<storage::HistoryCache> cache) {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 3;
    inputs.Destinations = &destinations_;
    inputs.Ibkr = ibkr;
    inputs.Rithmic = rithmic;
    inputs.HistoryCache = std::move(cache);
    window_ = new ChartWindow(std::move(inputs));
    return *window_;
  }

  // The test runs on the UI thread, so a plain sleep would block the very events it waits for.
  // Each try first processes pending events and then asks the predicate again.
  template <typename Predicate>
  static bool Until(Predicate predicate) {
    return vc::test::Eventually([&] {
      QCoreApplication::processEvents();
      return predicate();
    });
  }

  // Both parts matter: a hidden shield can still carry a title, as the Rithmic test shows after a
  // restart, so the text alone does not prove that the chart is covered.
  bool Covered(const QString& title) const {
    return !window_->Shield()->isHidden() &&
           window_->Shield()->State().Title() == title.toStdString();
  }
  // Read from the main engine's latest snapshot. Tests keep an earlier value and wait for a larger
  // one, which proves that a new load arrived and not just that candles are present.
  int64_t HistoryLoads() const { return window_->MainEngine()->Latest()->HistoryLoads; }

  static QString CachedStatus(double open) {
    return kCachedPrefix + QDateTime::fromSecsSinceEpoch(static_cast<qint64>(open))
                               .toString(QStringLiteral("dd/MM HH:mm"));
  }

  vc::test::TempDataFolder folder_;
  core::ConnectionStore store_{folder_.DataFolder() + "/connections.json"};
  core::NoCopyGroups groups_;
  core::TradingDestinations destinations_{store_, groups_};
  ChartWindow* window_ = nullptr;
};

// An IBKR connection over FakeTws that lists one ES future and answers history requests with
// one recent bar, at once or when the test says so.
class ChartWindowIbkrSourceTest : public BrokerWindowFixture, public ::testing::Test {
 protected:
  ChartWindowIbkrSourceTest() {
    // The reply must carry the id of its request. It is field 1 in a contract request but field 0
    // in a history request, so the two handlers read different positions.
    tws_.OnRequest(kReqContractData, [](const TwsRequest& request) {
      return TwsMessages::EsFutureContract(std::stoi(request.Fields[1]));
    });
    tws_.OnRequest(kReqHistoricalData, [this](const TwsRequest& request) {
      // An empty reply leaves the request open. It stays in the fake server's list, from which
      // AnswerHistory can answer it later.
      if (!answer_history_) return std::vector<TwsFields>{};
      return History(request);
    });
  }
  // The window goes first because it holds plain pointers to ibkr_ and rithmic_. Leaving it to the
  // base destructor would be too late, since this class's members are destroyed before that one
  // runs. The null keeps the base from deleting it twice.
  ~ChartWindowIbkrSourceTest() override {
    delete window_;
    window_ = nullptr;
    ibkr_.reset();
  }

  // One bar a day old, whatever the bar size.
  static std::vector<TwsFields> History(const TwsRequest& request) {
    const int id = std::stoi(request.Fields[0]);
    // Integer division drops the time of day, so the bar opens at the previous UTC midnight. With
    // a clock of 1700000100, 1700000100 / 86400 is 19675, which gives 1699920000, and one day less
    // is 1699833600.
    const std::vector<TwsMessages::BarFields> bars = {
        {.Time = std::to_string(static_cast<int64_t>(Now()) / 86400 * 86400 - 86400),
         .Open = 5000,
         .High = 5001,
         .Low = 4999,
         .Close = 5000,
         .Volume = 10}};
    return {TwsMessages::HistoricalData(id, bars), TwsMessages::HistoricalDataEnd(id, "", "")};
  }

  // Answers the history requests not answered yet.
  void AnswerHistory() {
    // The list holds all history requests so far, and answered_ remembers where the last call
    // stopped. Repeated calls therefore answer each request once, to the client that sent it. It
    // is meant for tests that turn answer_history_ off, as the handler replies by itself
    // otherwise.
    const std::vector<TwsRequest> requests = tws_.RequestsWithId(kReqHistoricalData);
    for (; answered_ < requests.size(); ++answered_) {
      const TwsRequest& request = requests[answered_];
      for (const TwsFields& message : History(request)) tws_.SendTo(request.ClientId, message);
    }
  }

  void Connect() {
    QFuture<std::optional<std::string>> connected =
        ibkr_->ConnectAsync(ibkr::TwsConnectionSettings{"127.0.0.1", tws_.Port(), 1230, "", "CME"});
    // A finished future alone is not success: the result carries an error text on failure and is
    // empty when the connection is up.
    ASSERT_TRUE(vc::test::WaitFinished(connected));
    ASSERT_EQ(connected.result(), std::nullopt);
  }

  // The flag matters when the window opens before the link is up: with it the charts expect a
  // connection and wait under the cover.
  void SaveProvider(bool auto_connect) {
    core::Connection tws;
    tws.Name = "TWS";
    tws.Kind = core::ConnectionKind::Ibkr;
    tws.Host = "127.0.0.1";
    tws.Port = tws_.Port();
    tws.AutoConnect = auto_connect;
    tws.MarketDataProvider = true;
    Save(tws);
  }

  ChartWindow& Open(std::shared_ptr<storage::HistoryCache> cache = nullptr) {
    return BrokerWindowFixture::Open(ibkr_.get(), &rithmic_, std::move(cache));
  }

  vc::test::FakeTws tws_;
  std::atomic<bool> answer_history_ = true;
  size_t answered_ = 0;
  std::unique_ptr<IbkrConnection> ibkr_ = std::make_unique<IbkrConnection>(
      std::nullopt,
      IbkrConnectionTimings{.HandshakeWait = 20s, .ReconnectPeriod = 50ms, .LatencyPeriod = 50ms});
  RithmicConnection rithmic_;
};

TEST_F(ChartWindowIbkrSourceTest, TheSavedProviderMovesTheWindowToIbkrCoveredUntilItsHistory) {
  // Turned off before connecting and opening, so no reply can lift the cover before the checks
  // below have seen it.
  answer_history_ = false;
  Connect();
  SaveProvider(false);
  ChartWindow& window = Open();
  EXPECT_EQ(window.CurrentSource(), core::ChartSource::Ibkr);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("VelmorinCharts · ES · IBKR"));
  EXPECT_TRUE(window.StartupCoverUp());
  EXPECT_TRUE(Covered(kLoading));

  ASSERT_TRUE(tws_.WaitForRequest(kReqHistoricalData).has_value());
  // Gives a cover that lifts too early a chance to do so. The request is out but unanswered, so
  // the charts must still be waiting after these rounds.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(Covered(kLoading));
  // Answering inside the loop picks up requests that arrive after the first pass, such as those of
  // the side panes.
  ASSERT_TRUE(Until([&] {
    AnswerHistory();
    return window.Shield()->isHidden();
  }));
  EXPECT_GE(HistoryLoads(), 1);
}

TEST_F(ChartWindowIbkrSourceTest, WithTwsDownCachedCandlesShowUntilItComesBackLive) {
  // The provider is saved as automatic but nothing connects yet, so the window first waits and
  // then falls back to the cached bar.
  SaveProvider(true);
  const double open = RecentBar();
  ChartWindow& window = Open(CacheWithBarAt(open));
  EXPECT_EQ(window.CurrentSource(), core::ChartSource::Ibkr);
  // An automatic connection is on its way: the charts wait for it.
  EXPECT_TRUE(window.StartupCoverUp());
  EXPECT_TRUE(Covered(kLoading));

  ASSERT_TRUE(Until([&] { return window.ShowingCachedHistory(); }));
  EXPECT_EQ(window.FeedStatusText()->text(), CachedStatus(open));
  EXPECT_FALSE(window.StartupCoverUp());
  EXPECT_TRUE(window.Shield()->isHidden());
  // Taken once the cached candles are on show, so the later comparison can only be met by a
  // further load, the one from the live connection.
  const int64_t cached_loads = HistoryLoads();

  Connect();
  ASSERT_TRUE(Until([&] { return !window.ShowingCachedHistory(); }));
  ASSERT_TRUE(Until([&] { return HistoryLoads() > cached_loads && window.Shield()->isHidden(); }));
  EXPECT_FALSE(window.FeedStatusText()->text().startsWith(kCachedPrefix));
  EXPECT_FALSE(window.ShowingCachedHistory());
}

TEST_F(ChartWindowIbkrSourceTest, AConnectionThatFailsLiftsTheStartupCover) {
  answer_history_ = false;
  Connect();
  SaveProvider(true);
  ChartWindow& window = Open();
  ASSERT_TRUE(Covered(kLoading));
  // The window sees the connection up, then the link goes away.
  tws_.Send(TwsMessages::Error(-1, 2104, "aviso"));
  // The message is a marker sent over the same link. Once its text is in RecentMessages the
  // connection is known to be working, and the rounds below let the window notice it before the
  // link is cut.
  ASSERT_TRUE(Until([&] {
    const std::vector<std::string> messages = ibkr_->RecentMessages();
    return !messages.empty() && messages.back().ends_with("aviso");
  }));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(Covered(kLoading));
  ibkr_->Disconnect();
  ASSERT_TRUE(Until([&] { return window.Shield()->isHidden(); }));
  EXPECT_FALSE(window.StartupCoverUp());
  // No load was counted, so it was the lost connection that lifted the cover, not a late answer.
  EXPECT_EQ(HistoryLoads(), 0);
}

TEST_F(ChartWindowIbkrSourceTest, AChartReloadOnIbkrWithoutCacheLoadsOnlyThatChartAgain) {
  Connect();
  SaveProvider(false);
  ChartWindow& window = Open();
  SidePane* top = window.Panes()[0];
  // Waits until the shields of all three charts are down and both watched engines have loaded.
  // Otherwise a first load finishing late could pass for the result of the reload.
  ASSERT_TRUE(Until([&] {
    return window.Shield()->isHidden() && top->Shield()->isHidden() &&
           window.Panes()[1]->Shield()->isHidden() && HistoryLoads() >= 1 &&
           top->Engine()->Latest()->HistoryLoads >= 1;
  }));
  const size_t requests = tws_.RequestsWithId(kReqHistoricalData).size();
  const int64_t pane_loads = top->Engine()->Latest()->HistoryLoads;

  emit top->Chart()->ReloadRequested();
  EXPECT_EQ(window.NoticeText(), QStringLiteral("Recargando velas de este panel…"));
  // The cover belongs to the chart that asked: the top pane shows it while the main chart and the
  // bottom pane stay uncovered.
  EXPECT_FALSE(top->Shield()->isHidden());
  EXPECT_EQ(top->Shield()->State().Title(), "Recargando velas…");
  EXPECT_TRUE(window.Shield()->isHidden());
  EXPECT_TRUE(window.Panes()[1]->Shield()->isHidden());
  ASSERT_TRUE(Until([&] { return top->Shield()->isHidden(); }));
  EXPECT_GT(top->Engine()->Latest()->HistoryLoads, pane_loads);
  // Another chart's first load may still be under way on a slow machine: count only what the
  // reload asked for.
  const std::vector<TwsRequest> after = tws_.RequestsWithId(kReqHistoricalData);
  ASSERT_GE(after.size(), requests + 1);
  // Skips the requests made before the reload and counts those with the top pane's bar size. A
  // late request from a chart with another bar size does not disturb the count, which must be
  // exactly 1.
  EXPECT_EQ(std::count_if(after.begin() + static_cast<std::ptrdiff_t>(requests), after.end(),
                          [&](const TwsRequest& request) {
                            return request.Fields[kBarSizeField] == top->Timeframe().IbBarSize;
                          }),
            1);

  const int64_t main_loads = HistoryLoads();
  // The main chart has no pane of its own, so its reload uses the window's shield, and this time
  // the top pane must stay uncovered.
  emit window.Chart()->ReloadRequested();
  EXPECT_TRUE(Covered(QStringLiteral("Recargando velas…")));
  EXPECT_TRUE(top->Shield()->isHidden());
  ASSERT_TRUE(Until([&] { return window.Shield()->isHidden(); }));
  EXPECT_GT(HistoryLoads(), main_loads);
}

// A Rithmic connection over the fake gateway whose market data answers ESZ6 as the front month
// and whose history replays one recent bar.
class ChartWindowRithmicSourceTest : public BrokerWindowFixture, public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so it is in force before a fixture opens a
  // connection to the fake gateway.
  static void SetUpTestSuite() { app::test::TrustTheFakeGateway(); }

  ChartWindowRithmicSourceTest() {
    fake_.ServeTradingUser(vc::test::FakeTradingUser{});
    // Each handler answers with its own reply template, one above the request's: 113 with 114, 100
    // with 101 and 202 with 203.
    fake_.OnRequest(113, [](const vc::test::FakeRithmicReceived&) {
      auto answer = std::make_shared<rti::ResponseFrontMonthContract>();
      answer->set_template_id(114);
      answer->set_symbol("ES");
      answer->set_exchange("CME");
      answer->set_trading_symbol("ESZ6");
      answer->add_rp_code("0");
      return std::vector<vc::test::FakeRithmic::Reply>{answer};
    });
    fake_.OnRequest(100, [](const vc::test::FakeRithmicReceived&) {
      auto answer = std::make_shared<rti::ResponseMarketDataUpdate>();
      answer->set_template_id(101);
      answer->add_rp_code("0");
      return std::vector<vc::test::FakeRithmic::Reply>{answer};
    });
    fake_.OnRequest(202, [](const vc::test::FakeRithmicReceived&) {
      auto bar = std::make_shared<rti::ResponseTimeBarReplay>();
      bar->set_template_id(203);
      // The marker lies 30 minutes after RecentBar, which is itself 60 to 65 minutes back, so the
      // replayed bar is 30 to 35 minutes old and later than the cached one.
      bar->set_marker(static_cast<int>(RecentBar() + 1800));
      bar->set_open_price(5000);
      bar->set_high_price(5000);
      bar->set_low_price(5000);
      bar->set_close_price(5000);
      bar->set_volume(50);
      // Carries a response code and no prices. It ends the replay, so the history counts as
      // complete after one bar.
      auto closing = std::make_shared<rti::ResponseTimeBarReplay>();
      closing->set_template_id(203);
      closing->add_rp_code("0");
      return std::vector<vc::test::FakeRithmic::Reply>{bar, closing};
    });
  }
  // Same order as in the IBKR fixture: the window borrows the connection and must be gone before
  // it is reset.
  ~ChartWindowRithmicSourceTest() override {
    delete window_;
    window_ = nullptr;
    rithmic_.reset();
  }

  // Used both for the saved entry and for the later connection, so the provider the window waits
  // for is the one that connects.
  core::Connection Profile() const {
    core::Connection profile = vc::test::DemoRithmicProfile(fake_);
    profile.MarketDataProvider = true;
    return profile;
  }

  vc::test::FakeRithmic fake_;
  std::unique_ptr<RithmicConnection> rithmic_ = std::make_unique<RithmicConnection>();
};

TEST_F(ChartWindowRithmicSourceTest, WaitingForRithmicShowsCachedCandlesUntilItConnects) {
  Save(Profile());
  const double open = RecentBar();
  // There is no IBKR connection at all, so the source can only follow the saved Rithmic provider,
  // even though that is still down.
  ChartWindow& window = Open(nullptr, rithmic_.get(), CacheWithBarAt(open));
  EXPECT_EQ(window.CurrentSource(), core::ChartSource::Rithmic);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("VelmorinCharts · ES · Rithmic"));
  EXPECT_FALSE(window.StartupCoverUp());  // neither connecting nor expected
  ASSERT_TRUE(Until([&] { return window.ShowingCachedHistory(); }));
  EXPECT_EQ(window.FeedStatusText()->text(), CachedStatus(open));

  window.RestartFeed();
  // The restart prepares the waiting text but leaves the shield hidden, so the title is read
  // directly; Covered would be false here.
  EXPECT_EQ(window.Shield()->State().Title(), "Esperando conexión con Rithmic");
  EXPECT_TRUE(window.Shield()->isHidden());  // nothing is on its way
  // The restart goes through the cache again. The load count is taken only after that, so this
  // second cached load is not mistaken for live history.
  ASSERT_TRUE(Until([&] { return window.ShowingCachedHistory(); }));
  const int64_t cached_loads = HistoryLoads();

  QFuture<std::optional<std::string>> connected = rithmic_->ConnectAsync(Profile());
  ASSERT_TRUE(vc::test::WaitFinished(connected));
  ASSERT_EQ(connected.result(), std::nullopt);
  ASSERT_TRUE(Until([&] { return !window.ShowingCachedHistory(); }));
  // Only the title is checked, because the replay may already have arrived and hidden the shield
  // by now.
  EXPECT_EQ(window.Shield()->State().Title(), kLoading.toStdString());
  ASSERT_TRUE(Until([&] { return HistoryLoads() > cached_loads && window.Shield()->isHidden(); }));
  EXPECT_FALSE(window.ShowingCachedHistory());
}

}  // namespace
}  // namespace vc::app
