#include <gtest/gtest.h>

#include <vector>

#include "TickCandles.h"
#include "WaveCandles.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/InverseFvgIndicator.h"
#include "core/structure/KeyCandleIndicator.h"
#include "core/structure/PatternScanner.h"
#include "core/structure/RangesBreakoutsIndicator.h"

namespace vc::core {
namespace {

using test::kTickStart;
using Outcome = RangesBreakoutsIndicator::Outcome;
using PlanLevels = RangesBreakoutsIndicator::PlanLevels;

TEST(PatternRecordsTest, ALineGivesItsPriceAtAnyCandlePosition) {
  const PatternScanner::Line line{
      .First = {10, 100.0}, .Slope = 0.25, .Touches = 3, .LastTouch = 14};
  EXPECT_DOUBLE_EQ(line.PriceAt(14), 101.0);
  EXPECT_DOUBLE_EQ(line.PriceAt(12.5), 100.625);
  EXPECT_DOUBLE_EQ(line.PriceAt(10), 100.0);
  EXPECT_DOUBLE_EQ(line.PriceAt(6), 99.0);
}

// Flat candles at 100 with a range of one point, one given candle replaced.
std::vector<FootprintCandle> Flat(int count) {
  std::vector<FootprintCandle> candles;
  for (int i = 0; i < count; ++i) {
    candles.emplace_back(kTickStart + 60.0 * i, 100, 100.5, 99.5, 100, 0.25);
  }
  return candles;
}

void Set(std::vector<FootprintCandle>& candles, int index, double high, double low) {
  candles[static_cast<size_t>(index)].High = high;
  candles[static_cast<size_t>(index)].Low = low;
}

TEST(PatternRecordsTest, APlanFillsOneTickThroughItsEntryAndEndsAtItsStopOrTarget) {
  // A buy plan issued on candle 0: entry 99.5, stop 98, target 102.
  const PlanLevels buy{0, RangePlanKind::RangeTrade, Side::Buy, 99.5, 98, 102};
  struct Case {
    const char* name;
    std::vector<std::tuple<int, double, double>> candles;  // index, high, low
    Outcome outcome;
  };
  const Case cases[] = {
      {"entry touched exactly", {}, {-1, -1, false, 21}},
      {"one tick through", {{3, 100.5, 99.25}}, {3, -1, false, -1}},
      {"target one tick through", {{3, 100.5, 99.25}, {5, 102.25, 99.5}}, {3, 5, true, -1}},
      {"target touched only", {{3, 100.5, 99.25}, {5, 102, 99.5}}, {3, -1, false, -1}},
      {"stop touched", {{3, 100.5, 99.25}, {5, 100.5, 98}}, {3, 5, false, -1}},
      {"stop and target on one candle", {{3, 100.5, 99.25}, {5, 102.5, 97}}, {3, 5, false, -1}},
      // The fill candle itself is not tested against the stop and the target.
      {"fill candle reaching both", {{3, 103, 97}}, {3, -1, false, -1}},
      {"fill on the 20th candle", {{20, 100.5, 99.25}, {22, 102.25, 99.5}}, {20, 22, true, -1}},
      {"fill on the 21st candle", {{21, 100.5, 99.25}}, {-1, -1, false, 21}},
  };
  for (const Case& c : cases) {
    std::vector<FootprintCandle> candles = Flat(30);
    for (const auto& [index, high, low] : c.candles) Set(candles, index, high, low);
    // The entry touched exactly on candle 1 never fills it.
    Set(candles, 1, 100.5, 99.5);
    EXPECT_EQ(RangesBreakoutsIndicator::Trace(buy, candles, 0.25), c.outcome) << c.name;
  }
  // Out of candles before the 21st: neither filled nor expired.
  EXPECT_EQ(RangesBreakoutsIndicator::Trace(buy, Flat(21), 0.25), (Outcome{-1, -1, false, -1}));
  EXPECT_EQ(RangesBreakoutsIndicator::Trace(buy, Flat(22), 0.25), (Outcome{-1, -1, false, 21}));
}

TEST(PatternRecordsTest, ASellPlanMirrorsTheBuyRules) {
  const PlanLevels sell{5, RangePlanKind::FalseBreakout, Side::Sell, 100.5, 102, 98};
  std::vector<FootprintCandle> candles = Flat(30);
  Set(candles, 2, 101, 99.5);     // before the issue: ignored
  Set(candles, 6, 100.5, 99.5);   // entry touched exactly
  Set(candles, 7, 100.75, 99.5);  // fills
  Set(candles, 9, 100.5, 97.75);  // target one tick through
  EXPECT_EQ(RangesBreakoutsIndicator::Trace(sell, candles, 0.25), (Outcome{7, 9, true, -1}));
  Set(candles, 9, 102, 97.75);  // the stop too: lost
  EXPECT_EQ(RangesBreakoutsIndicator::Trace(sell, candles, 0.25), (Outcome{7, 9, false, -1}));
}

TEST(PatternRecordsTest, OnlyConfirmedRangesAndThePlansOfDrawnOwnersAreDrawn) {
  EXPECT_FALSE(RangesBreakoutsIndicator::IsConfirmedRange(-1));
  EXPECT_TRUE(RangesBreakoutsIndicator::IsConfirmedRange(0));
  EXPECT_TRUE(RangesBreakoutsIndicator::IsConfirmedRange(12));

  const std::vector<int> owners = {1, 2, 1};
  const std::vector<const int*> drawn = {&owners[0], &owners[1]};
  EXPECT_TRUE(RangesBreakoutsIndicator::BelongsToDrawn<int>(&owners[1], drawn));
  // An equal owner that is not one of the drawn ones does not count.
  EXPECT_FALSE(RangesBreakoutsIndicator::BelongsToDrawn<int>(&owners[2], drawn));
}

TEST(PatternRecordsTest, AGapIsComparedWithTheMeanRangeBeforeItsFirstCandle) {
  // Candles 0 to 13 have a range of 2, candles 14 and on a range of 10.
  std::vector<FootprintCandle> candles = Flat(20);
  for (int i = 0; i < 20; ++i) Set(candles, i, 101, i < 14 ? 99 : 91);
  struct Case {
    int index;
    double gap;
    double max_gap_atr;
    bool small;
  };
  const Case cases[] = {
      // Before candle 16 the test is off.
      {15, 100, 0.6, true},
      // Mean 2 over candles 0 to 13: at most 1.2.
      {16, 1.2, 0.6, true},
      {16, 1.25, 0.6, false},
      // Candles 1 to 14: mean (13 x 2 + 10) / 14, at most 1.543.
      {17, 1.54, 0.6, true},
      {17, 1.55, 0.6, false},
      {16, 100, 0, true},
      {16, 100, -1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InverseFvgIndicator::IsSmallEnough(candles, c.max_gap_atr, c.index, c.gap), c.small)
        << c.index << " " << c.gap << " " << c.max_gap_atr;
  }
}

TEST(PatternRecordsTest, TheKeyCandleTrendFilterAsksTheTrendHistoryForTheBreakoutsDirection) {
  TrendHistory history(Timeframes::M1);
  const KeyCandleIndicator::TrendAgreement agrees{&history};
  EXPECT_FALSE(agrees(0, true));
  history.Update(test::WaveCandles(600, 40, 20), 600);
  EXPECT_TRUE(agrees(599, true));
  EXPECT_FALSE(agrees(599, false));
  for (int i = 0; i < 600; ++i) {
    ASSERT_EQ(agrees(i, false), history.Agrees(i, -1)) << i;
  }
}

}  // namespace
}  // namespace vc::core
