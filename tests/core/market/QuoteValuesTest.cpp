/*
 * Checks the values behind a quote: its percent change, the ticker that builds it from single
 * price fields, and the series of five-minute prices of a day. The ticker gives no quote until it
 * has both a price and a close. The series keeps one price per time slot, and its results depend
 * on the order in which samples and seeds arrive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/market/DaySeries.h"
#include "core/market/Quote.h"
#include "core/market/QuoteTicker.h"

namespace vc::core {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// (5000 - 4950) / 4950 is 1.0101 %. A previous close of 0 gives no change, as it cannot be divided
// by.
TEST(QuoteTest, TheChangeIsAgainstAPositivePreviousClose) {
  const Quote quote{5000, 4950};
  ASSERT_TRUE(quote.ChangePercent());
  EXPECT_NEAR(*quote.ChangePercent(), 1.0101, 1e-4);
  EXPECT_EQ((Quote{5000, 0}).ChangePercent(), std::nullopt);
  EXPECT_EQ(ToString(Quote{100, 98}),
            "Quote { Price = 100, PreviousClose = 98, ChangePercent = 2.0408163265306145 }");
}

TEST(QuoteTickerTest, TheQuoteNeedsAPriceAndAClose) {
  QuoteTicker mid;
  mid.OnPrice(QuoteTicker::BidField, 99);
  EXPECT_EQ(mid.Current(), std::nullopt) << "bid alone";
  mid.OnPrice(QuoteTicker::AskField, 101);
  EXPECT_EQ(mid.Current(), std::nullopt) << "bid and ask without a close";
  mid.OnPrice(QuoteTicker::CloseField, 98);
  // Without a last price the quote takes the middle of bid and ask: (99 + 101) / 2 = 100.
  EXPECT_EQ(mid.Current(), (Quote{100, 98}));

  QuoteTicker last;
  last.OnPrice(QuoteTicker::LastField, 5000);
  last.OnPrice(QuoteTicker::BidField, 4999);
  last.OnPrice(QuoteTicker::AskField, 5001.5);
  EXPECT_EQ(last.Current(), std::nullopt) << "last and bid/ask without a close";
  last.OnPrice(QuoteTicker::DelayedCloseField, 4950);
  // The middle would be 5000.25, so 5000 shows that the last price goes first. The delayed close
  // serves as well as the live one.
  EXPECT_EQ(last.Current(), (Quote{5000, 4950})) << "the last price before the middle";
}

// Whichever of the two fields arrives later wins: 4, then the delayed 68, then the live 70. An
// ignored price leaves the stored one in place instead of clearing it.
TEST(QuoteTickerTest, ALiveFieldAndItsDelayedOneShareASlotAndBadPricesAreIgnored) {
  QuoteTicker ticker;
  ticker.OnPrice(QuoteTicker::CloseField, 50);
  ticker.OnPrice(QuoteTicker::LastField, 4);
  ticker.OnPrice(QuoteTicker::DelayedLastField, 68);
  EXPECT_EQ(ticker.Current(), (Quote{68, 50}));
  ticker.OnPrice(QuoteTicker::LastField, 70);
  EXPECT_EQ(ticker.Current(), (Quote{70, 50}));

  for (double bad : {0.0, -1.0, kNaN}) ticker.OnPrice(QuoteTicker::LastField, bad);
  ticker.OnPrice(QuoteTicker::DelayedCloseField, -50);
  ticker.OnPrice(3, 71);   // a size field
  ticker.OnPrice(14, 72);  // the open
  EXPECT_EQ(ticker.Current(), (Quote{70, 50}));
}

TEST(DaySeriesTest, ValidPricesArePositiveAndFinite) {
  EXPECT_TRUE(DaySeries::IsValid(0.25));
  for (double bad : {0.0, -1.0, kNaN, kInfinity, -kInfinity}) {
    EXPECT_FALSE(DaySeries::IsValid(bad)) << bad;
  }
}

TEST(DaySeriesTest, SeedFillsOnlyEmptySlotsAndSampleReplaces) {
  DaySeries series;
  series.Sample(101, 1200);  // slot 4
  series.Sample(102, 1499);  // slot 4 again: replaces
  // Ignored, so slot 5 stays empty for the seed's 103 to fill.
  series.Sample(kNaN, 1500);
  series.Seed({{900, 99}, {1200, 50}, {1500, 103}, {1800, 0}, {2100, kInfinity}});
  EXPECT_EQ(series.Points(), (std::vector<DayPoint>{{900, 99}, {1200, 102}, {1500, 103}}));
  // 1650 / 300 falls in slot 5, whose point is at 1500, so this sample replaces the seeded 103.
  series.Sample(104, 1650);
  EXPECT_EQ(series.Prices(), (std::vector<double>{99, 102, 104}));
}

TEST(DaySeriesTest, ThreeHundredAndOneSlotsKeepTheNewestThreeHundred) {
  DaySeries series;
  for (int64_t slot = 0; slot < 301; ++slot) {
    // The 7 s offset puts each sample inside its slot, so the expected times also show that a
    // point carries the start of its slot.
    series.Sample(static_cast<double>(slot + 1), slot * DaySeries::BucketSeconds + 7);
  }
  const std::vector<DayPoint> points = series.Points();
  ASSERT_EQ(points.size(), DaySeries::MaxPoints);
  // Slot 0 with price 1 has dropped out, which leaves slot 1 with price 2 as the oldest.
  EXPECT_EQ(points.front(), (DayPoint{DaySeries::BucketSeconds, 2}));
  EXPECT_EQ(points.back(), (DayPoint{300 * DaySeries::BucketSeconds, 301}));

  series.Seed({{0, 1}});
  EXPECT_EQ(series.Points().front(), (DayPoint{DaySeries::BucketSeconds, 2}))
      << "a seeded older slot goes again at once";
}

}  // namespace
}  // namespace vc::core
