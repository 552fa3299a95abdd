/*
 * Resolves instruments to contracts through a real gateway object connected to a scripted TWS.
 * Each test first sets the answer to contract requests, then starts a resolution and waits on its
 * future. Success, an empty list, a time-out and a lost connection must all end the future and
 * also detach the resolver's signal handlers, which a probe reads from the gateway.
 */
#include <gtest/gtest.h>

#include <QMetaMethod>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "ibkr/contracts/FrontContractResolver.h"
#include "ibkr/gateway/GatewayHarness.h"
#include "support/TwsMessages.h"

namespace vc::ibkr {
namespace {

using test::TwsFields;
using test::TwsMessages;
using test::TwsRequest;

constexpr int kReqContractData = 9;

// Reads whether a signal of the gateway has receivers (a protected question of QObject).
struct SignalProbe : TwsGateway {
  static bool Connected(const TwsGateway& gateway, const QMetaMethod& signal) {
    // Naming the member through SignalProbe satisfies the protected access rule, while the
    // resulting pointer belongs to the base class and so can be applied to any gateway. No
    // SignalProbe object is ever created.
    return (gateway.*(&SignalProbe::isSignalConnected))(signal);
  }
};

bool HandlersAttached(const TwsGateway& gateway) {
  return SignalProbe::Connected(gateway,
                                QMetaMethod::fromSignal(&TwsGateway::ContractDetailsReceived)) ||
         SignalProbe::Connected(gateway,
                                QMetaMethod::fromSignal(&TwsGateway::ContractDetailsEnded));
}

core::Instrument Instrument(std::string symbol, std::string sec_type) {
  core::Instrument instrument;
  instrument.Symbol = std::move(symbol);
  instrument.SecType = std::move(sec_type);
  instrument.Exchange = sec_type == "STK" ? "SMART" : "CME";
  instrument.PrimaryExchange = sec_type == "STK" ? "NASDAQ" : "";
  return instrument;
}

// The failure text of a finished future, or "" when it succeeded.
std::string FailureOf(QFuture<ResolvedContract> future) {
  try {
    // Waiting rethrows the exception stored in the future.
    future.waitForFinished();
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return "";
}

class FrontContractResolverTest : public testing::Test {
 protected:
  // A failed connection is fatal here, so the test body does not run without a gateway.
  void SetUp() override { ASSERT_TRUE(h_.ConnectAndWait()); }

  void ListContracts(std::vector<TwsMessages::ContractFields> contracts) {
    // The contracts are captured by value because the answer is built after this method has
    // returned. Calling it again sets a new answer for later requests.
    h_.Tws.OnRequest(kReqContractData, [contracts](const TwsRequest& request) {
      // The answer must carry the request's own id, and the end message tells the resolver that
      // the list is complete.
      const int id = std::stoi(request.Fields[1]);
      std::vector<TwsFields> answer;
      for (const auto& contract : contracts) {
        answer.push_back(TwsMessages::ContractData(id, {.Contract = contract}));
      }
      answer.push_back(TwsMessages::ContractDataEnd(id));
      return answer;
    });
  }

  test::GatewayHarness h_;
};

TEST_F(FrontContractResolverTest, AFutureResolvesToItsFrontMonthAndAStockToItsFirstContract) {
  // June is listed first, so taking March shows that the date decides and not the order of the
  // list.
  ListContracts({{.ConId = 2,
                  .SecType = "FUT",
                  .LastTradeDateOrContractMonth = "20250620",
                  .LocalSymbol = "MESM5"},
                 {.ConId = 1,
                  .SecType = "FUT",
                  .LastTradeDateOrContractMonth = "20250321",
                  .LocalSymbol = "MESH5"}});
  auto future = FrontContractResolver::ResolveAsync(*h_.Gateway, Instrument("MES", "FUT"),
                                                    [] { return QDate(2025, 3, 12); });
  // The continuation runs off the reader thread, without an event loop.
  auto thread =
      future.then([](const ResolvedContract&) { return core::AppLog::CurrentThreadName(); });
  EXPECT_EQ(future.result(), (ResolvedContract{1, "MESH5"}));
  // Keeps work chained to the future from holding up the thread that reads the gateway's messages.
  EXPECT_NE(thread.result(), "TWS reader");
  const auto request = h_.Tws.WaitForRequest(kReqContractData);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->Fields[3], "MES");

  ListContracts({{.ConId = 265598, .SecType = "STK", .LocalSymbol = "AAPL"},
                 {.ConId = 7, .SecType = "STK", .LocalSymbol = "AAPL.X"}});
  // For a stock the first listed contract is taken, with no expiry to compare.
  EXPECT_EQ(FrontContractResolver::ResolveAsync(*h_.Gateway, Instrument("AAPL", "STK")).result(),
            (ResolvedContract{265598, "AAPL"}));
  EXPECT_FALSE(HandlersAttached(*h_.Gateway));
}

TEST_F(FrontContractResolverTest, NoContractsOrNoAnswerFailAndLeaveNoHandlers) {
  ListContracts({});
  EXPECT_EQ(FailureOf(FrontContractResolver::ResolveAsync(*h_.Gateway, Instrument("MES", "FUT"))),
            "IBKR no devolvió contratos para MES en CME");
  EXPECT_FALSE(HandlersAttached(*h_.Gateway));

  // No details and no end message: only the time-out of one second can finish this request.
  h_.Tws.OnRequest(kReqContractData, [](const TwsRequest&) { return std::vector<TwsFields>{}; });
  auto silent = FrontContractResolver::ResolveAsync(*h_.Gateway, Instrument("MES", "FUT"), {},
                                                    std::chrono::milliseconds(1000));
  // Shows that the probe does see handlers while a request is open, which gives weight to the
  // checks that find none.
  EXPECT_TRUE(HandlersAttached(*h_.Gateway));
  try {
    silent.waitForFinished();
    ADD_FAILURE() << "no time-out";
  } catch (const core::TimeoutError& e) {
    EXPECT_STREQ(e.what(), "IBKR no respondió con los contratos de MES en 1 s");
  }
  EXPECT_FALSE(HandlersAttached(*h_.Gateway));

  // From here on the failure comes from the missing connection, not from the silent script set
  // above.
  h_.Gateway->Disconnect();
  EXPECT_EQ(FailureOf(FrontContractResolver::ResolveAsync(*h_.Gateway, Instrument("MES", "FUT"))),
            "Sin conexión con el IB Gateway");
  EXPECT_FALSE(HandlersAttached(*h_.Gateway));
}

}  // namespace
}  // namespace vc::ibkr
