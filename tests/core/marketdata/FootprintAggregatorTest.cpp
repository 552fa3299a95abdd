/*
 * Feeds hand-made trades and bars into the candle aggregator and into single candles, then
 * compares results exactly. Trades pass through AddTick or TryAddTick, which pick a side, choose
 * the candle by time and update its levels, delta and largest trades. Bars arrive by LoadHistory,
 * MergeRecordedCandles or FillMissingCandles and must fit in before the live candles in time
 * order. Revision is the shared change counter, so several tests save it before a call and check
 * whether that call moved it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/marketdata/FootprintAggregator.h"
#include "core/marketdata/ListPrefix.h"
#include "core/marketdata/PriceMath.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

constexpr double kTick = 0.25;
constexpr double kT0 = 1'700'000'100;  // on the M5 grid

// Leaving out bid and ask forces the tick rule, because there is no quote to compare the price
// with.
Tick Trade(double t, double price, double size, std::optional<double> bid = std::nullopt,
           std::optional<double> ask = std::nullopt) {
  return Tick{t, price, size, bid, ask};
}

int32_t Ticks(double price) { return PriceMath::PriceToTicks(price, kTick); }

// The level is dereferenced unchecked, so ask only for prices that already have volume in the
// candle.
double Buys(const FootprintCandle& c, double price) { return c.LevelAt(price)->BuyVolume; }
double Sells(const FootprintCandle& c, double price) { return c.LevelAt(price)->SellVolume; }

TEST(FootprintAggregatorTest, ClassifiesAgainstQuoteThenTickRuleThenPreviousSide) {
  FootprintAggregator agg(kTick, &Timeframes::M5);
  agg.AddTick(Trade(kT0, 6800.25, 1, 6800.00, 6800.25));      // at the ask: buy
  agg.AddTick(Trade(kT0 + 1, 6800.00, 2, 6800.00, 6800.25));  // at the bid: sell
  // 6800.10 / 0.25 = 27200.4 rounds to tick 27200. The trade therefore adds its 4 to the 2 already
  // sold at 6800.00, and the delta becomes 1 - 6 = -5.
  agg.AddTick(Trade(kT0 + 2, 6800.10, 4, 6800.00, 6800.25));  // snaps to 6800.00, at the bid
  const FootprintCandle& c = agg.Candles().back();
  EXPECT_EQ(Buys(c, 6800.25), 1);
  EXPECT_EQ(Sells(c, 6800.00), 6);
  EXPECT_EQ(c.Delta, -5);
  EXPECT_EQ(c.Close, 6800.00);
  EXPECT_FALSE(agg.LastSideIsBuy());

  // Without quotes: the first trade is a buy, an unchanged price keeps the side, a downtick
  // sells and an unchanged price after it keeps selling.
  FootprintAggregator plain(kTick, &Timeframes::M5);
  // Each trade is judged against the one before it, so the order of the pairs matters. The
  // repeated 99.75 must stay a sell, which shows that an unchanged price inherits the last side
  // instead of falling back to buy.
  const std::pair<double, bool> sequence[] = {
      {100.00, true}, {100.00, true}, {99.75, false}, {99.75, false}, {100.25, true}};
  double t = kT0;
  for (auto [price, expected_buy] : sequence) {
    plain.AddTick(Trade(t++, price, 1));
    EXPECT_EQ(plain.LastSideIsBuy(), expected_buy) << price;
  }
}

// With bid 100.5 and ask 100, a price of 100 satisfies both "at or above the ask" and "at or below
// the bid". The ask has to win; checking the bid first would turn this trade into a sell.
TEST(FootprintAggregatorTest, CrossedQuoteAtTheAskIsABuy) {
  FootprintAggregator agg(kTick);
  agg.AddTick(Trade(kT0, 100, 1, 100.5, 100));  // bid above ask, price at the ask
  EXPECT_TRUE(agg.LastSideIsBuy());
}

TEST(FootprintAggregatorTest, HistoryCloseIsTheReferenceForTheFirstLiveTrade) {
  FootprintAggregator agg(kTick, &Timeframes::M5);
  std::vector<FootprintCandle> history;
  history.emplace_back(kT0 - 600, 99, 101, 98, 100.00, kTick);
  // The previous side is set to sell with no previous price, so the buy expected below cannot be a
  // side carried over. It has to come from comparing 100.25 with the history close of 100.00.
  agg.ContinueClassificationFrom(std::nullopt, false);
  agg.LoadHistory(std::move(history));
  EXPECT_EQ(agg.LastPrice(), 100.00);
  agg.AddTick(Trade(kT0, 100.25, 1));
  EXPECT_TRUE(agg.LastSideIsBuy());
}

// The point of control moves only when a level's volume becomes strictly larger than the peak. At
// 3 against 3 it stays on 100; another 0.5 makes 3.5 at 100.25 and moves it there.
TEST(FootprintAggregatorTest, PointOfControlStaysWithTheFirstLevelOnATie) {
  FootprintCandle c(kT0, 100, 100, 100, 100, kTick);
  c.AddVolume(Ticks(100), 3, true);
  c.AddVolume(Ticks(100.25), 3, false);
  EXPECT_EQ(c.PointOfControlTicks, Ticks(100));
  EXPECT_EQ(c.PeakLevelVolume, 3);
  c.AddLevelVolume(Ticks(100.25), 0.5, 0);
  EXPECT_EQ(c.PointOfControlTicks, Ticks(100.25));
  EXPECT_EQ(c.PointOfControl(), 100.25);
  EXPECT_EQ(c.TradeCount, 2);  // level volume counts no trade
  EXPECT_EQ(c.TotalVolume, 6.5);
}

// A candle without volume has an empty PointOfControlTicks, while the price accessor throws.
// Callers that may meet such a candle should test the optional first.
TEST(FootprintAggregatorTest, PointOfControlOfAnEmptyCandleIsAnError) {
  const FootprintCandle c(kT0, 1, 1, 1, 1, kTick);
  EXPECT_FALSE(c.PointOfControlTicks.has_value());
  EXPECT_THROW(c.PointOfControl(), InvalidOperationError);
}

TEST(FootprintAggregatorTest, TopTradesKeepTheEightLargestStably) {
  FootprintCandle c(kT0, 100, 100, 100, 100, kTick);
  // The list is ordered by size, largest first, and equal sizes keep their arrival order. After
  // these eight trades it is full, with price 0 in front and price 7 at the back.
  const double sizes[] = {5, 1, 1, 1, 1, 1, 1, 1};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    c.AddVolume(static_cast<int32_t>(i), sizes[i], true);  // the price tells the trades apart
  }
  ASSERT_EQ(c.TopTrades.size(), 8u);
  EXPECT_EQ(c.TopTrades[0].Size, 5);
  c.AddVolume(100, 1, true);  // only equals the smallest: stays out
  EXPECT_EQ(c.TopTrades.back().PriceTicks, 7);
  // Size 2 goes behind the 5 and ahead of the 1s, which pushes out price 7 and leaves price 6
  // last. Trades that miss the list still count: 8 + 2 = 10.
  c.AddVolume(200, 2, false);  // enters second, the most recent size-1 trade drops out
  ASSERT_EQ(c.TopTrades.size(), 8u);
  EXPECT_EQ(c.TopTrades[1], (TopTrade{200, 2, false}));
  EXPECT_EQ(c.TopTrades.back().PriceTicks, 6);
  EXPECT_EQ(c.TradeCount, 10);
}

TEST(FootprintAggregatorTest, RegisterTradesMergesStablyCurrentFirst) {
  FootprintCandle c(kT0, 100, 100, 100, 100, kTick);
  c.AddVolume(1, 3, true);
  // The added trades are not sorted by size, so the merge has to order them itself.
  const TopTrade more[] = {{2, 3, false}, {3, 9, true}};
  // Count and size sum come from the first two arguments, not from the listed trades: 1 + 5 = 6
  // trades and 3 + 20 = 23 in size, although only two trades are passed.
  c.RegisterTrades(5, 20, more);
  ASSERT_EQ(c.TopTrades.size(), 3u);
  EXPECT_EQ(c.TopTrades[0].PriceTicks, 3);
  EXPECT_EQ(c.TopTrades[1].PriceTicks, 1);  // equal sizes: the current one stays ahead
  EXPECT_EQ(c.TopTrades[2].PriceTicks, 2);
  EXPECT_EQ(c.TradeCount, 6);
  EXPECT_EQ(c.TradeSizeSum, 23);
}

TEST(FootprintAggregatorTest, OutOfOrderTradeChangesNothing) {
  FootprintAggregator agg(kTick, &Timeframes::M5);
  agg.AddTick(Trade(kT0 - 300, 100, 1));
  agg.AddTick(Trade(kT0, 101, 1));
  const int32_t revision = agg.Revision();
  // This has to be a copy. A reference would follow any change to the candle, and the comparison
  // below would always succeed.
  const FootprintCandle before = agg.Candles().back();
  try {
    // One second before kT0 falls in the previous M5 candle, which the trade at kT0 closed. The
    // error must be raised before side, price, candle or revision is touched.
    agg.AddTick(Trade(kT0 - 1, 99, 5));
    FAIL() << "expected the out-of-order error";
  } catch (const InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "Tick fuera de orden: pertenece a una vela ya cerrada");
  }
  EXPECT_EQ(agg.Revision(), revision);
  EXPECT_EQ(agg.Candles().back(), before);
  EXPECT_EQ(agg.LastPrice(), 101);
  EXPECT_EQ(agg.Candles().size(), 2u);
}

// TryAddTick reports such a trade as Invalid, while AddTick throws for the same input. Neither may
// open a candle or move the revision, so a bad first trade leaves the aggregator empty.
TEST(FootprintAggregatorTest, TradesThatAreNotRealNumbersNeverEnterACandle) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const Tick bad[] = {Trade(kT0, nan, 1),  Trade(kT0, inf, 1),   Trade(kT0, 100, 0),
                      Trade(kT0, 100, -1), Trade(kT0, 100, nan), Trade(nan, 100, 1),
                      Trade(kT0, 100, inf)};
  FootprintAggregator agg(kTick);
  for (const Tick& tick : bad) {
    EXPECT_EQ(agg.TryAddTick(tick), AddTickResult::Invalid) << ToString(tick);
  }
  EXPECT_TRUE(agg.Candles().empty());
  EXPECT_EQ(agg.Revision(), 0);
  EXPECT_THROW(agg.AddTick(bad[0]), InvalidOperationError);
}

TEST(FootprintAggregatorTest, AJumpOpensTheNextCandleWithoutEmptyOnes) {
  FootprintAggregator agg(kTick, &Timeframes::M5);
  agg.AddTick(Trade(kT0, 100, 1));
  // 3000 seconds are ten M5 periods, and the nine without trades get no candle. Neighbours in the
  // list may therefore lie more than one period apart, and the new candle opens at its own first
  // trade, not at the previous close.
  agg.AddTick(Trade(kT0 + 3000, 102, 2));
  ASSERT_EQ(agg.Candles().size(), 2u);
  EXPECT_EQ(agg.Candles()[1].OpenTime, kT0 + 3000);
  EXPECT_EQ(agg.Candles()[1].Open, 102);
}

// Builds bars as history delivers them: a BarVolume but no levels and no trades.
std::vector<FootprintCandle> Bars(std::initializer_list<double> open_times, double close = 100) {
  std::vector<FootprintCandle> out;
  for (double t : open_times) {
    out.emplace_back(t, close, close + 1, close - 1, close, kTick);
    out.back().BarVolume = 1200;
  }
  return out;
}

// LoadHistory replaces everything older than the live candles, including the recorded candle
// merged in before, so four candles become three. A trade count of 1 at kT0 proves that the live
// candle survived. Even an empty history clears the old bars and moves the revision.
TEST(FootprintAggregatorTest, LoadHistoryKeepsOnlyTheLatestHistoryBeforeTheLiveCandles) {
  FootprintAggregator agg(kTick, &Timeframes::M5);
  agg.LoadHistory(Bars({kT0 - 900, kT0 - 600}));
  agg.AddTick(Trade(kT0, 100, 1));
  agg.MergeRecordedCandles(Bars({kT0 - 1200}));
  EXPECT_EQ(agg.Candles().size(), 4u);
  agg.LoadHistory(Bars({kT0 - 600, kT0 - 300, kT0}));  // kT0 is live: the history bar is dropped
  ASSERT_EQ(agg.Candles().size(), 3u);
  EXPECT_EQ(agg.Candles()[0].OpenTime, kT0 - 600);
  EXPECT_EQ(agg.Candles()[2].OpenTime, kT0);
  EXPECT_EQ(agg.Candles()[2].TradeCount, 1);
  const int32_t revision = agg.Revision();
  agg.LoadHistory({});
  EXPECT_EQ(agg.Revision(), revision + 1);
  EXPECT_EQ(agg.Candles().size(), 1u);
}

// Existing open times are skipped and the return value counts real insertions. A call that inserts
// nothing leaves the revision alone; one that inserts two candles raises it once. The second batch
// is unsorted on purpose, yet the result must be in ascending order.
TEST(FootprintAggregatorTest, FillMissingCandlesInsertsOnlyUnknownOpenTimes) {
  FootprintAggregator agg(kTick, &Timeframes::M5);
  agg.LoadHistory(Bars({kT0 - 900, kT0 - 300}));
  const int32_t revision = agg.Revision();
  EXPECT_EQ(agg.FillMissingCandles(Bars({kT0 - 900})), 0);
  EXPECT_EQ(agg.Revision(), revision);
  EXPECT_EQ(agg.FillMissingCandles(Bars({kT0 - 600, kT0 - 900, kT0 - 1200})), 2);
  EXPECT_EQ(agg.Revision(), revision + 1);
  ASSERT_EQ(agg.Candles().size(), 4u);
  for (size_t i = 1; i < agg.Candles().size(); ++i) {
    EXPECT_LT(agg.Candles()[i - 1].OpenTime, agg.Candles()[i].OpenTime);
  }
}

// The recorded candle supplies levels, trade count and delta, and the range widens to cover both:
// high max(101, 103), low min(99, 98.5). The shown volume remains the history's 1200, although the
// footprint adds up to only 800.
TEST(FootprintAggregatorTest, MergedRecordedCandleGivesHistoryItsFootprint) {
  FootprintAggregator agg(kTick, &Timeframes::M5);
  agg.LoadHistory(Bars({kT0 - 300}));
  FootprintCandle recorded(kT0 - 300, 99, 103, 98.5, 100, kTick);
  recorded.AddVolume(Ticks(100), 500, true);
  recorded.AddVolume(Ticks(99.75), 300, false);
  std::vector<FootprintCandle> list;
  list.push_back(recorded);
  agg.MergeRecordedCandles(std::move(list));
  const FootprintCandle& c = agg.Candles()[0];
  EXPECT_EQ(c.ShownVolume(), 1200);
  EXPECT_EQ(c.TotalVolume, 800);
  EXPECT_EQ(c.High, 103);
  EXPECT_EQ(c.Low, 98.5);
  EXPECT_EQ(c.Open, 100);  // open and close keep the history's values
  EXPECT_EQ(c.TradeCount, 2);
  EXPECT_EQ(c.Delta, 200);

  const int32_t revision = agg.Revision();
  agg.MergeRecordedCandles({});
  EXPECT_EQ(agg.Revision(), revision + 1);
}

// Negative, neighbouring and very distant ticks share one candle. A repeated tick adds to its
// existing level without changing its position, so -5 stays second with a volume of 2.
TEST(FootprintAggregatorTest, LevelsIterateInFirstTradeOrderOverAWideRange) {
  FootprintCandle c(kT0, 100, 100, 100, 100, kTick);
  const int32_t prices[] = {10, -5, 3'000'000, 11, -5, 10, 70'000};
  for (int32_t p : prices) c.AddVolume(p, 1, true);
  std::vector<int32_t> order;
  for (const auto& entry : c.Levels()) order.push_back(entry.Ticks);
  EXPECT_EQ(order, (std::vector<int32_t>{10, -5, 3'000'000, 11, 70'000}));
  EXPECT_EQ(c.Levels().Find(-5)->BuyVolume, 2);
  EXPECT_EQ(c.Levels().Find(12), nullptr);
}

TEST(ListPrefixTest, ViewsTheFirstItemsOnly) {
  const std::vector<int> source = {1, 2, 3, 4};
  const ListPrefix<std::vector<int>> prefix(source, 3);
  EXPECT_EQ(prefix.Count(), 3u);
  EXPECT_EQ(prefix[2], 3);
  // Index 3 exists in the source but lies past the prefix, so the bounds check must use the prefix
  // length.
  EXPECT_THROW(prefix[3], ArgumentOutOfRangeError);
  int sum = 0;
  for (int v : prefix) sum += v;
  EXPECT_EQ(sum, 6);
}

}  // namespace
}  // namespace vc::core
