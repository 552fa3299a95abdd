/*
 * Runs asset searches against a scripted fake gateway and checks the matches, the failure texts
 * and the requests the fake recorded. A test registers responders by message id, starts a search
 * from connection settings or on a gateway it has connected itself, and reads the end of the
 * future through Await as an Outcome. Responders must be in place before the search that needs
 * them; a request without one stays unanswered, which is how the time-out tests work. The
 * fixture's settings carry the port of its own fake, so a search started from them opens a
 * connection there.
 */
#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QTimeZone>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "ibkr/gateway/TwsGateway.h"
#include "ibkr/search/AssetSearcher.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/TwsMessages.h"

namespace vc::ibkr {
namespace {

using core::AssetMatch;
using test::TwsFields;
using test::TwsMessages;
using test::TwsRequest;
using Sample = TwsMessages::SymbolSampleFields;
using Details = TwsMessages::DetailsFields;
using namespace std::chrono_literals;

// Keys both for registering a responder with OnRequest and for reading back what was sent. The
// request id sits in Fields[0] of a symbol request but in Fields[1] of a details request, so
// responders cannot share one way of reading it.
constexpr int kReqContractData = 9;
constexpr int kStartApi = 71;
constexpr int kReqMatchingSymbols = 81;

// Reads whether a signal of the gateway has receivers (a protected question of QObject).
struct SignalProbe : TwsGateway {
  static bool Connected(const TwsGateway& gateway, const QMetaMethod& signal) {
    // Naming the member through the derived class satisfies the access rule for protected members,
    // while the resulting pointer still belongs to the base and so applies to a plain TwsGateway.
    // No SignalProbe object has to exist.
    return (gateway.*(&SignalProbe::isSignalConnected))(signal);
  }
};

// True as soon as one of the four signals has a receiver, so false means that none of them has.
// Other signals of the gateway are not looked at.
bool HandlersAttached(const TwsGateway& gateway) {
  for (const QMetaMethod& signal : {QMetaMethod::fromSignal(&TwsGateway::SymbolSamplesReceived),
                                    QMetaMethod::fromSignal(&TwsGateway::ContractDetailsReceived),
                                    QMetaMethod::fromSignal(&TwsGateway::ContractDetailsEnded),
                                    QMetaMethod::fromSignal(&TwsGateway::MessageReceived)}) {
    if (SignalProbe::Connected(gateway, signal)) return true;
  }
  return false;
}

// The symbol and security type a contract-details request asks for, and its currency and
// exchanges.
struct DetailsAsked {
  std::string Symbol;
  std::string SecType;
  std::string Exchange;
  std::string PrimaryExch;
  std::string Currency;

  bool operator==(const DetailsAsked&) const = default;
};

// googletest picks this up to print differing requests. An empty field leaves two spaces in a row,
// as in "ES FUT GLOBEX  USD" with no primary exchange.
std::ostream& operator<<(std::ostream& out, const DetailsAsked& asked) {
  return out << asked.Symbol << " " << asked.SecType << " " << asked.Exchange << " "
             << asked.PrimaryExch << " " << asked.Currency;
}

// Picks the compared fields by their position in the message. The request must hold at least
// twelve fields, since the highest index read is 11.
DetailsAsked AskedIn(const TwsRequest& request) {
  const TwsFields& f = request.Fields;
  return {f[3], f[4], f[9], f[10], f[11]};
}

// How a search ended, as a continuation saw it on the thread that finished the future. It reaches
// the test under a lock of its own: ThreadSanitizer does not see Qt's hand-off of an outcome.
struct Outcome {
  enum class Kind { Matches, Timeout, Refused, OtherFailure, Unfinished };

