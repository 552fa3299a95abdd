#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ibkr/feeds/QuotesConnection.h"
#include "support/FakeTws.h"
#include "support/Polling.h"

namespace vc::ibkr {
namespace {

using namespace std::chrono_literals;

constexpr int kReqContractData = 9;

core::InstrumentPtr Future(std::string symbol) {
  auto instrument = std::make_shared<core::Instrument>();
  instrument->Symbol = std::move(symbol);
  instrument->SecType = "FUT";
  instrument->Exchange = "CME";
  instrument->Currency = "USD";
  return instrument;
}

TEST(QuotesConnectionTest, AStoppedConnectionGoesWithItsGatewayWhileAContractLookupIsUnanswered) {
  // The fake answers no contract details: the front-month lookup waits for its time-out.
  test::FakeTws tws;
  const core::InstrumentPtr es = Future("ES");
  std::shared_ptr<QuotesConnection> connection =
      QuotesConnection::Create(TwsConnectionSettings{"127.0.0.1", tws.Port(), 7, "", "CME"},
                               QuotesConnectionWaits{.ConnectPoll = 10ms, .Details = 1h},
                               std::make_shared<core::QuoteBook>(std::vector<std::string>{"ES"}),
                               [es] { return std::vector<core::InstrumentPtr>{es}; });
  connection->OpenAsync();
  ASSERT_TRUE(tws.WaitForRequest(kReqContractData));

  connection->Disconnect();
  const std::weak_ptr<QuotesConnection> stopped = connection;
  connection.reset();
  // Nothing but the lookup is left to hold it; its gateway's reader thread is joined when it goes,
  // and a program ending meanwhile would leave that thread behind.
  EXPECT_TRUE(test::Eventually([&] { return stopped.expired(); }));
}

}  // namespace
}  // namespace vc::ibkr
