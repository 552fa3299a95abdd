/*
 * Checks how a trade tick fetcher turns trades into ticks, and what becomes of a call whose
 * requests are refused or stopped. Two tests feed it futures that are already finished, so
 * retries, waits and a stop need no gateway. The last one runs it through a real gateway against a
 * FakeTws, where the start time and the contract also show as request fields.
 */
#include <gtest/gtest.h>

#include <QPromise>
#include <atomic>
#include <mutex>

#include "core/util/Errors.h"
#include "core/util/TimerThread.h"
#include "ibkr/feeds/TradeTickFetcher.h"
#include "ibkr/gateway/GatewayHarness.h"
#include "ibkr/gateway/TwsPacingException.h"
#include "support/TwsMessages.h"

namespace vc::ibkr {
namespace {

using test::TwsFields;
using test::TwsMessages;
using test::TwsRequest;
using Ticks = std::vector<core::Tick>;
using Trades = std::vector<TwsTrade>;

constexpr int kReqHistoricalTicks = 96;

// The future is finished before it is returned; waiting on it rethrows the exception at once.
QFuture<Trades> Paced() {
  QPromise<Trades> promise;
  promise.start();
  promise.setException(std::make_exception_ptr(TwsPacingException("pacing violation")));
  promise.finish();
  return promise.future();
}

QFuture<Trades> Answered(Trades trades) {
  QPromise<Trades> promise;
  promise.start();
  promise.addResult(std::move(trades));
  promise.finish();
  return promise.future();
}

// A trade source refusing for pacing a given number of times, then answering; and a delay that
// only adds up what it was asked to wait.
struct PacedSource {
  int refusals = 0;
  std::atomic<int> calls{0};
  std::mutex mutex;
  core::TimeSpan waited{0};

  // Both functions capture this, so the PacedSource must outlive the fetches made from it.
  TradeTickFetcher::TradeSource Source() {
    return [this](double start) {
      EXPECT_EQ(start, 1700000000.7);
      // The count goes up before the comparison: with 6 refusals, calls 1 to 6 are refused and
      // call 7 answers.
      return ++calls <= refusals ? Paced() : Answered({{1700000000, 5012.25, 3}});
    };
  }
  TradeTickFetcher::Delay Delay() {
    return [this](core::TimeSpan wait, std::stop_token) {
      std::lock_guard lock(mutex);
      waited += wait;
      return QtFuture::makeReadyFuture();
    };
  }
};

TEST(TradeTickFetcher, SixPacingRefusalsAreWaitedOutASeventhFails) {
  PacedSource six;
  six.refusals = 6;
  const Ticks ticks =
      TradeTickFetcher::Create(six.Source(), six.Delay(), {})(1700000000.7).result();
  EXPECT_EQ(ticks, (Ticks{{1700000000, 5012.25, 3, std::nullopt, std::nullopt}}));
  EXPECT_EQ(six.calls, 7);
  // This checks the sum of the six waits, not how long each one was.
  EXPECT_EQ(six.waited, std::chrono::seconds(210));

  PacedSource seven;
  seven.refusals = 7;
  auto failed = TradeTickFetcher::Create(seven.Source(), seven.Delay(), {})(1700000000.7);
  EXPECT_THROW(failed.waitForFinished(), TwsPacingException);
  // The seventh refusal ends the call: no eighth request follows, and the caller gets the pacing
  // exception itself.
  EXPECT_EQ(seven.calls, 7);
}

TEST(TradeTickFetcher, ACancelDuringADelayEndsTheCallWithoutAnotherRequest) {
  PacedSource source;
  source.refusals = 1;
  std::stop_source stop;
  // A real timer takes the place of the summing delay, so the call is still pending when the stop
  // comes.
  auto fetch = TradeTickFetcher::Create(
      source.Source(),
      [](core::TimeSpan wait, std::stop_token token) { return core::DelayAsync(wait, token); },
      stop.get_token());
  auto future = fetch(1700000000.7);
  EXPECT_FALSE(future.isFinished());  // waiting 10 s
  stop.request_stop();
  // There is no wait between the stop and this check: the cancel has to be through by the time
  // request_stop returns.
  EXPECT_TRUE(future.isCanceled());
  EXPECT_EQ(source.calls, 1);
}

TEST(TradeTickFetcher, OverTheGatewayTradesBecomeTicksAndOtherRefusalsNothing) {
  test::GatewayHarness h;
  ASSERT_TRUE(h.ConnectAndWait());
  h.Tws.OnRequest(kReqHistoricalTicks, [](const TwsRequest& request) {
    const int id = std::stoi(request.Fields[0]);
    // 1700000000 is 2023-11-14 22:13:20 UTC, so the fraction .7 is gone on the wire. The later
    // fetch, 100 seconds on, does not match and gets the error.
    if (request.Fields[14] != "20231114-22:13:20") {
      return std::vector<TwsFields>{TwsMessages::Error(id, 162, "HMDS query returned no data")};
    }
    return std::vector<TwsFields>{
        TwsMessages::HistoricalTicksLast(id,
                                         {{.Time = 1700000000, .Price = 5012.25, .Size = 3},
                                          {.Time = 1700000001, .Price = 5012.5, .Size = 1}},
                                         true)};
  });
  auto fetch = TradeTickFetcher::For(*h.Gateway, 495512563, "CME", {});
  EXPECT_EQ(fetch(1700000000.7).result(),
            (Ticks{{1700000000, 5012.25, 3, std::nullopt, std::nullopt},
                   {1700000001, 5012.5, 1, std::nullopt, std::nullopt}}));
  // This refusal is not for pacing: it gives an empty result instead of an exception or a retry.
  EXPECT_EQ(fetch(1700000100).result(), Ticks{});
  const auto request = h.Tws.WaitForRequest(kReqHistoricalTicks);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->Fields[1], "495512563");
  EXPECT_EQ(request->Fields[8], "CME");
}

}  // namespace
}  // namespace vc::ibkr