  // Starts as Unfinished so that a wait that runs out cannot be mistaken for a search that ended
  // without matches.
  Kind How = Kind::Unfinished;
  std::vector<AssetMatch> Matches;
  std::string Failure;  // the failure's text
  std::string Thread;   // where the continuation ran
};

// Blocks the calling thread until the future ends or the bound passes; in the second case the
// returned Outcome is Unfinished. The box is shared because the continuation may still run after
// this function has given up and returned.
Outcome Await(QFuture<std::vector<AssetMatch>> future,
              std::chrono::milliseconds bound = test::kFutureBound) {
  struct Box {
    std::mutex Mutex;
    std::condition_variable Done;
    std::optional<Outcome> Value;
  };
  auto box = std::make_shared<Box>();
  // Taking the future itself, not its value, makes the continuation run for failures too; result()
  // then rethrows the stored exception, which the handlers below sort into kinds. The specific
  // types come first because handlers are tried in order.
  future.then([box](QFuture<std::vector<AssetMatch>> done) {
    Outcome outcome;
    outcome.Thread = core::AppLog::CurrentThreadName();
    try {
      outcome.Matches = done.result();
      outcome.How = Outcome::Kind::Matches;
    } catch (const core::TimeoutError& e) {
      // The assignment replaces the whole Outcome, so the thread name noted earlier has to be
      // handed on.
      outcome = {Outcome::Kind::Timeout, {}, e.what(), outcome.Thread};
    } catch (const core::ArgumentError& e) {
      outcome = {Outcome::Kind::Refused, {}, e.what(), outcome.Thread};
    } catch (const std::exception& e) {
      outcome = {Outcome::Kind::OtherFailure, {}, e.what(), outcome.Thread};
    }
    std::lock_guard lock(box->Mutex);
    box->Value = std::move(outcome);
    box->Done.notify_all();
  });
  std::unique_lock lock(box->Mutex);
  // The predicate covers a continuation that ran before the wait began, whose notification would
  // otherwise be missed, as well as spurious wake-ups.
  box->Done.wait_for(lock, bound, [&] { return box->Value.has_value(); });
  return box->Value.value_or(Outcome{});
}

// The matches of a search that succeeded; fails the test otherwise.
std::vector<AssetMatch> MatchesOf(QFuture<std::vector<AssetMatch>> future) {
  Outcome outcome = Await(future);
  // A fatal assertion cannot be used in a function that returns a value. A failed search gives
  // back an empty list, but the recorded failure still fails tests that expect no matches.
  EXPECT_EQ(outcome.How, Outcome::Kind::Matches) << outcome.Failure;
  return outcome.Matches;
}

class AssetSearcherTest : public testing::Test {
 protected:
  AssetSearcherTest() {
    // 17 is the saved client id, which the first test expects to become 18 in the start request.
    // The port is replaced by the one the fake listens on.
    settings_ = TwsConnectionSettings::Default(17, "");
    settings_.Port = tws_.Port();
  }

  // Answers each symbol request with the same samples under the id it came with. The samples are
  // captured by copy because the responder runs after this call has returned.
  void AnswerSymbols(std::vector<Sample> samples) {
    tws_.OnRequest(kReqMatchingSymbols, [samples](const TwsRequest& request) {
      return std::vector<TwsFields>{
          TwsMessages::SymbolSamples(std::stoi(request.Fields[0]), samples)};
    });
  }

  // The details listed for "SYMBOL SECTYPE"; any other request gets an empty list.
  void AnswerDetails(std::map<std::string, std::vector<Details>> listed) {
    tws_.OnRequest(kReqContractData, [listed](const TwsRequest& request) {
      const int id = std::stoi(request.Fields[1]);
      std::vector<TwsFields> answer;
      // The key joins symbol and security type with one space, for example "ES FUT", so stock and
      // futures requests for the same ticker get separate lists.
      auto found = listed.find(request.Fields[3] + " " + request.Fields[4]);
      if (found != listed.end()) {
        for (const Details& details : found->second) {
          answer.push_back(TwsMessages::ContractData(id, details));
        }
      }
      // Sent even when nothing was listed: the end marker lets the search finish that request with
      // no details instead of waiting for its time-out.
      answer.push_back(TwsMessages::ContractDataEnd(id));
      return answer;
    });
  }

