/*
 * Checks the gateway's request and answer paths for latency and historical trades. A trade request
 * returns a future that ends with trades, with an empty list, with an exception or cancelled,
 * depending on the answer, the connection and the stop token. Answers are matched by request id;
 * ids start at 700000000 and follow the order of the calls, which the tests rely on when they
 * write the replies. Drain is used before checking that a message had no effect.
 */
#include <gtest/gtest.h>

#include <QFuture>
#include <chrono>
#include <stop_token>
#include <thread>

#include "GatewayHarness.h"
#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "ibkr/gateway/TwsPacingException.h"
#include "support/TwsMessages.h"

using vc::ibkr::Contract;
using vc::ibkr::TwsPacingException;
using vc::ibkr::TwsTrade;
using vc::test::GatewayHarness;
using vc::test::TwsFields;
using vc::test::TwsMessages;
using Trades = std::vector<TwsTrade>;

namespace {

constexpr int kReqHistoricalTicks = 96;

// Just the fields the requests here need; the contract id identifies the future.
Contract Mes() {
  Contract contract;
  contract.ConId = 495512563;
  contract.Exchange = "CME";
  return contract;
}

// Polls instead of calling waitForFinished, which could block forever and would rethrow a stored
// exception here. A cancelled or failed future counts as finished too, so the caller still has to
// look at how it ended.
template <typename T>
bool WaitFinished(const QFuture<T>& future) {
  const auto deadline = std::chrono::steady_clock::now() + vc::test::FakeTws::kWaitBound;
  while (!future.isFinished()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class TwsGatewayData : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(h_.ConnectAndWait()); }

  // Every message sent before has been handled once this returns.
  void Drain() { ASSERT_TRUE(h_.Drain()); }

  GatewayHarness h_;
};

TEST_F(TwsGatewayData, LatencyIsMeasuredOnlyAfterItWasAsked) {
  // A clock message nobody asked for has no request to be timed against, so neither event may
  // appear.
  h_.Tws.Send(TwsMessages::CurrentTimeInMillis(1700000000123));
  Drain();
  EXPECT_TRUE(h_.Events.LinesStartingWith("latency").empty());
  EXPECT_TRUE(h_.Events.LinesStartingWith("clock").empty());

  // Registered before the request goes out, so that the fake has its answer ready.
  h_.Tws.OnRequest(105, [](const vc::test::TwsRequest&) {
    return std::vector<TwsFields>{TwsMessages::CurrentTimeInMillis(1700000000123)};
  });
  h_.Gateway->MeasureLatency();

  // 1700000000123 ms is 1700000000 s, or 22:13:20 UTC on 14 November 2023, plus 123 ms.
  ASSERT_TRUE(h_.Events.WaitFor("clock 2023-11-14T22:13:20.123Z"));
  const auto lines = h_.Events.Lines();
  // The latency is raised right before the clock, so it is the last line but one.
  EXPECT_EQ(lines[lines.size() - 2], "latency");
}

TEST_F(TwsGatewayData, TradeRequestsCompleteWithTradesNothingOrPacing) {
  auto answered = h_.Gateway->RequestHistoricalTradesAsync(Mes(), 1700000000.7, {});
  auto refused = h_.Gateway->RequestHistoricalTradesAsync(Mes(), 1700000000, {});
  auto paced = h_.Gateway->RequestHistoricalTradesAsync(Mes(), 1700000000, {});
  // Index 2 is the third request; once it is there, the ids 700000000 to 700000002 are all in use.
  auto sent = h_.Tws.WaitForRequest(kReqHistoricalTicks, 2);
  ASSERT_TRUE(sent);
  const auto first = h_.Tws.RequestsWithId(kReqHistoricalTicks)[0];
  EXPECT_EQ(first.Fields[0], "700000000");
  EXPECT_EQ(first.Fields[14], "20231114-22:13:20");  // the whole second, in UTC

  // The continuation runs where the request completes: never on the reader thread.
  auto thread_name =
      answered.then([](const Trades&) { return vc::core::AppLog::CurrentThreadName(); });
  // The first error has an id that none of the three requests owns, so it must not fail any of
  // them. The other two errors share code 162 and differ in text: one means no data and completes
  // with an empty list, the other reports pacing and fails the future.
  h_.Tws.Send({TwsMessages::Error(700000009, 162, "Historical data request pacing violation"),
               TwsMessages::HistoricalTicksLast(700000000,
                                                {{.Time = 1700000000, .Price = 5012.25, .Size = 3},
                                                 {.Time = 1700000001, .Price = 5012.5, .Size = 1}},
                                                false),
               TwsMessages::Error(700000001, 162, "HMDS query returned no data"),
               TwsMessages::Error(700000002, 162, "Historical data request Pacing violation")});

  ASSERT_TRUE(WaitFinished(answered) && WaitFinished(refused) && WaitFinished(paced));
  EXPECT_EQ(answered.result(), (Trades{{1700000000, 5012.25, 3}, {1700000001, 5012.5, 1}}));
  EXPECT_EQ(refused.result(), Trades{});
  try {
    // Waiting on a failed future rethrows its stored exception, so the type and text can be
    // checked.
    paced.waitForFinished();
    ADD_FAILURE() << "no pacing failure";
  } catch (const TwsPacingException& e) {
    EXPECT_STREQ(e.what(), "Historical data request Pacing violation");
  }
  ASSERT_TRUE(WaitFinished(thread_name));
  EXPECT_NE(thread_name.result(), "TWS reader");
}

TEST_F(TwsGatewayData, ACancelledTradeRequestEndsCancelledAndIgnoresALateAnswer) {
  std::stop_source stop;
  // The token lets the caller withdraw the request after it has been sent; stopping it finishes
  // the future without an answer from TWS.
  auto cancelled = h_.Gateway->RequestHistoricalTradesAsync(Mes(), 1700000000, stop.get_token());
  ASSERT_TRUE(h_.Tws.WaitForRequest(kReqHistoricalTicks));
  stop.request_stop();
  ASSERT_TRUE(WaitFinished(cancelled));
  EXPECT_TRUE(cancelled.isCanceled());

  // Answers the id that was just cancelled. The gateway has to drop it, since the future has
  // already ended.
  h_.Tws.Send(
      TwsMessages::HistoricalTicksLast(700000000, {{.Time = 1, .Price = 1, .Size = 1}}, true));
  Drain();

  std::stop_source already;
  already.request_stop();
  // With a token stopped beforehand nothing goes out: the count of requests stays at the one from
  // above.
  auto never_sent =
      h_.Gateway->RequestHistoricalTradesAsync(Mes(), 1700000000, already.get_token());
  ASSERT_TRUE(WaitFinished(never_sent));
  EXPECT_TRUE(never_sent.isCanceled());
  EXPECT_EQ(h_.Tws.RequestsWithId(kReqHistoricalTicks).size(), 1u);
}

TEST(TwsGatewayTrades, ATradeRequestWithoutConnectionFailsWithTheConnectionError) {
  GatewayHarness h;
  // The missing connection shows in the future, not as an exception thrown by the call itself.
  auto future = h.Gateway->RequestHistoricalTradesAsync(Mes(), 1700000000, {});
  ASSERT_TRUE(WaitFinished(future));
  try {
    future.waitForFinished();
    ADD_FAILURE() << "no failure";
  } catch (const vc::core::InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "Sin conexión con el IB Gateway");
  }
}

TEST(TwsGatewayTrades, DestroyingTheGatewayCancelsOpenTradeRequests) {
  GatewayHarness h;
  ASSERT_TRUE(h.ConnectAndWait());
  std::stop_source stop;
  auto pending = h.Gateway->RequestHistoricalTradesAsync(Mes(), 1700000000, stop.get_token());
  ASSERT_TRUE(h.Tws.WaitForRequest(kReqHistoricalTicks));
  h.Gateway.reset();
  // Checked without waiting: the cancellation is complete when the destructor returns.
  EXPECT_TRUE(pending.isCanceled());
  stop.request_stop();  // the gateway is gone: nothing left to call
}

}  // namespace
