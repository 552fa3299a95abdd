/*
 * Runs a QuotesService against a fake TWS gateway and checks the prices, day lines and market
 * state it publishes. The fixture scripts the gateway's answers; a test then writes the favourites
 * file, connects the main IBKR connection and builds the service, which opens a second connection
 * under its own client id. Ticks and histories sent there end up in published maps, which the
 * tests poll while running the Qt event loop. Time comes from now_, so slots and trading sessions
 * do not depend on the real clock. Some tests change the order on purpose, to start the service
 * before IBKR or to break one of the two connections.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "core/util/AppLog.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/TwsMessages.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using core::DayPoint;
using core::Quote;
using test::TwsFields;
using test::TwsMessages;
using test::TwsRequest;

// TWS message ids of the client's requests. The script picks its answer by them, and
// QuotesRequests filters the recorded traffic by them.
constexpr int kReqMktData = 1;
constexpr int kCancelMktData = 2;
constexpr int kReqContractData = 9;
constexpr int kReqHistoricalData = 20;
constexpr int kReqMarketDataType = 59;

// ConnectIbkr uses the first id and the service is expected to use the second. With distinct ids
// both connections can be open together and their requests told apart.
constexpr int kMainClientId = 1230;
constexpr int kQuotesClientId = 1232;

// Contract ids that the fake hands out in its contract details; later requests for the futures are
// recognised by them.
constexpr int kEsConId = 1001;
constexpr int kGcConId = 1002;
constexpr int kAaplConId = 1003;

// 18:00 in Chicago on 11 June 2024: inside the ES session below, before the GC one.
constexpr int64_t kNow = 1718146800;
constexpr int64_t kSlot = core::DaySeries::BucketSeconds;

// Integer division drops the remainder, which gives the start of the slot holding a time. With
// slots of 300 seconds, for example, 1718146999 would become 1718146800.
int64_t SlotStart(int64_t time) { return time / kSlot * kSlot; }

std::string Seconds(int64_t time) { return std::to_string(time); }

// The fake gateway's side: ES resolves and streams with a day history, GC resolves and streams
// delayed prices without history, NQ lists no contract, the stock AAPL quotes bid and ask.
void ScriptMarket(test::FakeTws& tws) {
  tws.OnRequest(kReqContractData, [](const TwsRequest& request) {
    const int id = std::stoi(request.Fields[1]);
    const std::string& con_id = request.Fields[2];
    const std::string& symbol = request.Fields[3];
    std::vector<TwsFields> answer;
    TwsMessages::DetailsFields details;
    details.Contract.SecType = "FUT";
    details.Contract.LastTradeDateOrContractMonth = "20991218";
    // A contract may be asked for by symbol or by the id given out earlier, so both are matched.
    if (symbol == "ES" || con_id == std::to_string(kEsConId)) {
      details.Contract.ConId = kEsConId;
      details.Contract.Symbol = "ES";
      details.Contract.LocalSymbol = "ESZ99";
      details.TimeZoneId = "America/Chicago";
      // In Chicago kNow is 18:00 on the 11th, one hour into the session that opened at 17:00.
      details.TradingHours = "20240611:1700-20240612:1600;20240612:1700-20240613:1600";
      answer.push_back(TwsMessages::ContractData(id, details));
    } else if (symbol == "GC" || con_id == std::to_string(kGcConId)) {
      details.Contract.ConId = kGcConId;
      details.Contract.Symbol = "GC";
      details.Contract.LocalSymbol = "GCZ99";
      details.TimeZoneId = "America/New_York";
      // In New York kNow is 19:00 on the 11th, a closed day; the next session opens at 18:00 on
      // the 12th. GC is therefore shut while ES is open.
      details.TradingHours = "20240611:CLOSED;20240612:1800-20240613:1700";
      answer.push_back(TwsMessages::ContractData(id, details));
    } else if (symbol == "AAPL") {
      // Listed twice; only the primary listing's regular hours count.
      details.Contract.SecType = "STK";
      details.Contract.Symbol = "AAPL";
      details.Contract.ConId = kAaplConId;
      details.Contract.PrimaryExch = "NYSE";
      // At kNow it is already 01:00 on 12 June in Madrid, an hour after these hours end. Picking
      // this listing would report the stock as closed and give the wrong zone.
      details.TimeZoneId = "Europe/Madrid";
      details.LiquidHours = "20240611:0000-20240612:0000";
      answer.push_back(TwsMessages::ContractData(id, details));
      // The same object is changed and sent again, so symbol and contract id stay equal and just
      // the listing, zone and hours differ.
      details.Contract.PrimaryExch = "NASDAQ";
      details.TimeZoneId = "America/New_York";
      details.TradingHours = "20240611:0400-20240611:1800";
      details.LiquidHours = "20240611:1800-20240611:2000";
      answer.push_back(TwsMessages::ContractData(id, details));
    }
    // The end marker goes out even when nothing matched. For NQ it is the whole answer, which
    // tells the client that no contract exists instead of leaving it waiting.
    answer.push_back(TwsMessages::ContractDataEnd(id));
    return answer;
  });
  tws.OnRequest(kReqMktData, [](const TwsRequest& request) {
    const int ticker = std::stoi(request.Fields[1]);
    if (request.Fields[2] == std::to_string(kEsConId)) {
      // Tick type 9 is the previous close and 4 the last trade, which together give the expected
      // Quote{5000, 4950}.
      return std::vector<TwsFields>{TwsMessages::TickPrice(ticker, 9, 4950, 0),
                                    TwsMessages::TickPrice(ticker, 4, 5000, 1)};
    }
    // Matched by symbol, because the stock's request carries 0 as its contract id. No last trade
    // is sent, so the price has to come from bid and ask: (190 + 191) / 2 = 190.5.
    if (request.Fields[3] == "AAPL") {
      return std::vector<TwsFields>{TwsMessages::TickPrice(ticker, 1, 190, 0),
                                    TwsMessages::TickPrice(ticker, 2, 191, 0),
                                    TwsMessages::TickPrice(ticker, 9, 189, 0)};
    }
    if (request.Fields[2] == std::to_string(kGcConId)) {
      // Types 75 and 68 are the delayed versions of close and last; they must fill a quote just as
      // the live ones do.
      return std::vector<TwsFields>{TwsMessages::TickPrice(ticker, 75, 2380, 0),
                                    TwsMessages::TickPrice(ticker, 68, 2400, 1)};
    }
    return std::vector<TwsFields>{};
  });
  tws.OnRequest(kReqHistoricalData, [](const TwsRequest& request) {
    // In this request the id is the first field and the contract id the second, one place earlier
    // than in the two handlers above.
    const int id = std::stoi(request.Fields[0]);
    // GC gets no answer at all, not even an end marker, so its day line has to get by on live
    // prices.
    if (request.Fields[1] != std::to_string(kEsConId)) return std::vector<TwsFields>{};
    // Three of the five bars are usable. Read as a plain number, the date-only time would land in
    // 1970. The bar at kNow shares its slot with the live price, and the live price wins: the day
    // line ends in 5000, not 4995.
    return std::vector<TwsFields>{
        TwsMessages::HistoricalData(id, {{.Time = Seconds(kNow - 2 * kSlot), .Close = 4980},
                                         {.Time = "20240611", .Close = 1},
                                         {.Time = Seconds(kNow - kSlot), .Close = 4990},
                                         {.Time = "99999999999", .Close = 4990},
                                         {.Time = Seconds(kNow), .Close = 4995}}),
        TwsMessages::HistoricalDataEnd(id, "", "")};
  });
}

class QuotesServiceTest : public testing::Test {
 protected:
  QuotesServiceTest() {
    core::AppLog::Configure(log_dir_.filePath("logs").toStdString());
    ScriptMarket(tws_);
  }
  // The service was built on *ibkr_, so it goes first. The log closes once both are gone, and the
  // fake gateway, being a member, outlives this body.
  ~QuotesServiceTest() override {
    service_.reset();
    ibkr_.reset();
    core::AppLog::Shutdown();
  }

  // Short waits; the connect wait stays long, so only a test that wants it times out.
  QuotesServiceTimings Quick() {
    QuotesServiceTimings timings;
    timings.Waits = {.Connect = 20s, .ConnectPoll = 10ms, .HistoryGate = 10ms, .Details = 20s};
    timings.PublishInterval = 20ms;
    // Reads now_ at each call, so a test can move the clock of a running service by assigning to
    // it.
    timings.Now = [this] { return now_; };
    return timings;
  }

  // Takes the inside of a JSON array, quotes included: "ES", "NQ" becomes {"watchlist": ["ES",
  // "NQ"]}.
  void WriteWatchlist(const std::string& symbols) {
    WriteFavorites(R"({"watchlist": [)" + symbols + "]}");
  }
  void WriteFavorites(const std::string& json) {
    // Closed when it leaves scope, so the content is on disk before a FavoritesStore is opened on
    // the same path.
    QFile file(FavoritesPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(json));
  }
  QString FavoritesPath() const { return dir_.filePath("favorites.json"); }

  void ConnectIbkr() {
    const QFuture<std::optional<std::string>> connected = ibkr_->ConnectAsync(
        ibkr::TwsConnectionSettings{"127.0.0.1", tws_.Port(), kMainClientId, "", "CME"});
    ASSERT_TRUE(test::WaitFinished(connected));
    // The result is an optional error text, so nullopt means the connection is up.
    ASSERT_EQ(connected.result(), std::nullopt);
  }

  QuotesService& StartService(QuotesServiceTimings timings) {
    service_ = std::make_unique<QuotesService>(
        *ibkr_, core::FavoritesStore(FavoritesPath().toStdString()), std::move(timings));
    // Connected after construction, so a signal raised inside the constructor would not be
    // counted. There is no context object, hence the lambda runs in the emitting thread and can
    // tell whether that is the UI thread.
    QObject::connect(service_.get(), &QuotesService::Changed, [this] {
      ++changed_;
      if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++off_ui_thread_;
    });
    return *service_;
  }

  bool Until(const std::function<bool()>& condition) { return test::RunEventsUntil(condition); }

  std::optional<Quote> QuoteOf(const std::string& symbol) const {
    // Holding the published map in a local keeps it alive while the iterator below points into it.
    const auto quotes = service_->Quotes();
    const auto found = quotes->find(symbol);
    // A symbol that is missing and one that is watched without a price both give nullopt. Tests
    // that must tell them apart ask the map with contains.
    return found == quotes->end() ? std::nullopt : found->second;
  }
  // Needs a price for ES, so it can serve just the tests that have ES in their watchlist.
  bool Running() const { return service_->Status().empty() && QuoteOf("ES").has_value(); }
  // Looks at the quotes client alone; traffic of the main connection would blur the counts.
  std::vector<TwsRequest> QuotesRequests(int id) const {
    std::vector<TwsRequest> found;
    for (const TwsRequest& request : tws_.RequestsOfClient(kQuotesClientId)) {
      if (request.Id == id) found.push_back(request);
    }
    return found;
  }
  // The market-data request of a contract.
  TwsRequest MarketDataOf(int con_id) const {
    for (const TwsRequest& request : QuotesRequests(kReqMktData)) {
      if (request.Fields[2] == std::to_string(con_id)) return request;
    }
    // Records the failure without ending the test and returns an empty request, which callers read
    // with at() so that a missing field throws.
    ADD_FAILURE() << "no market data asked for " << con_id;
    return {};
  }

  QTemporaryDir log_dir_;
  QTemporaryDir dir_;
  test::FakeTws tws_;
  // Declared after dir_, whose path the initialiser needs. The hour-long periods keep automatic
  // reconnects and latency checks out of the tests, so the connection changes when a test makes
  // it.
  std::unique_ptr<IbkrConnection> ibkr_ = std::make_unique<IbkrConnection>(
      dir_.filePath("connection.json").toStdString(),
      IbkrConnectionTimings{.HandshakeWait = 20s, .ReconnectPeriod = 1h, .LatencyPeriod = 1h});
  std::unique_ptr<QuotesService> service_;
  int64_t now_ = kNow;
  int changed_ = 0;
  int off_ui_thread_ = 0;
};

TEST_F(QuotesServiceTest, EverySecondItPublishesPricesDayLinesAndMarketState) {
  WriteWatchlist(R"("ES", "NQ", "GC")");
  ConnectIbkr();
  QuotesService& service = StartService(Quick());
  // Prices, history and contract details arrive separately, so all of them are awaited before
  // anything is compared. MarketOpen stops at two entries for three symbols because NQ has no
  // contract to take hours from.
  ASSERT_TRUE(Until([&] {
    const auto points = service.DayPoints();
    return Running() && QuoteOf("GC") && points->contains("ES") && points->at("ES").size() == 3 &&
           service.MarketOpen()->size() == 2;
  }));

  EXPECT_EQ(tws_.ConnectedClientIds(), (std::vector<int>{kMainClientId, kQuotesClientId}));
  // The data type is set once for the connection, not once per symbol.
  const std::vector<TwsRequest> data_type = QuotesRequests(kReqMarketDataType);
  ASSERT_EQ(data_type.size(), 1u);
  EXPECT_EQ(data_type[0].Fields[1], "4");

  EXPECT_EQ(QuoteOf("ES"), (Quote{5000, 4950}));
  EXPECT_EQ(QuoteOf("GC"), (Quote{2400, 2380}));
  ASSERT_TRUE(service.Quotes()->contains("NQ")) << "watched, without a front contract";
  // The entry exists but holds no quote, so the symbol can still be listed.
  EXPECT_EQ(service.Quotes()->at("NQ"), std::nullopt);

  // The history seeds the slots before the live price; its date-only bar and its bar of the year
  // 5138 are left out.
  EXPECT_EQ(service.DayPoints()->at("ES"),
            (std::vector<DayPoint>{{SlotStart(kNow) - 2 * kSlot, 4980},
                                   {SlotStart(kNow) - kSlot, 4990},
                                   {SlotStart(kNow), 5000}}));
  EXPECT_EQ(service.DayPrices()->at("ES"), (std::vector<double>{4980, 4990, 5000}));
  // With no history to seed it, GC has a single point, made from the live price.
  EXPECT_EQ(service.DayPoints()->at("GC"), (std::vector<DayPoint>{{SlotStart(kNow), 2400}}));
  EXPECT_FALSE(service.DayPoints()->contains("NQ"));
  EXPECT_EQ(*service.MarketOpen(), (QuotesService::OpenMap{{"ES", true}, {"GC", false}}));
  EXPECT_EQ(*service.SessionZones(),
            (QuotesService::ZoneMap{{"ES", "America/Chicago"}, {"GC", "America/New_York"}}));

  // A later tick in a later slot shows at the next publication.
  const auto earlier = service.Quotes();
  // The clock moves before the tick is sent; otherwise the new price would overwrite the slot of
  // 5000 instead of opening the next one.
  now_ = kNow + kSlot;
  // The service chooses its own ticker ids, so the one for ES is read back from its request.
  const int ticker = std::stoi(MarketDataOf(kEsConId).Fields.at(1));
  tws_.SendTo(kQuotesClientId, TwsMessages::TickPrice(ticker, 4, 5010, 1));
  // Just the last price was sent again; the close of 4950 has to survive the update.
  ASSERT_TRUE(Until([&] { return QuoteOf("ES") == Quote{5010, 4950}; }));
  EXPECT_EQ(service.DayPoints()->at("ES").back(), (DayPoint{SlotStart(kNow) + kSlot, 5010}));
  EXPECT_EQ(earlier->at("ES"), (Quote{5000, 4950})) << "a publication never changes";
  EXPECT_TRUE(service.PublishTimer().isActive());
  EXPECT_EQ(off_ui_thread_, 0);
  // The gate lets the second day history out once its period has passed.
  EXPECT_TRUE(Until([&] { return QuotesRequests(kReqHistoricalData).size() == 2; }));
}

TEST_F(QuotesServiceTest, AStockIsAskedForByItsSymbolAndOpenInTheRegularHoursOfItsPrimaryListing) {
  // The custom entry describes the stock's contract, including the primary exchange that decides
  // between the two listings.
  WriteFavorites(R"({"watchlist": ["AAPL"], "custom": [{"symbol": "AAPL", "description": "Apple",
      "exchange": "SMART", "tick_size": 0.01, "sec_type": "STK", "currency": "USD",
      "primary_exchange": "NASDAQ"}]})");
  ConnectIbkr();
  QuotesService& service = StartService(Quick());
  ASSERT_TRUE(Until([&] { return QuoteOf("AAPL") && service.MarketOpen()->contains("AAPL"); }));

  EXPECT_EQ(QuoteOf("AAPL"), (Quote{190.5, 189})) << "the middle of bid and ask";
  const std::vector<TwsRequest> data = QuotesRequests(kReqMktData);
  ASSERT_EQ(data.size(), 1u);
  // The range covers fields 2 to 4: contract id, symbol and security type. The 0 shows that the
  // stock is asked for without a resolved id.
  EXPECT_EQ(std::vector<std::string>(data[0].Fields.begin() + 2, data[0].Fields.begin() + 5),
            (std::vector<std::string>{"0", "AAPL", "STK"}));
  // 19:00 in New York: after the full hours, inside the regular ones of the NASDAQ listing.
  EXPECT_EQ(*service.MarketOpen(), (QuotesService::OpenMap{{"AAPL", true}}));
  EXPECT_EQ(*service.SessionZones(), (QuotesService::ZoneMap{{"AAPL", "America/New_York"}}));
}

TEST_F(QuotesServiceTest, DayHistoriesLeaveOneAtATime) {
  WriteWatchlist(R"("ES", "GC")");
  ConnectIbkr();
  QuotesServiceTimings timings = Quick();
  // Long enough to hold the second history back for the whole test. With the 10 ms of Quick it
  // does go out, as the first test checks.
  timings.Waits.HistoryGate = 1h;
  StartService(timings);
  // Both symbols are subscribed and the first history has left.
  ASSERT_TRUE(Until([&] {
    return QuotesRequests(kReqMktData).size() == 2 && !QuotesRequests(kReqHistoricalData).empty();
  }));
  ASSERT_TRUE(Until([&] { return Running() && QuoteOf("GC"); }));
  // The condition is never true, so this simply runs events for 200 ms and gives a wrongly
  // released history time to show up.
  test::RunEventsUntil([] { return false; }, 200ms);
  EXPECT_EQ(QuotesRequests(kReqHistoricalData).size(), 1u);
}

TEST_F(QuotesServiceTest, AnAddWhileDisconnectedIsStoredAndSubscribedAtTheNextStart) {
  WriteWatchlist(R"("ES", "ES")");
  QuotesService& service = StartService(Quick());
  // Lets a start or stop that was queued by the constructor run before the counter is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(changed_, 0) << "nothing to start or stop";
  EXPECT_EQ(service.Status(), "Cotizaciones disponibles al conectar con IBKR");
  ASSERT_EQ(service.Watchlist().size(), 2u) << "a doubled symbol is shown twice";

  EXPECT_TRUE(service.Add(*core::Instruments::Get("GC")));
  // No events are run in between, so the signal must come from inside Add.
  EXPECT_EQ(changed_, 1);
  // A new store on the same path reads the file again, which proves the change was saved and not
  // merely held in memory. The doubled ES is kept as stored.
  EXPECT_EQ(core::FavoritesStore(FavoritesPath().toStdString()).StoredSymbols("watchlist", {}),
            (std::vector<std::string>{"ES", "ES", "GC"}));
  EXPECT_EQ(tws_.ClientsSeen(), 0);

  // Here the service exists before the connection, so it has to start on the connection's own
  // notice.
  ConnectIbkr();
  ASSERT_TRUE(Until([&] { return Running() && QuoteOf("GC"); }));
  const std::vector<TwsRequest> subscribed = QuotesRequests(kReqMktData);
  ASSERT_EQ(subscribed.size(), 2u) << "ES once, GC once";
  EXPECT_EQ(service.Quotes()->size(), 2u);
  // Fetched now, so the cancel further down can be matched to the ticker id of this subscription.
  const TwsRequest es = MarketDataOf(kEsConId);

  // The first of the two ES entries goes; the other still shows quotes.
  service.Remove("ES");
  EXPECT_TRUE(QuoteOf("ES"));
  EXPECT_TRUE(QuotesRequests(kCancelMktData).empty());

  service.Remove("ES");
  EXPECT_FALSE(service.Quotes()->contains("ES"));
  EXPECT_FALSE(service.DayPoints()->contains("ES"));
  // The published maps lose ES inside Remove, whereas the cancel still has to travel to the
  // gateway and must be waited for.
  ASSERT_TRUE(tws_.WaitForRequest(kCancelMktData));
  EXPECT_EQ(QuotesRequests(kCancelMktData).at(0).Fields.at(1), es.Fields.at(1));
  ASSERT_EQ(service.Watchlist().size(), 1u);
  EXPECT_EQ(service.Watchlist()[0]->Symbol, "GC");
}

TEST_F(QuotesServiceTest, AnAddWhileRunningSubscribesAtOnce) {
  WriteWatchlist(R"("ES")");
  ConnectIbkr();
  QuotesService& service = StartService(Quick());
  ASSERT_TRUE(Until([&] { return Running(); }));
  EXPECT_TRUE(service.Add(*core::Instruments::Get("GC")));
  ASSERT_TRUE(Until([&] { return QuoteOf("GC") == Quote{2400, 2380}; }));
  // One request for ES and one for GC: the addition did not restart or repeat the existing
  // subscription.
  EXPECT_EQ(QuotesRequests(kReqMktData).size(), 2u);
}

TEST_F(QuotesServiceTest, MoveStoresTheNewOrderAndIgnoresIndexesOutOfRange) {
  WriteWatchlist(R"("ES", "NQ", "GC", "CL")");
  QuotesService& service = StartService(Quick());
  const auto symbols = [&] {
    std::vector<std::string> listed;
    for (const core::InstrumentPtr& instrument : service.Watchlist()) {
      listed.push_back(instrument->Symbol);
    }
    return listed;
  };
  // Covers a move onto itself, a negative index and an index equal to the size of 4, on either
  // side. None of them may store or signal anything.
  for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0, 0}, {-1, 2}, {0, 4}, {4, 0}}) {
    service.Move(from, to);
  }
  EXPECT_EQ(symbols(), (std::vector<std::string>{"ES", "NQ", "GC", "CL"}));
  EXPECT_EQ(changed_, 0);

  // The target is the position in the finished list: ES is taken out, leaving NQ, GC, CL, and goes
  // in at index 2, between GC and CL.
  service.Move(0, 2);
  EXPECT_EQ(symbols(), (std::vector<std::string>{"NQ", "GC", "ES", "CL"}));
  EXPECT_EQ(changed_, 1);
  EXPECT_EQ(core::FavoritesStore(FavoritesPath().toStdString()).StoredSymbols("watchlist", {}),
            (std::vector<std::string>{"NQ", "GC", "ES", "CL"}));
}

TEST_F(QuotesServiceTest, AQuotesGatewayThatDoesNotAnswerStopsTheQuotesUntilTheNextNotice) {
  WriteWatchlist(R"("ES")");
  ConnectIbkr();
  // Set after the main connection is up, so the quotes connection alone is left without a
  // handshake.
  tws_.SetHandshakeSilent(true);
  QuotesServiceTimings timings = Quick();
  timings.Waits.Connect = 300ms;
  QuotesService& service = StartService(timings);
  // The status keeps its idle text while the attempt is under way, so a different text marks the
  // end of the connect wait.
  ASSERT_TRUE(Until([&] { return service.Status() != QuotesService::AvailableWhenConnected; }));
  EXPECT_EQ(service.Status(),
            "Cotizaciones detenidas: el Gateway no respondió a la conexión de cotizaciones; "
            "¿está su clientId en uso?");
  EXPECT_TRUE(service.Quotes()->empty());
  EXPECT_FALSE(service.PublishTimer().isActive());

  tws_.SetHandshakeSilent(false);
  // Raised by hand, since the main connection has not changed. Any notice from it while it is
  // connected is enough for another attempt.
  emit ibkr_->Changed();
  ASSERT_TRUE(Until([&] { return Running(); }));
  // The attempt that failed never got as far as asking for market data, so the second one accounts
  // for this single request.
  EXPECT_EQ(QuotesRequests(kReqMarketDataType).size(), 1u);
}

TEST_F(QuotesServiceTest, AStartThatEndsAfterIbkrDisconnectedChangesNothing) {
  WriteWatchlist(R"("ES")");
  ConnectIbkr();
  tws_.SetHandshakeSilent(true);
  QuotesServiceTimings timings = Quick();
  timings.Waits.Connect = 300ms;
  QuotesService& service = StartService(timings);
  // The main client is the first and the quotes client the second. Waiting for it makes sure the
  // disconnect below hits a start that is still in its 300 ms wait.
  ASSERT_TRUE(Until([&] { return tws_.ClientsSeen() == 2; }))
      << "the quotes connection is connecting";

  ibkr_->Disconnect();
  ASSERT_TRUE(Until([&] { return changed_ > 0; }));
  // Taken once the stop has been reported; the late end of the start must add nothing to it,
  // neither a signal nor its own error text.
  const int changes = changed_;
  // Well past the connect wait of the start that was under way.
  test::RunEventsUntil([] { return false; }, 1s);
  EXPECT_EQ(service.Status(), "Cotizaciones disponibles al conectar con IBKR");
  EXPECT_EQ(changed_, changes);
  EXPECT_FALSE(service.PublishTimer().isActive());
}

TEST_F(QuotesServiceTest, AnIbkrDisconnectStopsTheQuotes) {
  WriteWatchlist(R"("ES")");
  ConnectIbkr();
  QuotesService& service = StartService(Quick());
  ASSERT_TRUE(Until([&] { return Running(); }));

  ibkr_->Disconnect();
  ASSERT_TRUE(Until([&] { return !service.Status().empty(); }));
  EXPECT_EQ(service.Status(), "Cotizaciones disponibles al conectar con IBKR");
  EXPECT_TRUE(service.Quotes()->empty());
  EXPECT_TRUE(service.DayPoints()->empty());
  EXPECT_TRUE(service.MarketOpen()->empty());
  EXPECT_FALSE(service.PublishTimer().isActive());
  // Both connections have to go: the main one was closed by the test, the quotes one by the
  // service.
  EXPECT_TRUE(tws_.WaitForNoClient());
}

TEST_F(QuotesServiceTest, AClosedQuotesConnectionStopsTheQuotesAndTheNextNoticeReconnects) {
  WriteWatchlist(R"("ES")");
  ConnectIbkr();
  QuotesService& service = StartService(Quick());
  ASSERT_TRUE(Until([&] { return Running(); }));

  // Drops the quotes connection alone; the main one stays connected, which is checked below and is
  // why the status text differs from that of a normal disconnect.
  tws_.CloseClient(kQuotesClientId);
  ASSERT_TRUE(Until([&] { return !service.Status().empty(); }));
  EXPECT_EQ(service.Status(),
            "Cotizaciones detenidas: el Gateway cerró la conexión de cotizaciones");
  EXPECT_TRUE(service.Quotes()->empty());
  EXPECT_TRUE(service.DayPoints()->empty());
  EXPECT_FALSE(service.PublishTimer().isActive());
  EXPECT_EQ(ibkr_->State(), ibkr::TwsConnectionState::Connected);

  emit ibkr_->Changed();
  ASSERT_TRUE(Until([&] { return Running(); }));
  // Main client, first quotes client and its replacement. The replacement uses the same client id
  // again, and the list below shows just one holder of it.
  EXPECT_EQ(tws_.ClientsSeen(), 3);
  EXPECT_EQ(tws_.ConnectedClientIds(), (std::vector<int>{kMainClientId, kQuotesClientId}));
}

}  // namespace
}  // namespace vc::app