  std::vector<DetailsAsked> DetailsRequests() const {
    std::vector<DetailsAsked> asked;
    for (const TwsRequest& request : tws_.RequestsWithId(kReqContractData)) {
      asked.push_back(AskedIn(request));
    }
    return asked;
  }

  test::FakeTws tws_;
  TwsConnectionSettings settings_;
};

Details Future(std::string symbol, std::string expiry, std::string multiplier, std::string exchange,
               double tick, std::string long_name) {
  return Details{.Contract = {.Symbol = std::move(symbol),
                              .SecType = "FUT",
                              .LastTradeDateOrContractMonth = std::move(expiry),
                              .Multiplier = std::move(multiplier),
                              .Exchange = std::move(exchange),
                              .Currency = "USD"},
                 .MinTick = tick,
                 .LongName = std::move(long_name)};
}

// Sets no currency or multiplier. The GBP expected for ESL in the first test appears only in its
// symbol sample, and stocks are expected with a point value of 1.
Details Stock(std::string symbol, double tick, std::string long_name) {
  return Details{.Contract = {.Symbol = std::move(symbol), .SecType = "STK", .Exchange = "SMART"},
                 .MinTick = tick,
                 .LongName = std::move(long_name)};
}

TEST_F(AssetSearcherTest, ARootSymbolGivesTheRankedStocksAndFuturesOverItsOwnConnection) {
  AnswerSymbols({
      {.ConId = 11004968,
       .Symbol = "ES",
       .SecType = "IND",
       .PrimaryExch = "GLOBEX",
       .Currency = "USD",
       .DerivativeSecTypes = {"OPT", "FUT", "FOP"}},
      {.ConId = 1, .Symbol = "ES", .SecType = "STK", .PrimaryExch = "NYSE", .Currency = "USD"},
      {.ConId = 2, .Symbol = "ES", .SecType = "BOND", .PrimaryExch = "NYSE", .Currency = "USD"},
      {.ConId = 3, .Symbol = "ESL", .SecType = "STK", .PrimaryExch = "LSE", .Currency = "GBP"},
      // A second ES futures family: the ranking keeps one per ticker and kind.
      {.ConId = 4,
       .Symbol = "ES",
       .SecType = "IND",
       .PrimaryExch = "CBOE",
       .Currency = "USD",
       .DerivativeSecTypes = {"FUT"}},
  });
  // The futures come out of expiry order on purpose. The match must use 20250620, not the 20250919
  // listed first, and of the two contracts with that expiry the first, hence a point value of 50
  // and not 5. The blank long name of ESL must give way to its symbol.
  AnswerDetails({
      {"ES STK", {Stock("ES", 0.01, "EVERSOURCE ENERGY")}},
      {"ES FUT",
       {Future("ES", "20250919", "50", "CME", 0.25, "E-mini S&P 500 Sep"),
        Future("ES", "20250620", "50", "CME", 0.25, "E-mini S&P 500"),
        Future("ES", "20250620", "5", "CME", 0.25, "later of equals")}},
      {"ESL STK", {Stock("ESL", 0.05, "  ")}},
  });

  const Outcome outcome = Await(AssetSearcher::SearchAsync(settings_, "ES"));
  ASSERT_EQ(outcome.How, Outcome::Kind::Matches) << outcome.Failure;
  // A continuation runs on the thread that finishes the future, so this checks that the search
  // does not finish it on the gateway's reader thread.
  EXPECT_NE(outcome.Thread, "TWS reader");
  EXPECT_EQ(outcome.Matches,
            (std::vector<AssetMatch>{
                {"ES", "EVERSOURCE ENERGY", "SMART", 0.01, 1, "STK", "USD", "NYSE"},
                {"ES", "E-mini S&P 500", "CME", 0.25, 50, "FUT", "USD", ""},
                {"ESL", "ESL", "SMART", 0.05, 1, "STK", "GBP", "LSE"},
            }));

  const auto start = tws_.RequestsWithId(kStartApi);
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].Fields[1], "18");  // the saved client id plus 1
  const auto symbols = tws_.RequestsWithId(kReqMatchingSymbols);
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0].Fields[1], "ES");
  // One request per kept candidate, in ranking order; the bond and the second futures family cause
  // none. Stocks are asked for on SMART with the listing exchange as primary, futures directly on
  // the sample's exchange. The futures match above still shows CME, taken from the contract, not
  // the GLOBEX asked for.
  EXPECT_EQ(DetailsRequests(), (std::vector<DetailsAsked>{{"ES", "STK", "SMART", "NYSE", "USD"},
                                                          {"ES", "FUT", "GLOBEX", "", "USD"},
                                                          {"ESL", "STK", "SMART", "LSE", "GBP"}}));
  EXPECT_TRUE(tws_.WaitForNoClient());
}

