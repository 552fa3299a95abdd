/*
 * Runs OptionChainService against a fake TWS on a local socket and checks two sides of it: the
 * states it publishes and the requests its own connection sends. A test makes the service,
 * connects IBKR, marks the chain as wanted and calls Evaluate; the service then opens a gateway
 * under its own client id, looks up the underlying, asks for its option families, waits for a
 * price and subscribes the strikes around it. The fixture plays the TWS side by answering requests
 * and sending ticks. As the socket and the event loop work asynchronously, the tests wait for a
 * state or a request before they assert on it.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/options/OptionChainService.h"
#include "support/CapturedLog.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/TwsMessages.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using ibkr::TwsConnectionSettings;
using test::TwsFields;
using test::TwsMessages;
using test::TwsRequest;

// The fake tells connections apart by client id, so these separate the requests of the chain from
// those of the main connection.
constexpr int kMainClient = 1230;
constexpr int kChainClient = 1234;

constexpr int kReqMktData = 1;
constexpr int kCancelMktData = 2;
constexpr int kReqContractData = 9;
constexpr int kReqMarketDataType = 59;
constexpr int kReqSecDefOptParams = 78;

// Positions after the message id: reqMktData.
constexpr size_t kTickerField = 1;
constexpr size_t kConIdField = 2;
constexpr size_t kSymbolField = 3;
constexpr size_t kSecTypeField = 4;
constexpr size_t kExpiryField = 5;
constexpr size_t kStrikeField = 6;
constexpr size_t kRightField = 7;
constexpr size_t kMultiplierField = 8;
constexpr size_t kExchangeField = 9;
constexpr size_t kCurrencyField = 11;
constexpr size_t kClassField = 13;
constexpr size_t kGenericTicksField = 15;
// reqSecDefOptParams.
constexpr size_t kFamiliesIdField = 0;
// This message carries no version field in front, unlike reqMktData, so its id is at position 0
// and not 1.
constexpr size_t kFamiliesSymbolField = 1;
constexpr size_t kFamiliesExchangeField = 2;
constexpr size_t kFamiliesSecTypeField = 3;
constexpr size_t kFamiliesConIdField = 4;

// Tick types as TWS numbers them. Last and bid arrive as prices, open interest as a size, and the
// model computation brings implied volatility and greeks in one message.
constexpr int kLast = 4;
constexpr int kBid = 1;
constexpr int kCallOpenInterest = 27;
constexpr int kModelComputation = 13;

const char* const kNoPrice =
    "Sin precio del subyacente: strikes centrados en la mitad de la cadena";

core::Instrument Future(std::string symbol) {
  core::Instrument instrument;
  instrument.Symbol = std::move(symbol);
  instrument.SecType = "FUT";
  instrument.Exchange = "CME";
  instrument.Currency = "USD";
  return instrument;
}

// A stock is routed through SMART, and its families are requested with an empty exchange, where
// those of a future name the future's own.
core::Instrument Stock(std::string symbol) {
  core::Instrument instrument;
  instrument.Symbol = std::move(symbol);
  instrument.SecType = "STK";
  instrument.Exchange = "SMART";
  instrument.Currency = "USD";
  instrument.PrimaryExchange = "NASDAQ";
  return instrument;
}

// Other symbols get an id from their first letter, so ES gives 495512069 and NQ 495512078. Two
// symbols used in one test must therefore not begin with the same letter.
int ConIdOf(const std::string& symbol) { return symbol == "AAPL" ? 265598 : 495512000 + symbol[0]; }

// Includes the upper end when the steps land on it: 4000 to 6000 by 50 gives 41 strikes. The sum
// is exact for the whole-number steps used here; a step such as 0.1 would drift and could miss the
// end.
std::vector<double> Strikes(double from, double to, double step) {
  std::vector<double> strikes;
  for (double strike = from; strike <= to; strike += step) strikes.push_back(strike);
  return strikes;
}

struct FamilyFields {
  std::string Exchange;
  std::string TradingClass;
  std::string Multiplier;
  std::vector<std::string> Expirations;
  std::vector<double> Strikes;
};

// One message for each family and then the end marker, which is sent even when there are no
// families. The request id has to be the one the service sent, or the answer cannot be matched to
// its load.
std::vector<TwsFields> FamiliesAnswer(int request_id, int con_id,
                                      const std::vector<FamilyFields>& families) {
  std::vector<TwsFields> answer;
  for (const FamilyFields& family : families) {
    answer.push_back(TwsMessages::SecDefOptParameter(request_id, family.Exchange, con_id,
                                                     family.TradingClass, family.Multiplier,
                                                     family.Expirations, family.Strikes));
  }
  answer.push_back(TwsMessages::SecDefOptParameterEnd(request_id));
  return answer;
}

// The polls and the publishing are short to keep the tests fast, while the waits are long enough
// that a slow machine does not run into them. A test about a wait that runs out shortens just that
// one.
OptionChainTimings Quick() {
  return OptionChainTimings{.PublishPeriod = 20ms,
                            .ConnectWait = 20s,
                            .ConnectPoll = 10ms,
                            .ContractWait = 20s,
                            .FamiliesWait = 20s,
                            .PriceWait = 20s,
                            .PricePoll = 10ms};
}

// Keeps the fake TWS, the main connection and the service of one test, together with a record of
// what was published. Contract lookups are answered from the start; families and prices come only
// when a test provides them, which lets it stop a load at either point.
class OptionChainServiceTest : public testing::Test {
 protected:
  // Echoes the symbol and security type asked for, so one handler serves stocks and futures.
  // Position 1 is the request id, which both answers have to repeat.
  OptionChainServiceTest() {
    tws_.OnRequest(kReqContractData, [](const TwsRequest& request) {
      const int id = std::stoi(request.Fields[1]);
      const std::string& symbol = request.Fields[3];
      TwsMessages::ContractFields contract{.ConId = ConIdOf(symbol),
                                           .Symbol = symbol,
                                           .SecType = request.Fields[4],
                                           .LastTradeDateOrContractMonth = "20301220",
                                           .LocalSymbol = symbol + "Z0"};
      return std::vector<TwsFields>{TwsMessages::ContractData(id, {.Contract = contract}),
                                    TwsMessages::ContractDataEnd(id)};
    });
  }

  // The service is built on the connection, so it goes first, and explicitly: the recorder of
  // published states is declared after it and would otherwise be destroyed before it.
  ~OptionChainServiceTest() override {
    service_.reset();
    connection_.Dispose();
    // The chain's connections are let go of on the pool.
    QThreadPool::globalInstance()->waitForDone();
  }

  // An empty runner leaves the steps of the chain's connection to the service; a test passes its
  // own to decide when they run. The service is made before IBKR is connected in the helpers, so
  // it also sees that change.
  void MakeService(OptionChainTimings timings = Quick(),
                   OptionChainService::ConnectionRunner run_connection = {}) {
    service_ =
        std::make_unique<OptionChainService>(connection_, timings, std::move(run_connection));
    // Copies the state at each signal, so tests can check states that later ones have replaced.
    QObject::connect(service_.get(), &OptionChainService::Changed,
                     [this] { published_.push_back(*service_->State()); });
  }

  void ConnectIbkr() {
    QFuture<std::optional<std::string>> connected = connection_.ConnectAsync(
        TwsConnectionSettings{"127.0.0.1", tws_.Port(), kMainClient, "", "CME"});
    ASSERT_TRUE(test::WaitFinished(connected));
    ASSERT_EQ(connected.result(), std::nullopt);
  }

  // The chain wanted with IBKR connected, its connection's steps held in held_steps_ and a
  // connect wait far longer than any test.
  void StartWithHeldSteps() {
    // With 120 seconds to wait, a disconnect seen within the test cannot come from the connect
    // wait running out.
    OptionChainTimings timings = Quick();
    timings.ConnectWait = 120s;
    MakeService(timings,
                [this](std::function<void()> step) { held_steps_.push_back(std::move(step)); });
    ConnectIbkr();
    service_->SetWanted(true);
    service_->Evaluate();
  }

  // The chain wanted with IBKR connected, running with this underlying (or none).
  void RunChain(std::optional<core::Instrument> underlying, OptionChainTimings timings = Quick()) {
    // The fake keeps the requests of a client id across connections. Counting them before the
    // service starts keeps a second run within one test from reading those of the first.
    chain_requests_before_ = tws_.RequestsOfClient(kChainClient).size();
    MakeService(timings);
    ConnectIbkr();
    service_->SetUnderlying(std::move(underlying));
    service_->SetWanted(true);
    service_->Evaluate();
    // The gateway is there as soon as the chain runs, before its connection is up.
    ASSERT_TRUE(service_->Gateway());
  }

  // Answers the chain's requests for the families of a symbol.
  void ListFamilies(std::string symbol, std::vector<FamilyFields> families) {
    // The handler looks the symbol up when a request arrives, so a test can add symbols one after
    // another. A symbol that is not listed gets no answer at all, not even an end marker, so its
    // load stays open until FamiliesWait runs out.
    families_[symbol] = std::move(families);
    tws_.OnRequest(kReqSecDefOptParams, [this](const TwsRequest& request) {
      const auto found = families_.find(request.Fields[kFamiliesSymbolField]);
      if (found == families_.end()) return std::vector<TwsFields>{};
      return FamiliesAnswer(std::stoi(request.Fields[kFamiliesIdField]),
                            std::stoi(request.Fields[kFamiliesConIdField]), found->second);
    });
  }

  // Looks at the current state while events run, so a state that is replaced between two checks
  // can be missed; published_ has those.
  bool WaitForState(const std::function<bool(const core::OptionChainState&)>& condition) {
    return test::RunEventsUntil([&] { return condition(*service_->State()); });
  }
  bool WaitForMessage(const std::string& message) {
    return WaitForState(
        [&](const core::OptionChainState& state) { return state.Message == message; });
  }

  // The requests of the chain's connections since the chain last started running.
  std::vector<TwsRequest> ChainRequests(int id) const {
    // This is a copy, so moving requests out of it leaves the record of the fake untouched.
    std::vector<TwsRequest> all = tws_.RequestsOfClient(kChainClient);
    std::vector<TwsRequest> found;
    for (size_t i = chain_requests_before_; i < all.size(); ++i) {
      if (all[i].Id == id) found.push_back(std::move(all[i]));
    }
    return found;
  }
  // Keeps the order in which the requests were sent, so subscriptions after a change follow the
  // earlier ones: with 34 at first, index 34 is the first new one.
  std::vector<TwsRequest> OptionSubscriptions() const {
    std::vector<TwsRequest> options;
    for (TwsRequest& request : ChainRequests(kReqMktData)) {
      const std::string& type = request.Fields[kSecTypeField];
      if (type == "OPT" || type == "FOP") options.push_back(std::move(request));
    }
    return options;
  }
  // The ticker id of the underlying's last subscription.
  int UnderlyingTicker() const {
    // Later subscriptions overwrite earlier ones, and 0 means none was seen, so callers wait for
    // the subscription first.
    int ticker = 0;
    for (const TwsRequest& request : ChainRequests(kReqMktData)) {
      const std::string& type = request.Fields[kSecTypeField];
      if (type == "STK" || type == "FUT") ticker = std::stoi(request.Fields[kTickerField]);
    }
    return ticker;
  }
  // Counts since the chain started and never goes down on a cancel. A test that changes the
  // underlying has to ask for 2, then 3, to be sure of the newest one.
  bool WaitForUnderlyingSubscription(size_t count = 1) const {
    return test::RunEventsUntil([&] {
      size_t seen = 0;
      for (const TwsRequest& request : ChainRequests(kReqMktData)) {
        const std::string& type = request.Fields[kSecTypeField];
        seen += type == "STK" || type == "FUT";
      }
      return seen >= count;
    });
  }
  void SendPrice(int ticker, int tick_type, double price) {
    tws_.SendTo(kChainClient, TwsMessages::TickPrice(ticker, tick_type, price, 1));
  }

  test::CapturedLog log_;
  test::FakeTws tws_;
  IbkrConnection connection_{std::nullopt};
  std::map<std::string, std::vector<FamilyFields>> families_;
  // The steps of the chain's connection a test holds, in the order the service gave them.
  std::vector<std::function<void()>> held_steps_;
  std::unique_ptr<OptionChainService> service_;
  // Grows over the whole test, so a test that is interested in one stretch remembers the size at
  // its start.
  std::vector<core::OptionChainState> published_;
  size_t chain_requests_before_ = 0;
};

// Walks through the life of the chain: wanted without IBKR, connected, no longer wanted, wanted
// again, and IBKR lost.
TEST_F(OptionChainServiceTest, TheChainRunsWhileWantedAndConnected) {
  MakeService();
  service_->SetWanted(true);
  service_->Evaluate();
  // No events have run yet, so the idle state has to be published inside Evaluate.
  ASSERT_EQ(published_.size(), 1u) << "published at once";
  EXPECT_EQ(published_[0], core::OptionChainState::Empty(OptionChainService::IdleText));
  EXPECT_FALSE(service_->Gateway());

  // Connecting is enough: the connection's change starts the chain.
  ConnectIbkr();
  ASSERT_TRUE(WaitForMessage("Elige un subyacente"));
  EXPECT_EQ(service_->Generation(), 1);
  ASSERT_TRUE(test::RunEventsUntil([&] { return !ChainRequests(kReqMarketDataType).empty(); }));
  EXPECT_EQ(ChainRequests(kReqMarketDataType)[0].Fields[1], "4");

  // Closing the window stops the chain and its connection.
  service_->SetWanted(false);
  service_->Evaluate();
  // An unwanted chain has an empty message; the idle text is for one that is wanted but has no
  // IBKR.
  EXPECT_EQ(service_->State()->Message, "");
  EXPECT_FALSE(service_->Gateway());
  // The fake learns of the closed socket only some time later, so its list of clients is polled.
  ASSERT_TRUE(test::RunEventsUntil([&] {
    const std::vector<int> ids = tws_.ConnectedClientIds();
    return std::find(ids.begin(), ids.end(), kChainClient) == ids.end();
  }));

  service_->SetWanted(true);
  service_->Evaluate();
  // Stopping advances the generation as well: 1 for the first start, 2 for the stop, 3 for this
  // start. A load still carrying an older number can thus be recognised as stale.
  EXPECT_EQ(service_->Generation(), 3);
  ASSERT_TRUE(WaitForMessage("Elige un subyacente"));
  // The main connection and one chain connection for each of the two starts.
  EXPECT_EQ(tws_.ClientsSeen(), 3);

  // Losing IBKR stops the chain with the idle text.
  connection_.Disconnect();
  ASSERT_TRUE(WaitForMessage(OptionChainService::IdleText));
  EXPECT_FALSE(service_->Gateway());
}

// A stop that comes before the chain's connect gets through: once that connect ends, the chain's
// client id is free again at once, long before the connect wait would notice.
TEST_F(OptionChainServiceTest, AConnectEndingAfterAStopLeavesNoChainClient) {
  StartWithHeldSteps();
  // Kept by the test so that its state can still be read after the stop has made the service drop
  // it.
  const std::shared_ptr<ibkr::TwsGateway> gateway = service_->Gateway();
  ASSERT_TRUE(gateway);
  ASSERT_EQ(held_steps_.size(), 1u) << "the connect";

  service_->SetWanted(false);
  service_->Evaluate();
  ASSERT_EQ(held_steps_.size(), 2u) << "the stop's disconnect";
  // The stop's disconnect finds nothing to close yet; the connect runs after it.
  held_steps_[1]();
  // Run in reverse on purpose. The connect comes after a disconnect that had nothing to close, so
  // it has to notice by itself that the chain was stopped.
  held_steps_[0]();
  held_steps_.clear();
  // Settled either way: connected, or closed again.
  ASSERT_TRUE(test::RunEventsUntil(
      [&] { return gateway->State() != ibkr::TwsConnectionState::Connecting; }));
  EXPECT_EQ(gateway->State(), ibkr::TwsConnectionState::Disconnected);
  EXPECT_TRUE(test::RunEventsUntil([&] {
    const std::vector<int> ids = tws_.ConnectedClientIds();
    return std::find(ids.begin(), ids.end(), kChainClient) == ids.end();
  }));
}

// The connect wait of a service that goes holds nothing back: the chain's connection is let go
// of with the service, not by a timer left to the event loop's exit.
TEST_F(OptionChainServiceTest, AServiceGoneWhileConnectingLetsItsConnectionGo) {
  StartWithHeldSteps();
  // Weak, because a shared pointer here would itself keep the gateway alive and the check below
  // could never pass.
  const std::weak_ptr<ibkr::TwsGateway> gateway = service_->Gateway();
  ASSERT_FALSE(gateway.expired());

  service_.reset();
  // The held connect was never run and may own a share of the gateway, so it is thrown away before
  // looking at the pointer.
  held_steps_.clear();
  // Only the pool is waited for and no events are run, so a release that depended on the event
  // loop would show up here.
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_TRUE(gateway.expired());
}

// Runs the same load for a stock and a future, from the contract lookup to the option
// subscriptions, and checks the fields in which the two differ.
TEST_F(OptionChainServiceTest, AStockAndAFutureAskAndSubscribeEachTheirOwnWay) {
  struct Case {
    core::Instrument Underlying;
    std::vector<FamilyFields> Families;
    std::string FamiliesExchange;
    std::vector<std::string> Labels;
    std::string OptionType;
    std::string OptionExchange;
    std::string Multiplier;
    std::string TradingClass;
    double Price;
    double AtTheMoney;
  };
  // For AAPL both families share a class, and the expected expiries are those of the SMART one,
  // sorted although they are given out of order. For ES two classes expire on the same day, so the
  // labels name the class and ES comes before EW. The at-the-money strike is the nearest one: 5013
  // is 13 away from 5000 but 12 away from 5025.
  const std::vector<Case> cases{
      {Stock("AAPL"),
       {{"CBOE", "AAPL", "100", {"20300118"}, Strikes(100, 300, 5)},
        {"SMART", "AAPL", "100", {"20300215", "20300118"}, Strikes(100, 300, 5)}},
       "",
       {"18/01/30", "15/02/30"},
       "OPT",
       "SMART",
       "100",
       "AAPL",
       201,
       200},
      {Future("ES"),
       {{"CME", "EW", "50", {"20300118"}, Strikes(4000, 6000, 25)},
        {"CME", "ES", "50", {"20300118"}, Strikes(4000, 6000, 25)}},
       "CME",
       {"18/01/30 \u00B7 ES", "18/01/30 \u00B7 EW"},
       "FOP",
       "CME",
       "50",
       "ES",
       5013,
       5025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Underlying.Symbol);
    ListFamilies(c.Underlying.Symbol, c.Families);
    RunChain(c.Underlying);
    ASSERT_TRUE(WaitForUnderlyingSubscription());
    const int con_id = ConIdOf(c.Underlying.Symbol);
    // The first subscription has to be that of the underlying, as no price has been sent yet to
    // place the strikes.
    const TwsRequest underlying = ChainRequests(kReqMktData)[0];
    EXPECT_EQ(underlying.Fields[kConIdField], std::to_string(con_id));
    EXPECT_EQ(underlying.Fields[kSecTypeField], c.Underlying.SecType);
    EXPECT_EQ(underlying.Fields[kExchangeField], c.Underlying.Exchange);
    EXPECT_EQ(underlying.Fields[kGenericTicksField], "");
    // Sent only after the subscription has been seen, because the ticker id is taken from that
    // request.
    SendPrice(UnderlyingTicker(), kLast, c.Price);
    ASSERT_TRUE(WaitForState([](const core::OptionChainState& state) {
      return !state.Rows.empty() && state.Message.empty();
    })) << service_->State()->Message;

    const TwsRequest families = ChainRequests(kReqSecDefOptParams).at(0);
    EXPECT_EQ(families.Fields[kFamiliesExchangeField], c.FamiliesExchange);
    EXPECT_EQ(families.Fields[kFamiliesSecTypeField], c.Underlying.SecType);
    EXPECT_EQ(families.Fields[kFamiliesConIdField], std::to_string(con_id));

    const std::shared_ptr<const core::OptionChainState> state = service_->State();
    std::vector<std::string> labels;
    for (const core::ChainExpiry& expiry : state->Expiries) labels.push_back(expiry.Label());
    // Cuts from position 8, right after the date, through the first " d", and keeps what follows.
    // Of a label with the date, a part ending in " d" and the class, only "18/01/30 · ES" is
    // compared.
    for (std::string& label : labels) label.erase(8, label.find(" d") + 2 - 8);
    EXPECT_EQ(labels, c.Labels);
    // Both families stay in the state, even though for AAPL the expiries are taken from one of
    // them.
    EXPECT_EQ(state->Families.size(), 2u);
    EXPECT_EQ(state->UnderlyingPrice, c.Price);
    EXPECT_EQ(state->AtTheMoney, c.AtTheMoney);
    // Eight strikes on each side and the one at the money make 17 rows, with the centre at index
    // 8; a call and a put for each make 34 subscriptions.
    ASSERT_EQ(state->Rows.size(), 17u);
    EXPECT_EQ(state->Rows[8].Strike, c.AtTheMoney);

    // The rows are shown before the fake has read every subscription off the socket.
    ASSERT_TRUE(test::RunEventsUntil([&] { return OptionSubscriptions().size() >= 34u; }));
    const std::vector<TwsRequest> options = OptionSubscriptions();
    ASSERT_EQ(options.size(), 34u);
    for (const TwsRequest& option : options) {
      EXPECT_EQ(option.Fields[kSymbolField], c.Underlying.Symbol);
      EXPECT_EQ(option.Fields[kSecTypeField], c.OptionType);
      EXPECT_EQ(option.Fields[kExchangeField], c.OptionExchange);
      EXPECT_EQ(option.Fields[kCurrencyField], "USD");
      EXPECT_EQ(option.Fields[kExpiryField], "20300118");
      EXPECT_EQ(option.Fields[kMultiplierField], c.Multiplier);
      EXPECT_EQ(option.Fields[kClassField], c.TradingClass);
      EXPECT_EQ(option.Fields[kGenericTicksField], "101");
    }
    // Call and put of a strike are requested one after the other, the call first.
    EXPECT_EQ(options[0].Fields[kRightField], "C");
    EXPECT_EQ(options[1].Fields[kRightField], "P");
    EXPECT_EQ(options[0].Fields[kStrikeField], options[1].Fields[kStrikeField]);

    // The next case connects with the same client ids, so it has to wait until the fake has let go
    // of these connections.
    service_.reset();
    connection_.Disconnect();
    ASSERT_TRUE(test::RunEventsUntil([&] { return tws_.ConnectedClientIds().empty(); }));
  }
}

TEST_F(OptionChainServiceTest, WithoutAPriceTheChainCentresOnTheFamilysMiddleStrike) {
  ListFamilies("ES", {{"CME", "ES", "50", {"20300118"}, Strikes(4000, 6000, 50)}});
  OptionChainTimings timings = Quick();
  // No price is ever sent in this test, so this wait is meant to run out.
  timings.PriceWait = 200ms;
  RunChain(Future("ES"), timings);
  ASSERT_TRUE(WaitForMessage(kNoPrice));
  const std::shared_ptr<const core::OptionChainState> state = service_->State();
  ASSERT_EQ(state->Rows.size(), 17u);
  // The 41 strikes from 4000 to 6000 have 5000 in the middle, and eight steps of 50 to each side
  // reach 4600 and 5400.
  EXPECT_EQ(state->Rows.front().Strike, 4600);
  EXPECT_EQ(state->Rows.back().Strike, 5400);
  EXPECT_EQ(state->UnderlyingPrice, std::nullopt);
  // The middle strike only places the rows; without a price no strike is said to be at the money.
  EXPECT_EQ(state->AtTheMoney, std::nullopt);
}

// Changes the number of strikes on a running chain and checks that the old option subscriptions
// are cancelled, the underlying is kept, and ticks for the old ids no longer count.
TEST_F(OptionChainServiceTest, ANewStrikeCountResubscribesAndDropsTicksOfTheOldSubscriptions) {
  ListFamilies("ES", {{"CME", "ES", "50", {"20300118"}, Strikes(3000, 7000, 50)}});
  RunChain(Future("ES"));
  ASSERT_TRUE(WaitForUnderlyingSubscription());
  const int underlying = UnderlyingTicker();
  SendPrice(underlying, kLast, 5000);
  ASSERT_TRUE(WaitForState([](const core::OptionChainState& state) {
    return state.Rows.size() == 17 && state.Message.empty();
  }));
  ASSERT_TRUE(test::RunEventsUntil([&] { return OptionSubscriptions().size() >= 34u; }));
  const std::vector<TwsRequest> first = OptionSubscriptions();
  ASSERT_EQ(first.size(), 34u);

  service_->ChooseStrikesEachSide(8);
  EXPECT_EQ(service_->State()->Message, "") << "the same count changes nothing";
  // Thirty is cut to the limit of 20 a side, which makes 41 rows and 82 subscriptions, from 4000
  // to 6000 around 5000.
  service_->ChooseStrikesEachSide(30);
  EXPECT_EQ(service_->StrikesEachSide(), 20);
  ASSERT_TRUE(WaitForState([](const core::OptionChainState& state) {
    return state.Rows.size() == 41 && state.Message.empty();
  }));
  // The state is published as the requests go out; the gateway reads them a little later.
  ASSERT_TRUE(test::RunEventsUntil([&] { return OptionSubscriptions().size() >= 34u + 82u; }));
  // The wait is satisfied by more than enough requests; this check makes sure that there are no
  // extra ones.
  ASSERT_EQ(OptionSubscriptions().size(), 34u + 82u);
  std::vector<std::string> cancelled;
  for (const TwsRequest& cancel : ChainRequests(kCancelMktData)) {
    cancelled.push_back(cancel.Fields[1]);
  }
  std::vector<std::string> old_tickers;
  for (const TwsRequest& option : first) old_tickers.push_back(option.Fields[kTickerField]);
  // Comparing the lists also fixes the order: the cancels go out as the subscriptions did.
  EXPECT_EQ(cancelled, old_tickers) << "every old option, never the underlying";

  // A late tick of a cancelled option is dropped; the underlying's go on counting.
  const int old_call = std::stoi(first[0].Fields[kTickerField]);
  // The first subscription of the new set, the call of the lowest strike, which has to appear in
  // row 0.
  const TwsRequest kept_call = OptionSubscriptions().at(34);
  // Sent before the other ticks on the same connection, so once those show in the state this one
  // has been handled as well.
  SendPrice(old_call, kBid, 9.75);
  const int kept_ticker = std::stoi(kept_call.Fields[kTickerField]);
  SendPrice(kept_ticker, kBid, 12.5);
  tws_.SendTo(kChainClient, TwsMessages::TickSize(kept_ticker, kCallOpenInterest, 1500));
  tws_.SendTo(kChainClient,
              TwsMessages::TickOptionComputation(kept_ticker, kModelComputation, 1, 0.18, 0.07,
                                                 12.6, 0, 0.001, 1.2, -0.8, 5030));
  SendPrice(underlying, kLast, 5030);
  // Waits for each value the checks below read, since the ticks may be spread over several
  // publications.
  ASSERT_TRUE(WaitForState([](const core::OptionChainState& state) {
    return state.UnderlyingPrice == 5030.0 && !state.Rows.empty() && state.Rows[0].Call &&
           state.Rows[0].Call->Bid && state.Rows[0].Call->OpenInterest && state.Rows[0].Call->Delta;
  }));
  const std::shared_ptr<const core::OptionChainState> state = service_->State();
  // 5030 is 20 away from 5050 and 30 away from 5000, so the strike at the money moves. The rows do
  // not: the first one is still that of the kept call.
  EXPECT_EQ(state->AtTheMoney, 5050);
  EXPECT_EQ(std::to_string(static_cast<int>(state->Rows[0].Strike)),
            kept_call.Fields[kStrikeField]);
  EXPECT_EQ(state->Rows[0].Call->Bid, 12.5);
  EXPECT_EQ(state->Rows[0].Call->OpenInterest, 1500);
  EXPECT_EQ(state->Rows[0].Call->ImpliedVolatility, 0.18);
  EXPECT_EQ(state->Rows[0].Call->Delta, 0.07);
  for (const core::ChainRow& row : state->Rows) {
    EXPECT_NE(row.Call->Bid, std::optional<double>(9.75));
  }
}

// Sends prices about every millisecond and counts the publications, which the publish period has
// to limit however many ticks come in.
TEST_F(OptionChainServiceTest, ATickStormPublishesAtMostTwiceASecond) {
  ListFamilies("ES", {{"CME", "ES", "50", {"20300118"}, Strikes(4000, 6000, 50)}});
  OptionChainTimings timings = Quick();
  timings.PublishPeriod = 500ms;
  RunChain(Future("ES"), timings);
  ASSERT_TRUE(WaitForUnderlyingSubscription());
  const int underlying = UnderlyingTicker();
  SendPrice(underlying, kLast, 5000);
  ASSERT_TRUE(WaitForState([](const core::OptionChainState& state) {
    return state.Rows.size() == 17 && state.Message.empty();
  }));

  const size_t before = published_.size();
  // Written here and read by the sending thread, so it is atomic; the thread is joined before the
  // test goes on, since it uses locals of the test.
  std::atomic<bool> storming{true};
  std::thread storm([&] {
    double price = 5000;
    while (storming) {
      SendPrice(underlying, kLast, price += 0.25);
      std::this_thread::sleep_for(1ms);
    }
  });
  QElapsedTimer elapsed;
  elapsed.start();
  test::RunEventsUntil([&] { return elapsed.elapsed() >= 1600; });
  storming = false;
  storm.join();
  // Read after the join, so a slow run raises the limit with the time it really took.
  const double seconds = static_cast<double>(elapsed.elapsed()) / 1000;
  const size_t publications = published_.size() - before;
  EXPECT_GE(publications, 1u);
  // One publication each 500 ms, and one more because the first may fall right at the start: after
  // 1.6 seconds the limit is 4.2, so at most 4.
  EXPECT_LE(static_cast<double>(publications), 2 * seconds + 1);
}

// Leaves a load of ES waiting for its families, switches to NQ, and only then answers ES. Nothing
// published or subscribed after the switch may belong to ES.
TEST_F(OptionChainServiceTest, AnOlderLoadNeverOverwritesTheUnderlyingChosenLast) {
  // The families of ES never come until the test sends them.
  ListFamilies("NQ", {{"CME", "NQ", "20", {"20300118"}, Strikes(15000, 25000, 100)}});
  RunChain(std::nullopt);
  ASSERT_TRUE(WaitForMessage("Elige un subyacente"));

  service_->SetUnderlying(Future("ES"));
  // Started directly to get its future, which tells when this load has ended. It carries the
  // gateway and generation current at its start.
  QFuture<void> first =
      service_->LoadUnderlyingAsync(service_->Gateway(), Future("ES"), service_->Generation());
  ASSERT_TRUE(test::RunEventsUntil([&] { return !ChainRequests(kReqSecDefOptParams).empty(); }));
  // Kept for the late answer, which has to carry the id of this request.
  const TwsRequest es_families = ChainRequests(kReqSecDefOptParams)[0];
  // Both marks are taken just before the change, so the checks at the end cover what comes after
  // it and nothing earlier.
  const size_t published_before_change = published_.size();
  const size_t requests_before_change = tws_.RequestsOfClient(kChainClient).size();

  // Read before the switch, since UnderlyingTicker gives the last subscription, which will then be
  // that of NQ.
  const int es_ticker = UnderlyingTicker();
  service_->SetUnderlying(Future("NQ"));
  QFuture<void> second =
      service_->LoadUnderlyingAsync(service_->Gateway(), Future("NQ"), service_->Generation());
  // The change lets go of the first underlying at once.
  ASSERT_TRUE(test::RunEventsUntil([&] {
    const std::vector<TwsRequest> cancels = ChainRequests(kCancelMktData);
    return std::any_of(cancels.begin(), cancels.end(), [&](const TwsRequest& cancel) {
      return cancel.Fields[1] == std::to_string(es_ticker);
    });
  }));
  // The first subscription is ES's, so only the second one shows that NQ's ticker can be used.
  ASSERT_TRUE(WaitForUnderlyingSubscription(2));
  SendPrice(UnderlyingTicker(), kLast, 20000);
  ASSERT_TRUE(test::RunEventsUntil([&] { return second.isFinished(); }));

  // ES's answer arrives late and is dropped.
  for (const TwsFields& message :
       FamiliesAnswer(std::stoi(es_families.Fields[kFamiliesIdField]), ConIdOf("ES"),
                      {{"CME", "ES", "50", {"20300118"}, Strikes(4000, 6000, 25)}})) {
    tws_.SendTo(kChainClient, message);
  }
  ASSERT_TRUE(test::RunEventsUntil([&] { return first.isFinished(); }));
  // Forces one more publication after the old load has ended, so anything it had written would be
  // seen.
  SendPrice(UnderlyingTicker(), kLast, 20100);
  ASSERT_TRUE(WaitForState(
      [](const core::OptionChainState& state) { return state.UnderlyingPrice == 20100.0; }));

  for (size_t i = published_before_change; i < published_.size(); ++i) {
    const core::OptionChainState& state = published_[i];
    ASSERT_TRUE(state.Underlying);
    EXPECT_EQ(state.Underlying->Symbol, "NQ");
    for (const core::OptionFamily& family : state.Families) EXPECT_EQ(family.TradingClass, "NQ");
    for (const core::ChainExpiry& expiry : state.Expiries) {
      EXPECT_EQ(expiry.Family.TradingClass, "NQ");
    }
  }
  const std::shared_ptr<const core::OptionChainState> state = service_->State();
  EXPECT_EQ(state->Rows.size(), 17u);
  EXPECT_EQ(state->Message, "");
  const std::vector<TwsRequest> requests = tws_.RequestsOfClient(kChainClient);
  for (size_t i = requests_before_change; i < requests.size(); ++i) {
    // Only market data requests have the symbol and contract id at these positions; cancels are
    // left out.
    if (requests[i].Id != kReqMktData) continue;
    EXPECT_NE(requests[i].Fields[kSymbolField], "ES");
    EXPECT_NE(requests[i].Fields[kConIdField], std::to_string(ConIdOf("ES")));
  }
}

// Chooses two expiries while no price is known. Both choices and the first load are waiting then,
// and only the last choice may subscribe.
TEST_F(OptionChainServiceTest, TwoExpiryChoicesWaitingForThePriceEndWithTheSecondsRows) {
  ListFamilies(
      "ES", {{"CME", "ES", "50", {"20300118", "20300215", "20300315"}, Strikes(4000, 6000, 50)}});
  RunChain(Future("ES"));
  ASSERT_TRUE(WaitForMessage("Esperando el precio del subyacente…"));
  const std::vector<core::ChainExpiry> expiries = service_->State()->Expiries;
  ASSERT_EQ(expiries.size(), 3u);

  service_->ChooseExpiry(expiries[1]);
  service_->ChooseExpiry(expiries[2]);
  SendPrice(UnderlyingTicker(), kLast, 5000);
  ASSERT_TRUE(WaitForState([](const core::OptionChainState& state) {
    return !state.Rows.empty() && state.Message.empty();
  }));
  // Every wait has ended by now: each checks at least once after the price.
  test::RunEventsUntil([] { return false; }, 300ms);

  const std::shared_ptr<const core::OptionChainState> state = service_->State();
  EXPECT_EQ(state->Expiry, expiries[2]);
  EXPECT_EQ(state->Rows.size(), 17u);
  const std::vector<TwsRequest> options = OptionSubscriptions();
  // Exactly one set of 17 calls and 17 puts: had an earlier choice gone on as well, there would be
  // more.
  ASSERT_EQ(options.size(), 34u);
  for (const TwsRequest& option : options) EXPECT_EQ(option.Fields[kExpiryField], "20300315");
}

// Brings about three failures in turn on one running chain: no answer, no usable expiry, and a
// missing data subscription.
TEST_F(OptionChainServiceTest, FailuresOfALoadBecomeTheChainsMessage) {
  OptionChainTimings timings = Quick();
  timings.FamiliesWait = 300ms;
  RunChain(Future("ES"), timings);
  // The message gives the wait in whole seconds, so 300 ms reads as 0.
  ASSERT_TRUE(WaitForMessage("IBKR no respondió con las opciones de ES en 0 s"));
  EXPECT_TRUE(service_->Gateway()) << "the chain keeps running";

  // The only expiry is in the past, so the family is received but leaves nothing to choose from.
  ListFamilies("GC", {{"COMEX", "OG", "100", {"20200117"}, {1900, 2000}}});
  service_->SetUnderlying(Future("GC"));
  service_->LoadUnderlyingAsync(service_->Gateway(), Future("GC"), service_->Generation());
  ASSERT_TRUE(WaitForMessage("IBKR no tiene vencimientos de opciones de GC"));

  // A missing market-data subscription shows whenever no other message does.
  ListFamilies("NQ", {{"CME", "NQ", "20", {"20300118"}, Strikes(15000, 25000, 100)}});
  service_->SetUnderlying(Future("NQ"));
  service_->LoadUnderlyingAsync(service_->Gateway(), Future("NQ"), service_->Generation());
  // ES and GC have each subscribed their underlying before, so NQ's is the third.
  ASSERT_TRUE(WaitForUnderlyingSubscription(3));
  // Sent before the price, while the load still has a message of its own to show; this one appears
  // when the load is done, and the rows are there all the same.
  tws_.SendTo(kChainClient, TwsMessages::Error(UnderlyingTicker(), 354,
                                               "Requested market data "
                                               "is not subscribed."));
  SendPrice(UnderlyingTicker(), kLast, 20000);
  ASSERT_TRUE(WaitForMessage("Alguna opción no tiene suscripción de datos de mercado en IBKR"));
  EXPECT_EQ(service_->State()->Rows.size(), 17u);
}

TEST_F(OptionChainServiceTest, AChainConnectionWithoutAnOrderIdStopsTheChain) {
  MakeService([] {
    OptionChainTimings timings = Quick();
    // Short, because the connection never becomes ready in this test and the wait has to end it.
    timings.ConnectWait = 300ms;
    return timings;
  }());
  ConnectIbkr();
  // Set after the main connection is up, so only the chain's connection gets a welcome with
  // accounts but no order id.
  tws_.SetWelcome({TwsMessages::ManagedAccounts("DU123456")});
  service_->SetWanted(true);
  service_->Evaluate();
  ASSERT_TRUE(WaitForMessage(
      "Cadena detenida: el Gateway no respondió a la conexión de la cadena; ¿está su clientId "
      "en uso?"));
  EXPECT_FALSE(service_->Gateway());
}

// The chain is never wanted here: the order connection depends on the main connection alone.
TEST_F(OptionChainServiceTest, TheOrderConnectionGoesToTheAccountInUse) {
  MakeService();
  EXPECT_EQ(service_->OrderConnection(), nullptr) << "no account known yet";
  ConnectIbkr();
  ibkr::TwsOptionOrders* orders = service_->OrderConnection();
  ASSERT_NE(orders, nullptr);
  // The account was left empty when connecting, so it comes from what the fake reported. The
  // client id is the main one plus 5, which keeps it apart from the chain's 1234.
  EXPECT_EQ(orders->Settings(),
            (TwsConnectionSettings{"127.0.0.1", tws_.Port(), kMainClient + 5, "DU123456", "CME"}));
  // The second call has to return the same object, not open another connection under an id already
  // in use.
  EXPECT_EQ(service_->OrderConnection(), orders);

  // Disposing of the service lets go of the order connection too.
  ASSERT_TRUE(test::WaitFinished(orders->EnsureConnectedAsync()));
  EXPECT_TRUE(orders->IsConnected());
  service_->Dispose();
  // The pointer is still read after Dispose, so Dispose has to close the connection but leave the
  // object alive until the service itself goes.
  EXPECT_TRUE(test::RunEventsUntil([&] { return !orders->IsConnected(); }));
  EXPECT_FALSE(service_->Gateway());
}

}  // namespace
}  // namespace vc::app
