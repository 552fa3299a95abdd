/*
 * Follows live trades and quotes from the ticker plant through a feed, and checks how the feed
 * starts and stops. Starting resolves the front-month contract, then subscribes to it; from then
 * on matching messages become ticks and quote pairs. Replies can be held at the fake gateway,
 * which lets a test dispose of the feed between two of these steps and check that nothing is left
 * subscribed.
 */
#include "FeedFixture.h"
#include "rithmic/proto/best_bid_offer.pb.h"
#include "rithmic/proto/last_trade.pb.h"

namespace vc::rithmic::test {
namespace {

// A trade without ssboe has no exchange time, so the feed has to use its own clock.
rti::LastTrade Trade(const std::string& symbol, std::optional<double> price, int size,
                     std::optional<int> ssboe = std::nullopt, std::optional<int> usecs = {}) {
  rti::LastTrade trade;
  trade.set_template_id(150);
  trade.set_symbol(symbol);
  trade.set_exchange("CME");
  if (price) trade.set_trade_price(*price);
  trade.set_trade_size(size);
  if (ssboe) trade.set_ssboe(*ssboe);
  if (usecs) trade.set_usecs(*usecs);
  return trade;
}

rti::BestBidOffer Quote(const std::string& symbol, std::optional<double> bid,
                        std::optional<double> ask) {
  rti::BestBidOffer quote;
  quote.set_template_id(151);
  quote.set_symbol(symbol);
  quote.set_exchange("CME");
  if (bid) quote.set_bid_price(*bid);
  if (ask) quote.set_ask_price(*ask);
  return quote;
}

core::Tick TickOf(double time, double price, double size, std::optional<double> bid,
                  std::optional<double> ask) {
  return core::Tick{time, price, size, bid, ask};
}

// Time is ssboe plus usecs, so 1'700'000'000 and 250'000 give .25, while the trade without either
// gets the fixture's 1234.5. Bid and ask are remembered separately, and a quote pair goes out only
// once both are known.
TEST_F(FeedTest, TradesBecomeTicksWithTheLastKnownBidAndAsk) {
  auto feed = Feed();
  ASSERT_EQ(FailureOf(feed->StartAsync()), "");
  EXPECT_EQ(resolved_.Values(), std::vector<std::string>{"ESZ6"});
  EXPECT_EQ(feed->TradingSymbol(), "ESZ6");
  EXPECT_TRUE(feed->Subscribed());

  fake_.Push(Trade("ESZ6", 5000.25, 2, 1'700'000'000, 250'000), kTickerPlant);
  fake_.Push(Trade("ESZ6", 5000.5, 1), kTickerPlant);
  fake_.Push(Quote("ESZ6", 4999.75, std::nullopt), kTickerPlant);
  fake_.Push(Trade("ESZ6", 5000, 3, 1'700'000'001), kTickerPlant);
  fake_.Push(Quote("ESZ6", std::nullopt, 5000.25), kTickerPlant);
  // A bid of 0 does not replace the known one: the pair becomes 4999.75 and 5000.5.
  fake_.Push(Quote("ESZ6", 0, 5000.5), kTickerPlant);
  // Ignored: another contract, no price, a price or size not above 0.
  fake_.Push(Trade("NQZ6", 18000, 1, 1'700'000'002), kTickerPlant);
  fake_.Push(Quote("NQZ6", 17999, 18001), kTickerPlant);
  fake_.Push(Trade("ESZ6", std::nullopt, 1, 1'700'000'002), kTickerPlant);
  fake_.Push(Trade("ESZ6", 0, 1, 1'700'000'002), kTickerPlant);
  fake_.Push(Trade("ESZ6", 5000, 0, 1'700'000'002), kTickerPlant);
  // This valid trade comes after the ignored messages, so once its tick, the fourth, has arrived,
  // the others have been dealt with and the full comparison cannot run too early.
  fake_.Push(Trade("ESZ6", 5000.5, 4, 1'700'000'003, 500'000), kTickerPlant);
  ASSERT_TRUE(ticks_.WaitForCount(4));

  EXPECT_EQ(ticks_.Values(), (std::vector<core::Tick>{
                                 TickOf(1'700'000'000.25, 5000.25, 2, {}, {}),
                                 TickOf(1234.5, 5000.5, 1, {}, {}),
                                 TickOf(1'700'000'001, 5000, 3, 4999.75, {}),
                                 TickOf(1'700'000'003.5, 5000.5, 4, 4999.75, 5000.5),
                             }));
  EXPECT_EQ(quotes_.Values(),
            (std::vector<std::pair<double, double>>{{4999.75, 5000.25}, {4999.75, 5000.5}}));
}

// The missing contract is reported through the Failed event, while the future of StartAsync ends
// without an error. A timeframe and a history callback are set so that the absence of replay
// requests means something.
TEST_F(FeedTest, WithoutAFrontMonthTheFeedFailsAndStartsNothing) {
  fake_.OnRequest(113, [](const FakeRithmicReceived&) {
    return std::vector<FakeRithmic::Reply>{FrontMonthAnswer("", "0")};
  });
  RithmicMarketData::Setup setup;
  setup.Timeframe = &core::Timeframes::M5;
  setup.OnHistory = [](std::vector<core::FootprintCandle>) {};
  auto feed = Feed(std::move(setup));
  ASSERT_EQ(FailureOf(feed->StartAsync()), "");
  EXPECT_EQ(failures_.Values(),
            std::vector<std::string>{"Rithmic no devolvió contratos para ES en CME"});
  EXPECT_EQ(resolved_.Count(), 0U);
  EXPECT_FALSE(feed->TradingSymbol());
  EXPECT_FALSE(feed->Subscribed());
  EXPECT_TRUE(fake_.ReceivedWithTemplate(100).empty());
  EXPECT_TRUE(fake_.ReceivedWithTemplate(202).empty());
}

// Disposal finishes while the subscription's answer is still held. When the answer comes, the
// pending start must release what it obtained, or the book would keep a holder for a feed that no
// longer exists. It also ends without announcing the contract or asking for history.
TEST_F(FeedTest, AFeedDisposedWhileSubscribingGivesTheSubscriptionBack) {
  RithmicMarketData::Setup setup;
  setup.Timeframe = &core::Timeframes::M5;
  setup.OnHistory = [](std::vector<core::FootprintCandle>) {};
  auto feed = Feed(std::move(setup));
  fake_.Hold(100);
  QFuture<void> started = feed->StartAsync();
  // Waiting for the request makes sure that the disposal falls in the middle of subscribing and
  // not before it.
  ASSERT_TRUE(fake_.WaitForReceived(100));

  ASSERT_EQ(FailureOf(feed->DisposeAsync()), "");
  fake_.ReleaseHeld(100);
  EXPECT_EQ(FailureOf(started), "");
  // Index 1 skips the original subscribe request.
  const auto unsubscribe = fake_.WaitForReceived(100, 1);
  ASSERT_TRUE(unsubscribe);
  EXPECT_EQ(dynamic_cast<const rti::RequestMarketDataUpdate&>(*unsubscribe->Message).request(),
            rti::RequestMarketDataUpdate::UNSUBSCRIBE);
  EXPECT_TRUE(Eventually([&] { return hub_->Subscriptions()->HoldersOf("ESZ6", "CME") == 0; }));
  EXPECT_FALSE(feed->Subscribed());
  EXPECT_EQ(resolved_.Count(), 0U);
  EXPECT_TRUE(fake_.ReceivedWithTemplate(202).empty());

  // Detached: a trade reaches a handler subscribed after the feed's, and not the feed.
  Gathered<int> seen;
  // Its handler runs after any the feed still had, so once it has seen the trade, an empty tick
  // list is conclusive without a fixed delay.
  const uint64_t watcher = hub_->TickerPlant()->MessageReceived.Subscribe(
      [&seen](const RithmicMessage&) { seen.Add(1); });
  fake_.Push(Trade("ESZ6", 5000, 1, 1'700'000'000), kTickerPlant);
  EXPECT_TRUE(seen.WaitForCount(1));
  // The handler refers to a local variable, so it has to go before the test returns.
  hub_->TickerPlant()->MessageReceived.Unsubscribe(watcher);
  EXPECT_EQ(ticks_.Count(), 0U);
}

// Stopping one step earlier than in the previous test leaves nothing to give back: the late
// contract is dropped and no subscription is sent.
TEST_F(FeedTest, AFeedDisposedBeforeItsContractArrivesStaysStopped) {
  auto feed = Feed();
  fake_.Hold(113);
  QFuture<void> started = feed->StartAsync();
  ASSERT_TRUE(fake_.WaitForReceived(113));
  ASSERT_EQ(FailureOf(feed->DisposeAsync()), "");
  fake_.ReleaseHeld(113);
  EXPECT_EQ(FailureOf(started), "");
  EXPECT_FALSE(feed->TradingSymbol());
  EXPECT_EQ(resolved_.Count(), 0U);
  EXPECT_TRUE(fake_.ReceivedWithTemplate(100).empty());
}

}  // namespace
}  // namespace vc::rithmic::test