TEST_F(AssetSearcherTest, PointValuesStockTicksAndMissingCurrencies) {
  struct Case {
    std::string Symbol;
    std::string Multiplier;
    double PointValue;
  };
  // A multiplier counts only if the whole text is a positive number: "0.1" and "1e3" give 0.1 and
  // 1000, while "abc", "0", "-5", "1,000" and an empty text fall back to 1.
  const std::vector<Case> cases = {
      {"MBT", "0.1", 0.1}, {"F1", "abc", 1},    {"F2", "0", 1}, {"F3", "-5", 1},
      {"F4", "1,000", 1},  {"F5", "1e3", 1000}, {"F6", "", 1},
  };
  std::vector<Sample> samples = {
      {.Symbol = "AAA", .SecType = "STK", .PrimaryExch = "NASDAQ", .Currency = "USD"}};
  // The stock's tick of 0.0001 is expected back as 0.01, whereas the futures below keep the same
  // 0.0001.
  std::map<std::string, std::vector<Details>> listed = {{"AAA STK", {Stock("AAA", 0.0001, "A")}}};
  std::vector<AssetMatch> expected = {{"AAA", "A", "SMART", 0.01, 1, "STK", "USD", "NASDAQ"}};
  for (const Case& c : cases) {
    // MBT comes as a family without currency, and its contract names no exchange.
    const bool mbt = c.Symbol == "MBT";
    samples.push_back({.Symbol = c.Symbol,
                       .SecType = mbt ? "FUT" : "IND",
                       .PrimaryExch = "CME",
                       .Currency = mbt ? "" : "USD",
                       .DerivativeSecTypes = {"FUT"}});
    listed[c.Symbol + " FUT"] = {
        Future(c.Symbol, "20250620", c.Multiplier, mbt ? "" : "CME", 0.0001, c.Symbol + " fut")};
    // MBT is expected like the rest: its missing currency becomes USD, and its contract's missing
    // exchange is filled with the CME of the sample.
    expected.push_back(
        {c.Symbol, c.Symbol + " fut", "CME", 0.0001, c.PointValue, "FUT", "USD", ""});
  }
  AnswerSymbols(samples);
  AnswerDetails(listed);

  EXPECT_EQ(MatchesOf(AssetSearcher::SearchAsync(settings_, "X")), expected);
  const std::vector<DetailsAsked> asked = DetailsRequests();
  // Fatal because asked[1] is read next. Samples and expected matches are built in the same order,
  // AAA first, so index 1 is MBT.
  ASSERT_EQ(asked.size(), expected.size());
  EXPECT_EQ(asked[1], (DetailsAsked{"MBT", "FUT", "CME", "", "USD"}));
}

TEST_F(AssetSearcherTest, ARankingThatKeepsNothingAsksForNoDetails) {
  AnswerSymbols({{.Symbol = "ES", .SecType = "OPT", .Currency = "USD"},
                 {.Symbol = "ESX", .SecType = "IND", .PrimaryExch = "EUREX", .Currency = "EUR"},
                 {.Symbol = "EUR", .SecType = "CASH", .Currency = "USD"}});
  // Registers a responder with nothing listed, so an unwanted details request would be answered at
  // once and show up in the count below, not as a time-out.
  AnswerDetails({});

  EXPECT_TRUE(MatchesOf(AssetSearcher::SearchAsync(settings_, "ES")).empty());
  EXPECT_EQ(tws_.RequestsWithId(kReqMatchingSymbols).size(), 1u);
  EXPECT_TRUE(tws_.RequestsWithId(kReqContractData).empty());
}

