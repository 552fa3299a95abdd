/*
 * Runs TwsOptionsFeed against a fake TWS server and checks the positions it holds, the requests it
 * sends and the signals it raises. On connecting, the feed lists positions and keeps the options;
 * for each new one it asks contract details, picks an exchange from the answer and then asks
 * market data, whose model computations fill in the Greeks. ListPositions has to come before
 * Connect, because Connect waits for the end of the list. As the feed works on its own reader
 * thread, the tests wait on conditions and sometimes send a last message whose effect shows that
 * the earlier ones were handled.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/util/AppLog.h"
#include "ibkr/options/TwsOptionsFeed.h"
#include "support/FakeTws.h"
#include "support/Polling.h"
#include "support/TwsMessages.h"

namespace vc::ibkr {
namespace {

using core::CalendarDate;
using core::OptionGreeks;
using core::OptionPosition;
using core::OptionRight;
using test::TwsFields;
using test::TwsMessages;
using test::TwsRequest;

constexpr int kClientId = 1233;
constexpr int kReqMktData = 1;
constexpr int kReqContractData = 9;
constexpr int kReqMarketDataType = 59;
constexpr int kReqPositions = 61;

// Positions after the message id: reqContractDetails and reqMktData.
constexpr size_t kRequestIdField = 1;
constexpr size_t kConIdField = 2;
constexpr size_t kSymbolField = 3;
constexpr size_t kExchangeField = 9;
constexpr size_t kGenericTicksField = 15;

constexpr int kModel = 13;
constexpr int kDelayedModel = 83;
constexpr int kBidComputation = 10;
constexpr double kUnset = std::numeric_limits<double>::max();

using Contract = TwsMessages::ContractFields;

// The local symbol is padded on both sides so that a test can see the feed trim it: for SPX the
// description becomes "SPX opt".
Contract Option(int con_id, std::string symbol, std::string expiry, double strike,
                std::string right, std::string sec_type = "OPT", std::string exchange = "CBOE") {
  return Contract{.ConId = con_id,
                  .Symbol = symbol,
                  .SecType = std::move(sec_type),
                  .LastTradeDateOrContractMonth = std::move(expiry),
                  .Strike = strike,
                  .Right = std::move(right),
                  .Multiplier = "100",
                  .Exchange = std::move(exchange),
                  .Currency = "USD",
                  .LocalSymbol = "  " + symbol + " opt  "};
}

// The SPX ids run against the expected order: 603 expires first despite the highest strike, and
// 602 has the lower strike of the two March options, so sorting by id or by strike alone would
// fail.
const Contract kSpxMarchCall = Option(601, "SPX", "20260320", 5000, "C");
const Contract kSpxMarchPut = Option(602, "SPX", "20260320", 4900, "P");
const Contract kSpxDecember = Option(603, "SPX", "20251219", 5100, "C");
const Contract kXyzCall = Option(701, "XYZ", "20260116", 20, "C");
const Contract kEsFop = Option(801, "ES", "20260320", 6000, "P", "FOP", "CME");
const Contract kStock{.ConId = 265598, .Symbol = "AAPL", .SecType = "STK", .Exchange = "NASDAQ"};
// Shares the symbol ES with the futures option, so telling them apart takes the security type.
const Contract kFuture{.ConId = 11, .Symbol = "ES", .SecType = "FUT", .Exchange = "CME"};

// The valid exchanges the fake gives each contract's details.
std::string ValidExchangesOf(int con_id) {
  switch (con_id) {
    case 701:
      return "CBOE,SMARTX, SMART";  // no exact "SMART" entry
    case 801:
      return "SMART,CME";  // a futures option keeps its exchange all the same
    default:
      return "CBOE,SMART,AMEX";
  }
}

class TwsOptionsFeedTest : public testing::Test {
 protected:
  TwsOptionsFeedTest() {
    tws_.OnRequest(kReqContractData, [this](const TwsRequest& request) {
      const int id = std::stoi(request.Fields[kRequestIdField]);
      const int con_id = std::stoi(request.Fields[kConIdField]);
      const auto found = contracts_.find(con_id);
      // A contract outside the map gets no answer at all, not even an end message.
      if (found == contracts_.end()) return std::vector<TwsFields>{};
      return std::vector<TwsFields>{
          TwsMessages::ContractData(
              id, {.Contract = found->second, .ValidExchanges = ValidExchangesOf(con_id)}),
          TwsMessages::ContractDataEnd(id)};
    });
  }

  // The positions IBKR lists, then the end of the list.
  void ListPositions(std::vector<TwsFields> positions) {
    // Without the end marker PositionsLoaded would not turn true and Connect would fail its check,
    // even for an empty list.
    positions.push_back(TwsMessages::PositionEnd());
    tws_.OnRequest(kReqPositions, [positions](const TwsRequest&) { return positions; });
  }
  static TwsFields Held(const Contract& contract, const std::string& quantity,
                        const std::string& account = "DU1") {
    return TwsMessages::Position(account, contract, quantity, 1.5);
  }

  std::unique_ptr<TwsOptionsFeed> Connect(std::string account = "") {
    auto feed = std::make_unique<TwsOptionsFeed>(
        TwsConnectionSettings{"127.0.0.1", tws_.Port(), kClientId, std::move(account), "CME"});
    // Connected before the feed starts so that no early signal is missed, and without a context
    // object, so the lambda runs on the thread that emits.
    QObject::connect(feed.get(), &TwsOptionsFeed::Changed,
                     [this] { changed_threads_.Add(core::AppLog::CurrentThreadName()); });
    feed->Connect();
    // The list has been read in full from here on, so tests may use the position rows at once.
    // Details and market data may still be on their way.
    EXPECT_TRUE(test::Eventually([&] { return feed->PositionsLoaded(); }));
    EXPECT_EQ(feed->State(), TwsConnectionState::Connected);
    return feed;
  }

  // The requests of one kind of the feed's client, in the order sent.
  std::vector<TwsRequest> Sent(int id) const {
    std::vector<TwsRequest> found;
    for (TwsRequest& request : tws_.RequestsOfClient(kClientId)) {
      if (request.Id == id) found.push_back(std::move(request));
    }
    return found;
  }
  bool WaitForSent(int id, size_t count) const {
    return test::Eventually([&] { return Sent(id).size() >= count; });
  }
  // The market-data request of a contract id.
  std::optional<TwsRequest> MarketDataOf(int con_id) const {
    for (const TwsRequest& request : Sent(kReqMktData)) {
      if (std::stoi(request.Fields[kConIdField]) == con_id) return request;
    }
    return std::nullopt;
  }
  int TickerOf(int con_id) const {
    // The request id doubles as the ticker that ticks refer to. A timeout gives -1, after the
    // failed expectation has been recorded.
    std::optional<TwsRequest> request;
    EXPECT_TRUE(test::Eventually([&] { return (request = MarketDataOf(con_id)).has_value(); }));
    return request ? std::stoi(request->Fields[kRequestIdField]) : -1;
  }
  // Empty both for a position without Greeks and for one that is not held.
  static std::optional<OptionGreeks> GreeksOf(const TwsOptionsFeed& feed, int con_id) {
    for (const OptionPosition& position : feed.Snapshot()) {
      if (position.ConId == con_id) return position.Greeks;
    }
    return std::nullopt;
  }

  // Read by the fake's threads: never changed.
  const std::map<int, Contract> contracts_{
      {601, kSpxMarchCall}, {602, kSpxMarchPut}, {603, kSpxDecember}, {701, kXyzCall},
      {801, kEsFop},        {265598, kStock},    {11, kFuture}};
  // Declared after contracts_ and so destroyed before it: the fake's threads read that map.
  test::FakeTws tws_;
  test::Gathered<std::string> changed_threads_;
};

TEST_F(TwsOptionsFeedTest, HoldsOptionPositionsAndAsksMarketDataWhereTheyTrade) {
  ListPositions({Held(kStock, "100"), Held(kXyzCall, "1"), Held(kSpxMarchCall, "-2"),
                 Held(kFuture, "3"), Held(kEsFop, "4"), Held(kSpxDecember, "5"),
                 Held(kSpxMarchPut, "1")});
  const std::unique_ptr<TwsOptionsFeed> feed = Connect();
  // Market data is asked only once the details are in, so five of these requests mean that all the
  // lookups are done.
  ASSERT_TRUE(WaitForSent(kReqMktData, 5));

  ASSERT_EQ(Sent(kReqMarketDataType).size(), 1u);
  EXPECT_EQ(Sent(kReqMarketDataType)[0].Fields.back(), "4");
  // Details once per option, asked by the contract id alone.
  std::set<int> detailed;
  for (const TwsRequest& request : Sent(kReqContractData)) {
    detailed.insert(std::stoi(request.Fields[kConIdField]));
    EXPECT_EQ(request.Fields[kSymbolField], "");
  }
  EXPECT_EQ(detailed, (std::set<int>{601, 602, 603, 701, 801}));
  // The set shows which contracts were asked; the count shows that none was asked twice.
  EXPECT_EQ(Sent(kReqContractData).size(), 5u);
  // "SMART" among the valid exchanges of an option; its own exchange otherwise, and always for
  // a futures option.
  EXPECT_EQ(MarketDataOf(601)->Fields[kExchangeField], "SMART");
  // Neither SMARTX nor an entry with a leading space counts as SMART, so a search for the text
  // within the list would pick the wrong exchange.
  EXPECT_EQ(MarketDataOf(701)->Fields[kExchangeField], "CBOE");
  EXPECT_EQ(MarketDataOf(801)->Fields[kExchangeField], "CME");
  EXPECT_EQ(MarketDataOf(601)->Fields[kGenericTicksField], "");

  // Details and market data take their ids from one counter, from 710,000,001 on.
  std::set<int> ids;
  for (int kind : {kReqContractData, kReqMktData}) {
    for (const TwsRequest& request : Sent(kind)) {
      // insert reports false for an id seen before, so a number shared by the two kinds of request
      // fails here.
      EXPECT_TRUE(ids.insert(std::stoi(request.Fields[kRequestIdField])).second);
    }
  }
  EXPECT_EQ(*ids.begin(), TwsOptionsFeed::kFirstRequestId);
  // Five details and five market-data requests make ten ids, first to first + 9, without gaps.
  EXPECT_EQ(*ids.rbegin(), TwsOptionsFeed::kFirstRequestId + 9);

  std::vector<std::pair<std::string, int>> order;
  for (const OptionPosition& position : feed->Snapshot()) {
    order.emplace_back(position.Underlying, position.ConId);
  }
  // Sorted by underlying, then expiry, then strike: December comes before March, and within March
  // the 4900 put before the 5000 call.
  EXPECT_EQ(order, (std::vector<std::pair<std::string, int>>{
                       {"ES", 801}, {"SPX", 603}, {"SPX", 602}, {"SPX", 601}, {"XYZ", 701}}));
  const std::vector<OptionPosition> snapshot = feed->Snapshot();
  // Greeks stay out of the expected value, as no tick has been sent yet.
  EXPECT_EQ(snapshot[3],
            (OptionPosition{.Account = "DU1",
                            .ConId = 601,
                            .Underlying = "SPX",
                            .Description = "SPX opt",
                            .Right = OptionRight::Call,
                            .Strike = 5000,
                            .Expiry = CalendarDate{std::chrono::year(2026), std::chrono::March,
                                                   std::chrono::day(20)},
                            .Quantity = -2,
                            .Multiplier = 100}));
  EXPECT_EQ(snapshot[2].Right, OptionRight::Put);
  // Changed is raised on the reader thread, so a listener with thread-bound state has to pass the
  // call on itself.
  for (const std::string& thread : changed_threads_.Values()) {
    EXPECT_EQ(thread, "TWS options reader");
  }
}

TEST_F(TwsOptionsFeedTest, OneOptionInTwoAccountsIsAskedForOnceAndTheAccountFiltersTheSnapshot) {
  ListPositions({Held(kSpxMarchCall, "1", "DU1"), Held(kSpxMarchCall, "-3", "DU2")});
  {
    // This block ends the first feed before the second starts, since both use the same client id.
    const std::unique_ptr<TwsOptionsFeed> all = Connect();
    ASSERT_TRUE(WaitForSent(kReqMktData, 1));
    const std::vector<OptionPosition> snapshot = all->Snapshot();
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(snapshot[0].Account, "DU1");
    EXPECT_EQ(snapshot[1].Account, "DU2");
    // The rows are per account, but details belong to the contract and are asked once for both.
    EXPECT_EQ(Sent(kReqContractData).size(), 1u);
  }
  ASSERT_TRUE(tws_.WaitForNoClient());
  const std::unique_ptr<TwsOptionsFeed> second = Connect("DU2");
  // The fake still lists both accounts; the feed drops the DU1 row itself.
  const std::vector<OptionPosition> snapshot = second->Snapshot();
  ASSERT_EQ(snapshot.size(), 1u);
  EXPECT_EQ(snapshot[0].Account, "DU2");
  EXPECT_EQ(snapshot[0].Quantity, -3);
}

TEST_F(TwsOptionsFeedTest, AClosedPositionLeavesAndItsReopeningAsksNoDetailsAgain) {
  ListPositions({Held(kSpxMarchCall, "2")});
  const std::unique_ptr<TwsOptionsFeed> feed = Connect();
  ASSERT_TRUE(WaitForSent(kReqContractData, 1));

  // A closed position is reported as a quantity of 0, which removes the row rather than leaving it
  // at zero.
  tws_.Send(Held(kSpxMarchCall, "0"));
  ASSERT_TRUE(test::Eventually([&] { return feed->Snapshot().empty(); }));
  tws_.Send(Held(kSpxMarchCall, "3"));
  // A new option after it: once its details are asked for, the reopening has been handled.
  tws_.Send(Held(kXyzCall, "1"));
  ASSERT_TRUE(WaitForSent(kReqContractData, 2));
  const std::vector<TwsRequest> details = Sent(kReqContractData);
  ASSERT_EQ(details.size(), 2u);
  EXPECT_EQ(details[1].Fields[kConIdField], "701");
  ASSERT_TRUE(test::Eventually([&] { return feed->Snapshot().size() == 2; }));
  // SPX sorts before XYZ, so index 0 is the reopened position, with 3 and not 2.
  EXPECT_EQ(feed->Snapshot()[0].Quantity, 3);
}

TEST_F(TwsOptionsFeedTest, ModelComputationsBecomeGreeksUnlessDeltaOrTheUnderlyingIsMissing) {
  ListPositions({Held(kSpxMarchCall, "1"), Held(kXyzCall, "1")});
  const std::unique_ptr<TwsOptionsFeed> feed = Connect();
  const int spx = TickerOf(601);
  const int xyz = TickerOf(701);
  EXPECT_EQ(GreeksOf(*feed, 601), std::nullopt);

  // Gamma unset stores 0.
  tws_.Send(TwsMessages::TickOptionComputation(spx, kModel, 0, 0.2, 0.5, 12.5, 0, kUnset, 3.1, -1.2,
                                               5010));
  // The call gives volatility, delta, option price, dividend value, gamma, vega, theta and
  // underlying price in that order, so 0.2 is the volatility and 0.5 the delta.
  const OptionGreeks first{.Delta = 0.5,
                           .Gamma = 0,
                           .Vega = 3.1,
                           .Theta = -1.2,
                           .ImpliedVolatility = 0.2,
                           .UnderlyingPrice = 5010,
                           .OptionPrice = 12.5};
  ASSERT_TRUE(test::Eventually([&] { return GreeksOf(*feed, 601) == first; }));

  tws_.Send(std::vector<TwsFields>{
      // No underlying price, an underlying price of 0, no delta, another tick type, an unknown
      // ticker: all dropped.
      TwsMessages::TickOptionComputation(spx, kModel, 0, 0.3, 0.6, 1, 0, 0.1, 1, -1, kUnset),
      TwsMessages::TickOptionComputation(spx, kModel, 0, 0.3, 0.6, 1, 0, 0.1, 1, -1, 0),
      TwsMessages::TickOptionComputation(spx, kModel, 0, 0.3, kUnset, 1, 0, 0.1, 1, -1, 5000),
      TwsMessages::TickOptionComputation(spx, kBidComputation, 0, 0.3, 0.6, 1, 0, 0.1, 1, -1, 5000),
      TwsMessages::TickOptionComputation(spx + 100, kModel, 0, 0.3, 0.6, 1, 0, 0.1, 1, -1, 5000),
      // Delayed model computations count.
      TwsMessages::TickOptionComputation(xyz, kDelayedModel, 0, kUnset, 0.25, kUnset, 0, 0.01, 0.02,
                                         -0.03, 21),
  });
  // The valid XYZ tick is last in the batch. Once it shows, the five before it have been handled,
  // so the unchanged SPX Greeks further down prove that they were dropped, not merely late.
  ASSERT_TRUE(test::Eventually([&] { return GreeksOf(*feed, 701).has_value(); }));
  // Volatility and option price were unset and become 0; unlike delta and the underlying price,
  // they do not stop the tick from counting.
  EXPECT_EQ(GreeksOf(*feed, 701), (OptionGreeks{.Delta = 0.25,
                                                .Gamma = 0.01,
                                                .Vega = 0.02,
                                                .Theta = -0.03,
                                                .ImpliedVolatility = 0,
                                                .UnderlyingPrice = 21,
                                                .OptionPrice = 0}));
  EXPECT_EQ(GreeksOf(*feed, 601), first);
}

TEST_F(TwsOptionsFeedTest, ReportsBrokerMessagesAndTheEndOfTheConnection) {
  // Declared before the feed so that they outlive it, as its signals write to them.
  test::Gathered<TwsMessage> messages;
  test::Gathered<TwsConnectionState> states;
  ListPositions({});
  const std::unique_ptr<TwsOptionsFeed> feed = Connect();
  QObject::connect(feed.get(), &TwsOptionsFeed::MessageReceived,
                   [&](const TwsMessage& message) { messages.Add(message); });
  // Connected after Connect has returned, so the list starts with whatever comes next and holds
  // just the disconnection.
  QObject::connect(feed.get(), &TwsOptionsFeed::StateChanged,
                   [&](TwsConnectionState state) { states.Add(state); });
  EXPECT_TRUE(feed->Snapshot().empty());

  tws_.Send(TwsMessages::Error(710000005, 354, "Requested market data is not subscribed"));
  ASSERT_TRUE(messages.WaitForCount(1));
  EXPECT_EQ(messages.Values()[0],
            (TwsMessage{710000005, 354, "Requested market data is not subscribed"}));
  // An error about one request leaves the connection up.
  EXPECT_EQ(feed->State(), TwsConnectionState::Connected);

  tws_.CloseClient();
  ASSERT_TRUE(states.WaitForCount(1));
  EXPECT_EQ(states.Values(), std::vector{TwsConnectionState::Disconnected});
  // Not reused: a later connect does nothing.
  feed->Connect();
  EXPECT_EQ(feed->State(), TwsConnectionState::Disconnected);
  EXPECT_EQ(tws_.ClientsSeen(), 1);
}

TEST_F(TwsOptionsFeedTest, ARefusedConnectionEndsDisconnected) {
  test::Gathered<TwsConnectionState> states;
  TwsOptionsFeed feed(TwsConnectionSettings{"127.0.0.1", 1, kClientId, "", "CME"});
  QObject::connect(&feed, &TwsOptionsFeed::StateChanged,
                   [&](TwsConnectionState state) { states.Add(state); });
  feed.Connect();
  // Compared without waiting: Connect returns only after the refusal, with both states already
  // raised.
  EXPECT_EQ(states.Values(),
            (std::vector{TwsConnectionState::Connecting, TwsConnectionState::Disconnected}));
  EXPECT_TRUE(feed.Snapshot().empty());
  EXPECT_FALSE(feed.PositionsLoaded());
}

}  // namespace
}  // namespace vc::ibkr
