/*
 * Runs the tick feed against a scripted TWS and compares what it hands on, written as one text
 * line per event. A started feed asks for the contracts, measures the daily volume of competing
 * futures, reports the chosen contract, subscribes to trades and quotes and loads history, partly
 * from a cache. Contracts and bar scripts must be set before Start, since the answers come on
 * other threads. Tests therefore wait for a line or a request, and drain the connection before
 * claiming that nothing more happened.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <cmath>
#include <map>

#include "core/util/NumberFormat.h"
#include "ibkr/feeds/IbkrTickFeed.h"
#include "ibkr/gateway/GatewayHarness.h"
#include "storage/HistoryCache.h"
#include "support/StepPauses.h"
#include "support/TwsMessages.h"

namespace vc::ibkr {
namespace {

using core::NumberFormat::General;
using test::TwsFields;
using test::TwsMessages;
using test::TwsRequest;
using Lines = std::vector<std::string>;

constexpr int kReqContractData = 9;
constexpr int kReqHistoricalData = 20;
constexpr int kReqTickByTick = 97;
constexpr int kCancelTickByTick = 98;
// Positions after the message id.
constexpr size_t kConIdField = 1;  // historical data and tick-by-tick requests
constexpr size_t kTickTypeField = 13;
constexpr size_t kBarSizeField = 15;
constexpr size_t kDurationField = 16;

// SecType keeps its default. In the tests this instrument goes through the choice among futures,
// while the stock below asks for no volumes.
core::Instrument Mes() {
  core::Instrument mes;
  mes.Symbol = "MES";
  mes.Exchange = "CME";
  mes.TickSize = 0.25;
  mes.PointValue = 5;
  return mes;
}

core::Instrument Apple() {
  core::Instrument apple;
  apple.Symbol = "AAPL";
  apple.Exchange = "SMART";
  apple.SecType = "STK";
  apple.PrimaryExchange = "NASDAQ";
  apple.TickSize = 0.01;
  apple.PointValue = 1;
  return apple;
}

int64_t NowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

// Where a test holds the gateway's reader thread while the feed waits for its contracts.
enum class ListingStep {
  DetailsEnded,  // the contracts are listed; the feed has not looked at them yet
};

// A missing side is written as "-", so it cannot be mistaken for a price of 0.
std::string Text(const std::optional<double>& value) {
  return value ? General(*value) : std::string("-");
}

// A gateway over FakeTws that lists contracts, answers bar requests by bar size and records
// what a feed hands on, one line each.
class IbkrTickFeedTest : public testing::Test {
 protected:
  using BarScript = std::function<std::vector<TwsMessages::BarFields>(const TwsRequest&)>;

  void SetUp() override {
    ASSERT_TRUE(h_.ConnectAndWait());
    h_.Tws.OnRequest(kReqHistoricalData, [this](const TwsRequest& request) {
      std::vector<TwsFields> answer;
      auto script = bar_scripts_.find(request.Fields[kBarSizeField]);
      // A bar size without a script gets neither bars nor an end message, so its request stays
      // open. The tests of the liquidity wait and of Stop rely on that silence.
      if (script == bar_scripts_.end()) return answer;
      const int id = std::stoi(request.Fields[0]);
      answer.push_back(TwsMessages::HistoricalData(id, script->second(request)));
      answer.push_back(TwsMessages::HistoricalDataEnd(id, "", ""));
      return answer;
    });
  }

  void ListContracts(std::vector<TwsMessages::ContractFields> contracts) {
    h_.Tws.OnRequest(kReqContractData, [contracts](const TwsRequest& request) {
      // The id is echoed so that the feed can match the answer to its own request.
      const int id = std::stoi(request.Fields[1]);
      std::vector<TwsFields> answer;
      for (const auto& contract : contracts) {
        answer.push_back(TwsMessages::ContractData(id, {.Contract = contract}));
      }
      answer.push_back(TwsMessages::ContractDataEnd(id));
      return answer;
    });
  }

  std::unique_ptr<IbkrTickFeed> MakeFeed(const core::Instrument& instrument,
                                         const core::Timeframe* timeframe = nullptr, int days = 0,
                                         std::vector<SideHistory> sides = {},
                                         std::shared_ptr<const core::IHistoryCache> cache = {}) {
    HistoryHandler on_history;
    // Without a timeframe the history handler stays empty.
    if (timeframe) {
      on_history = [this](std::vector<core::FootprintCandle> candles) {
        lines_.Add("history " + Closes(candles));
      };
    }
    auto feed = std::make_unique<IbkrTickFeed>(
        *h_.Gateway, instrument,
        [this](const core::Tick& tick) {
          lines_.Add("tick " + General(tick.Timestamp) + " " + General(tick.Price) + " x" +
                     General(tick.Size) + " bid " + Text(tick.Bid) + " ask " + Text(tick.Ask));
        },
        [this](double bid, double ask) {
          lines_.Add("quote " + General(bid) + " " + General(ask));
        },
        [] { return QDate(2025, 3, 1); }, timeframe, days, on_history, std::move(sides),
        std::move(cache));
    // Set before the caller starts the feed, so that no early event is lost.
    feed->OnContractResolved([this](int con_id, const std::string& local_symbol) {
      lines_.Add("resolved " + std::to_string(con_id) + " " + local_symbol);
    });
    feed->OnFailed([this](const std::string& text) { lines_.Add("failed " + text); });
    return feed;
  }

  SideHistory Side(const core::Timeframe& timeframe, int days) {
    const std::string code(timeframe.Code);
    // The handler sits in a shared pointer, so a test can follow through a weak one who still
    // holds it.
    return SideHistory{&timeframe,
                       std::make_shared<const HistoryHandler>(
                           [this, code](std::vector<core::FootprintCandle> candles) {
                             lines_.Add("side " + code + " " + Closes(candles));
                           }),
                       days};
  }

  static std::string Closes(const std::vector<core::FootprintCandle>& candles) {
    std::string text;
    // Bars with closes 10 and 11 become "10,11", which shows their order and number in one text.
    for (const auto& candle : candles) text += (text.empty() ? "" : ",") + General(candle.Close);
    return text;
  }

  // Starts the feed and drops the gateway once the contracts are listed, before the feed has
  // chosen one and subscribed to it.
  void StartAndDropTheGatewayOnceListed(IbkrTickFeed& feed) {
    // Connected before the feed's handlers, so it runs first on the reader thread.
    const QMetaObject::Connection holding = QObject::connect(
        h_.Gateway.get(), &TwsGateway::ContractDetailsEnded, h_.Gateway.get(),
        [this](int) { listing_.Reached(ListingStep::DetailsEnded); }, Qt::DirectConnection);
    // The pause must be set before Start; otherwise the reader thread could run past the step
    // before anyone holds it.
    listing_.PauseAt(ListingStep::DetailsEnded);
    feed.Start();
    // Only remembered here and asserted at the end. Asserting at once would return from the method
    // with the reader thread still held.
    const bool listed = listing_.WaitUntilHeld(ListingStep::DetailsEnded);
    // Happens while the reader is held, so the feed finds the gateway gone as soon as it goes on.
    h_.Gateway->Disconnect();
    listing_.Resume(ListingStep::DetailsEnded);
    QObject::disconnect(holding);
    ASSERT_TRUE(listed);
  }

  // Every message sent before has been handled once this returns.
  void Drain() { ASSERT_TRUE(h_.Drain()); }

  // The request ids of the tick-by-tick subscriptions, by type ("AllLast", "BidAsk").
  std::map<std::string, int> Subscriptions(size_t count = 2) {
    // Requests are counted from the start of the test, and a later one of the same type replaces
    // the earlier. After a restart, a count of 4 therefore yields the ids of the second pair. If a
    // request does not come, the map stays smaller, which is why callers check its size.
    std::map<std::string, int> ids;
    for (size_t i = 0; i < count; ++i) {
      auto request = h_.Tws.WaitForRequest(kReqTickByTick, i);
      if (!request) break;
      ids[request->Fields[kTickTypeField]] = std::stoi(request->Fields[0]);
    }
    return ids;
  }

  std::vector<TwsRequest> BarRequests(const std::string& bar_size) const {
    std::vector<TwsRequest> found;
    for (const TwsRequest& request : h_.Tws.RequestsWithId(kReqHistoricalData)) {
      if (request.Fields[kBarSizeField] == bar_size) found.push_back(request);
    }
    return found;
  }

  test::GatewayHarness h_;
  std::map<std::string, BarScript> bar_scripts_;  // by bar size; set before the feed starts
  // Written by the feed's callbacks. Each feed is a local variable of its test, so it is destroyed
  // before this log.
  test::LineLog lines_;
  test::StepPauses<ListingStep> listing_;
};

const TwsMessages::ContractFields kMarch{.ConId = 1,
                                         .Symbol = "MES",
                                         .SecType = "FUT",
                                         .LastTradeDateOrContractMonth = "20250321",
                                         .Exchange = "CME",
                                         .Currency = "USD",
                                         .LocalSymbol = "MESH5"};
const TwsMessages::ContractFields kJune{.ConId = 2,
                                        .Symbol = "MES",
                                        .SecType = "FUT",
                                        .LastTradeDateOrContractMonth = "20250620",
                                        .Exchange = "CME",
                                        .Currency = "USD",
                                        .LocalSymbol = "MESM5"};
const TwsMessages::ContractFields kApple{.ConId = 265598,
                                         .Symbol = "AAPL",
                                         .SecType = "STK",
                                         .Exchange = "SMART",
                                         .Currency = "USD",
                                         .LocalSymbol = "AAPL",
                                         .PrimaryExch = "NASDAQ"};

TEST_F(IbkrTickFeedTest, TheMoreTradedOfTheNearestFuturesIsChosen) {
  ListContracts({kMarch, kJune});
  bar_scripts_["1 day"] = [](const TwsRequest& request) {
    // The latest daily bar counts.
    const double volume = request.Fields[kConIdField] == "1" ? 1200 : 80000;
    // The older bar has the same huge volume for both contracts. If the largest bar counted they
    // would tie; by the latest one June wins with 80000 against 1200.
    return std::vector<TwsMessages::BarFields>{{.Time = "20250227", .Volume = 999999},
                                               {.Time = "20250228", .Volume = volume}};
  };
  auto feed = MakeFeed(Mes());
  feed->Start();

  ASSERT_TRUE(lines_.WaitForPrefix("resolved"));
  EXPECT_EQ(lines_.Lines(), Lines{"resolved 2 MESM5"});
  const auto daily = BarRequests("1 day");
  // One volume request for each of the two candidates.
  ASSERT_EQ(daily.size(), 2u);
  EXPECT_EQ(daily[0].Fields[kDurationField], "2 D");
  const auto subscriptions = Subscriptions();
  ASSERT_EQ(subscriptions.size(), 2u);
  // The trades and the quotes must both be subscribed for the chosen contract, June.
  for (int index : {0, 1}) {
    EXPECT_EQ(h_.Tws.RequestsWithId(kReqTickByTick)[index].Fields[kConIdField], "2");
  }
}

TEST_F(IbkrTickFeedTest, WithoutVolumesTheFrontMonthIsChosenAfterTheWaitAndOnlyOnce) {
  // No daily bars are scripted, so the volumes never come and the wait of 50 ms runs out. June is
  // listed first, yet March is taken because it is the nearer one and, on 1 March, not yet due to
  // roll.
  ListContracts({kJune, kMarch});
  auto feed = MakeFeed(Mes());
  feed->SetLiquidityWait(std::chrono::milliseconds(50));
  feed->Start();
  ASSERT_TRUE(lines_.WaitForPrefix("resolved"));
  EXPECT_EQ(lines_.Lines(), Lines{"resolved 1 MESH5"});

  // Volumes arriving late change nothing.
  ASSERT_TRUE(h_.Tws.WaitForRequest(kReqHistoricalData, 1));
  ASSERT_TRUE(h_.Tws.WaitForRequest(kReqTickByTick, 1));
  for (const TwsRequest& request : BarRequests("1 day")) {
    const int id = std::stoi(request.Fields[0]);
    h_.Tws.Send({TwsMessages::HistoricalData(id, {{.Time = "20250228", .Volume = 5}}),
                 TwsMessages::HistoricalDataEnd(id, "", "")});
  }
  // Once the connection is drained the late volumes have been handled, so an unchanged log means
  // they were ignored.
  Drain();
  EXPECT_EQ(lines_.Lines(), Lines{"resolved 1 MESH5"});
  EXPECT_EQ(h_.Tws.RequestsWithId(kReqTickByTick).size(), 2u);
}

TEST_F(IbkrTickFeedTest, NoListedContractFailsOnce) {
  ListContracts({});
  auto feed = MakeFeed(Mes());
  feed->Start();
  ASSERT_TRUE(lines_.WaitForPrefix("failed"));
  // Gives a second failure the time to show up before the lines are compared.
  Drain();
  EXPECT_EQ(lines_.Lines(), Lines{"failed IBKR no devolvió contratos para MES en CME"});
  EXPECT_TRUE(h_.Tws.RequestsWithId(kReqTickByTick).empty());
}

TEST_F(IbkrTickFeedTest, TradesCarryTheLastKnownQuoteUntilStopForgetsIt) {
  ListContracts({kApple});
  auto feed = MakeFeed(Apple());
  feed->Start();
  auto ids = Subscriptions();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_TRUE(BarRequests("1 day").empty());  // a stock proceeds at once
  const int trades = ids["AllLast"];
  const int quotes = ids["BidAsk"];
  // The trade of size 0 is dropped. The first quote has only a bid, so it is remembered without a
  // quote line, and the next trade carries that bid alone. The second has only an ask: the 0 does
  // not erase the known bid, and with both sides present a quote line follows. The last trade
  // bears an id the feed did not ask for and is ignored.
  h_.Tws.Send({TwsMessages::TickByTickAllLast(trades, 1700000000, 185.5, 0),
               TwsMessages::TickByTickAllLast(trades, 1700000001, 185.5, 3),
               TwsMessages::TickByTickBidAsk(quotes, 1700000001, 185.49, 0, 5, 0),
               TwsMessages::TickByTickAllLast(trades, 1700000002, 185.49, 1),
               TwsMessages::TickByTickBidAsk(quotes, 1700000002, 0, 185.51, 0, 4),
               TwsMessages::TickByTickAllLast(trades, 1700000003, 185.51, 2),
               TwsMessages::TickByTickAllLast(quotes + 1000, 1700000003, 1, 1)});
  Drain();
  EXPECT_EQ(lines_.Lines(),
            (Lines{"resolved 265598 AAPL", "tick 1700000001 185.5 x3 bid - ask -",
                   "tick 1700000002 185.49 x1 bid 185.49 ask -", "quote 185.49 185.51",
                   "tick 1700000003 185.51 x2 bid 185.49 ask 185.51"}));

  feed->Stop();
  // The cancellations must come in this order, trades first and then quotes.
  auto first = h_.Tws.WaitForRequest(kCancelTickByTick, 0);
  auto second = h_.Tws.WaitForRequest(kCancelTickByTick, 1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Fields[0], std::to_string(trades));
  EXPECT_EQ(second->Fields[0], std::to_string(quotes));
  h_.Tws.Send(TwsMessages::TickByTickAllLast(trades, 1700000004, 185.5, 1));
  Drain();
  // Still the five lines from before: a trade that arrives after Stop is not handed on.
  EXPECT_EQ(lines_.Lines().size(), 5u);

  feed->Start();
  // Four requests in all, two from each start; the map ends up with the new ids.
  ids = Subscriptions(4);
  h_.Tws.Send(TwsMessages::TickByTickAllLast(ids["AllLast"], 1700000005, 185.52, 1));
  ASSERT_TRUE(lines_.WaitForPrefix("tick 1700000005"));
  EXPECT_EQ(lines_.Lines().back(), "tick 1700000005 185.52 x1 bid - ask -");
}

TEST_F(IbkrTickFeedTest, WithNothingCachedTheWholeWindowIsDownloadedAndStored) {
  QTemporaryDir folder;
  auto cache =
      std::make_shared<storage::HistoryCache>(folder.filePath("history.sqlite").toStdString());
  // Integer division rounds down to a five-minute boundary: 1700000250 becomes 1700000100.
  const int64_t bar = NowSeconds() / 300 * 300;
  // The third bar has an unreadable time and must be missing from both the history and the cache.
  bar_scripts_["5 mins"] = [bar](const TwsRequest&) {
    return std::vector<TwsMessages::BarFields>{{.Time = std::to_string(bar - 600), .Close = 10},
                                               {.Time = std::to_string(bar - 300), .Close = 11},
                                               {.Time = "not a time", .Close = 12}};
  };
  ListContracts({kApple});
  // The feed reads the clock itself, so the window start can only be bracketed: one day before
  // some moment between `before` and `after`, with a second to spare on each side.
  const int64_t before = NowSeconds();
  auto feed = MakeFeed(Apple(), &core::Timeframes::M5, 1, {}, cache);
  feed->Start();
  ASSERT_TRUE(lines_.WaitForPrefix("history"));
  const int64_t after = NowSeconds();

  EXPECT_EQ(lines_.Lines().back(), "history 10,11");
  EXPECT_EQ(BarRequests("5 mins").at(0).Fields[kDurationField], "1 D");
  EXPECT_EQ(cache->NewestOpenTime("AAPL", "AAPL", "M5"), bar - 300);
  // A missing value becomes 0 and fails the first comparison below.
  const double covered = cache->CoveredFrom("AAPL", "AAPL", "M5").value_or(0);
  EXPECT_GE(covered, before - 86400 - 1);  // the window start
  EXPECT_LE(covered, after - 86400 + 1);
}

TEST_F(IbkrTickFeedTest, CachedBarsAreKeptAndOnlyTheGapIsDownloaded) {
  QTemporaryDir folder;
  auto cache =
      std::make_shared<storage::HistoryCache>(folder.filePath("history.sqlite").toStdString());
  const int64_t bar = NowSeconds() / 300 * 300;
  std::vector<core::FootprintCandle> cached;
  for (int i = 0; i < 3; ++i) {
    // Opens at bar - 1800, - 1500 and - 1200, with closes 1, 2 and 3.
    cached.emplace_back(static_cast<double>(bar - 1800 + 300 * i), 1, 1, 1, 1 + i, 0.01);
  }
  // The cache claims to cover two days, more than the window of one day, so nothing older is
  // needed and only the newer end has to be downloaded.
  cache->Store("AAPL", "AAPL", core::Timeframes::M5, cached, static_cast<double>(bar - 2 * 86400),
               std::nullopt);
  bar_scripts_["5 mins"] = [bar](const TwsRequest&) {
    // The first bar has the same open time as the last cached one and replaces its close 3 with 9;
    // the second is new.
    return std::vector<TwsMessages::BarFields>{{.Time = std::to_string(bar - 1200), .Close = 9},
                                               {.Time = std::to_string(bar - 900), .Close = 4}};
  };
  ListContracts({kApple});
  auto feed = MakeFeed(Apple(), &core::Timeframes::M5, 1, {}, cache);
  feed->Start();
  ASSERT_TRUE(lines_.WaitForPrefix("history"));

  EXPECT_EQ(lines_.Lines().back(), "history 1,2,9,4");  // the fresh bar wins its open time
  const std::string duration = BarRequests("5 mins").at(0).Fields[kDurationField];
  // A duration in seconds shows that the request spans just the gap; the whole window would have
  // been "1 D".
  EXPECT_EQ(duration.substr(duration.size() - 2), " S") << duration;
  EXPECT_EQ(cache->NewestOpenTime("AAPL", "AAPL", "M5"), bar - 900);
}

TEST_F(IbkrTickFeedTest, SideHistoriesAreDeliveredAndStoredOnlyWhenAReloadAsks) {
  QTemporaryDir folder;
  auto cache =
      std::make_shared<storage::HistoryCache>(folder.filePath("history.sqlite").toStdString());
  // A whole hour is also a quarter-hour boundary, so the same open time fits both timeframes.
  const int64_t bar = NowSeconds() / 3600 * 3600 - 7200;
  bar_scripts_["15 mins"] = [bar](const TwsRequest&) {
    return std::vector<TwsMessages::BarFields>{{.Time = std::to_string(bar), .Close = 15}};
  };
  bar_scripts_["1 hour"] = [bar](const TwsRequest&) {
    return std::vector<TwsMessages::BarFields>{{.Time = std::to_string(bar), .Close = 60}};
  };
  ListContracts({kApple});
  // With 0 days the feed falls back to its own span for this timeframe, seen below as "30 D",
  // while the 2 days of the hourly history are used as given.
  const SideHistory quarter = Side(core::Timeframes::M15, 0);
  const SideHistory hour = Side(core::Timeframes::H1, 2);
  auto feed = MakeFeed(Apple(), nullptr, 0, {quarter, hour}, cache);
  EXPECT_FALSE(feed->ReloadHistory(quarter, true));  // no contract yet
  feed->Start();
  ASSERT_TRUE(lines_.WaitForPrefix("side", 2));
  EXPECT_EQ(lines_.LinesStartingWith("side"), (Lines{"side M15 15", "side H1 60"}));
  EXPECT_EQ(BarRequests("15 mins").at(0).Fields[kDurationField], "30 D");
  EXPECT_EQ(BarRequests("1 hour").at(0).Fields[kDurationField], "2 D");
  // The first delivery reaches the handlers but leaves the cache untouched.
  EXPECT_FALSE(cache->NewestOpenTime("AAPL", "AAPL", "M15"));
  EXPECT_FALSE(cache->NewestOpenTime("AAPL", "AAPL", "H1"));

  // The flag decides about storing: the quarter-hour bars go to the cache, the hourly ones are
  // only delivered.
  ASSERT_TRUE(feed->ReloadHistory(quarter, true));
  ASSERT_TRUE(feed->ReloadHistory(hour, false));
  ASSERT_TRUE(lines_.WaitForPrefix("side", 4));
  EXPECT_EQ(cache->NewestOpenTime("AAPL", "AAPL", "M15"), bar);
  EXPECT_FALSE(cache->NewestOpenTime("AAPL", "AAPL", "H1"));
  // Reloading history opens no further tick subscriptions.
  EXPECT_EQ(h_.Tws.RequestsWithId(kReqTickByTick).size(), 2u);
}

TEST_F(IbkrTickFeedTest, StopLetsGoOfTheReloadsStillAwaitedAndRefusesNewOnes) {
  ListContracts({kApple});
  auto feed = MakeFeed(Apple());
  feed->Start();
  ASSERT_TRUE(lines_.WaitForPrefix("resolved"));
  // Nothing answers hourly bars: the reload waits.
  SideHistory reload = Side(core::Timeframes::H1, 2);
  // Watches the handler without keeping it alive. Once the local copy is cleared below, only the
  // feed can still hold it.
  const std::weak_ptr<const HistoryHandler> handler = reload.OnHistory;
  ASSERT_TRUE(feed->ReloadHistory(reload, true));
  reload = {};
  // The request must be on its way before Stop, so that a reload is really pending.
  ASSERT_TRUE(h_.Tws.WaitForRequest(kReqHistoricalData));

  feed->Stop();
  EXPECT_TRUE(handler.expired()) << "the pane's sinks are let go";
  EXPECT_FALSE(feed->ReloadHistory(Side(core::Timeframes::H1, 2), true));
}

// Chosen on the reader thread, at once.
TEST_F(IbkrTickFeedTest, AGatewayLostBeforeSubscribingFailsInsteadOfResolving) {
  // With a single contract there are no volumes to compare.
  ListContracts({kMarch});
  auto feed = MakeFeed(Mes());
  StartAndDropTheGatewayOnceListed(*feed);
  ASSERT_TRUE(lines_.WaitForPrefix("failed")) << testing::PrintToString(lines_.Lines());
  // The exact list also rules out a "resolved" line before the failure.
  EXPECT_EQ(lines_.Lines(), Lines{"failed Sin conexión con el IB Gateway"});
  EXPECT_TRUE(h_.Tws.RequestsWithId(kReqTickByTick).empty());
}

// Chosen on the timer thread, once the liquidity wait has run out.
TEST_F(IbkrTickFeedTest, AGatewayLostWhileLiquidityIsMeasuredFailsInsteadOfResolving) {
  ListContracts({kMarch, kJune});
  auto feed = MakeFeed(Mes());
  // Two candidates and no scripted daily bars send the feed into the wait, kept to 1 ms so that
  // the test ends quickly.
  feed->SetLiquidityWait(std::chrono::milliseconds(1));
  StartAndDropTheGatewayOnceListed(*feed);
  ASSERT_TRUE(lines_.WaitForPrefix("failed")) << testing::PrintToString(lines_.Lines());
  EXPECT_EQ(lines_.Lines(), Lines{"failed Sin conexión con el IB Gateway"});
  // With the gateway gone, the choice made after the wait must not lead to a subscription.
  EXPECT_TRUE(h_.Tws.RequestsWithId(kReqTickByTick).empty());
}

}  // namespace
}  // namespace vc::ibkr