// Only the connect wait is shortened. If the search ignored it and relied on the client's own
// limit, Await would return first with Unfinished, and the kind check would fail.
TEST_F(AssetSearcherTest, AGatewayThatNeverCompletesTheHandshakeEndsTheSearchAtTheDeadline) {
  tws_.SetHandshakeSilent(true);
  // Bounded below the 10 s after which the client would give up the handshake by itself.
  const Outcome outcome =
      Await(AssetSearcher::SearchAsync(settings_, "ES", {.Connect = 200ms}), 8s);
  EXPECT_EQ(outcome.How, Outcome::Kind::Timeout);
  EXPECT_EQ(outcome.Failure,
            "el Gateway no respondió a la conexión de búsqueda; ¿está su clientId en uso?");
  EXPECT_TRUE(tws_.WaitForNoClient());
}

TEST_F(AssetSearcherTest, AnUnansweredRequestEndsTheSearchWithItsTimeOut) {
  struct Case {
    bool SymbolsAnswered;
    std::string Failure;
  };
  // The order of the cases matters: a responder stays registered, so the case without a symbol
  // answer has to run first. The second case answers the symbols and leaves the details request
  // open, which moves the time-out to the next phase and changes its text.
  for (const Case& c : {Case{false, "IBKR no respondió a la búsqueda de «ES»"},
                        Case{true, "IBKR no respondió con los contratos de ES"}}) {
    SCOPED_TRACE(c.Failure);
    if (c.SymbolsAnswered) {
      AnswerSymbols({{.Symbol = "ES", .SecType = "STK", .PrimaryExch = "NYSE", .Currency = "USD"}});
    }
    const Outcome outcome = Await(AssetSearcher::SearchAsync(settings_, "ES", {.Answer = 200ms}));
    EXPECT_EQ(outcome.How, Outcome::Kind::Timeout);
    EXPECT_EQ(outcome.Failure, c.Failure);
    // The fake serves one client at a time, so the connection of this round must be gone before
    // the next search connects.
    EXPECT_TRUE(tws_.WaitForNoClient());
  }
}

TEST_F(AssetSearcherTest, AnErrorForADetailsRequestLeavesOnlyThatCandidateWithoutMatch) {
  AnswerSymbols({{.Symbol = "ES", .SecType = "STK", .PrimaryExch = "NYSE", .Currency = "USD"},
                 {.Symbol = "ES",
                  .SecType = "IND",
                  .PrimaryExch = "CME",
                  .Currency = "USD",
                  .DerivativeSecTypes = {"FUT"}}});
  // The error carries the id of the stock request and no end marker follows it, so the error alone
  // must complete that request while the futures request goes on to its match.
  tws_.OnRequest(kReqContractData, [](const TwsRequest& request) {
    const int id = std::stoi(request.Fields[1]);
    if (request.Fields[4] == "STK") {
      return std::vector<TwsFields>{
          TwsMessages::Error(id, 200, "No security definition has been found for the request")};
    }
    return std::vector<TwsFields>{
        TwsMessages::ContractData(id, Future("ES", "20250620", "50", "CME", 0.25, "E-mini")),
        TwsMessages::ContractDataEnd(id)};
  });

  // With the default 10 s wait: a details request the error did not end would fail the search.
  EXPECT_EQ(MatchesOf(AssetSearcher::SearchAsync(settings_, "ES")),
            (std::vector<AssetMatch>{{"ES", "E-mini", "CME", 0.25, 50, "FUT", "USD", ""}}));
}

TEST_F(AssetSearcherTest, AccentedTextIsRefusedInSpanishBeforeReachingIbkr) {
  const Outcome outcome = Await(AssetSearcher::SearchAsync(settings_, "Telefónica"));
  EXPECT_EQ(outcome.How, Outcome::Kind::Refused);
  EXPECT_EQ(outcome.Failure,
            "IBKR no admite acentos, eñes ni otros caracteres especiales en la búsqueda: "
            "escriba «Telefónica» sin ellos");
  EXPECT_TRUE(tws_.WaitForNoClient());
  EXPECT_TRUE(tws_.RequestsWithId(kReqMatchingSymbols).empty());
}

// All searches share one gateway, so a handler left behind by one would still be attached during
// the next. Each step swaps responders to force another exit, then checks that no handler remains;
// the steps build on each other and cannot be reordered freely.
TEST_F(AssetSearcherTest, EveryWayOutOfASearchOnAGatewayRemovesItsHandlers) {
  TwsGateway gateway(settings_, QTimeZone::utc(), true);
  gateway.Connect();
  ASSERT_TRUE(
      test::RunEventsUntil([&] { return gateway.State() == TwsConnectionState::Connected; }));
  const AssetSearchWaits short_waits{.Answer = 1s};
  const Sample stock = {.Symbol = "ES", .SecType = "STK", .PrimaryExch = "NYSE", .Currency = "USD"};

  // Symbols unanswered; an answer after the time-out reaches nobody.
  EXPECT_EQ(Await(AssetSearcher::SearchAsync(gateway, "ES", short_waits)).Failure,
            "IBKR no respondió a la búsqueda de «ES»");
  EXPECT_FALSE(HandlersAttached(gateway));
  // Reuses the id of the search that has just timed out, so the sample arrives for a request
  // nobody waits for any more.
  const int late_id = std::stoi(tws_.RequestsWithId(kReqMatchingSymbols).back().Fields[0]);
  tws_.Send(TwsMessages::SymbolSamples(late_id, {stock}));

  AnswerSymbols({stock});
  EXPECT_EQ(Await(AssetSearcher::SearchAsync(gateway, "ES", short_waits)).Failure,
            "IBKR no respondió con los contratos de ES");
  EXPECT_FALSE(HandlersAttached(gateway));

  // Searches that are answered get the default waits: a loaded machine may take longer than the
  // short wait to answer.
  AnswerDetails({{"ES STK", {Stock("ES", 0.01, "EVERSOURCE ENERGY")}}});
  EXPECT_EQ(MatchesOf(AssetSearcher::SearchAsync(gateway, "ES")).size(), 1u);
  EXPECT_FALSE(HandlersAttached(gateway));

  // Replaces the details responder. An error here only empties the result, while the error for the
  // symbol request further down fails the whole search with the gateway's text.
  tws_.OnRequest(kReqContractData, [](const TwsRequest& request) {
    return std::vector<TwsFields>{TwsMessages::Error(std::stoi(request.Fields[1]), 200, "none")};
  });
  EXPECT_TRUE(MatchesOf(AssetSearcher::SearchAsync(gateway, "ES")).empty());
  EXPECT_FALSE(HandlersAttached(gateway));

  tws_.OnRequest(kReqMatchingSymbols, [](const TwsRequest& request) {
    return std::vector<TwsFields>{
        TwsMessages::Error(std::stoi(request.Fields[0]), 321, "Error validating request")};
  });
  EXPECT_EQ(Await(AssetSearcher::SearchAsync(gateway, "ES")).Failure,
            "IBKR rechazó la búsqueda de «ES»: Error validating request");
  EXPECT_FALSE(HandlersAttached(gateway));

  EXPECT_EQ(Await(AssetSearcher::SearchAsync(gateway, "Señal")).How, Outcome::Kind::Refused);
  EXPECT_FALSE(HandlersAttached(gateway));

  gateway.Disconnect();
  EXPECT_EQ(Await(AssetSearcher::SearchAsync(gateway, "ES")).Failure,
            "Sin conexión con el IB Gateway");
  EXPECT_FALSE(HandlersAttached(gateway));
}

}  // namespace
}  // namespace vc::ibkr
