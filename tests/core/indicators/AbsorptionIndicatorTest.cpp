/*
 * Checks two findings on footprint candles: a wick that holds a large share of the volume, and an
 * effort signal where delta and close disagree. The static detectors are tested first on single
 * candles. Analyze then runs them over a list and gives findings keyed by candle time, and
 * BuildOverlay turns those into markers. The last test goes through ComputeClosed and ComputeLive,
 * which split the work between the finished candles and the forming one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/indicators/AbsorptionIndicator.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

using test::Cell;
using test::MakeFootprint;

// Stands in for the sum over earlier candles when a test has a single candle. Its NaN must not
// decide a result, so the tests that pass it set MinEffortVsAveragePercent to 0.
const AbsorptionIndicator::WindowSum kNoWindow = [](int64_t, int64_t) {
  return std::numeric_limits<double>::quiet_NaN();
};

// Wick cases on a one-point grid.
struct WickCase {
  const char* Name;
  // The bar reads time, open, high, low, close.
  test::CandleBar Bar;
  // Each cell reads price, ask volume, bid volume, so {11, 10, 0} is ten contracts bought at 11.
  std::vector<Cell> Cells;
  AbsorptionSettings Settings;
  // Empty means no finding. Otherwise it holds whether the wick is the upper one, its rounded
  // share of the candle's volume in percent, and the side that dominates it.
  std::optional<WickAbsorption> Expected;
};

// The candle's direction picks the wick: rising looks above the close, falling looks below it. The
// close's own price is not part of the wick. In the falling case the lower wick holds 48 of 53
// contracts, 90.6 %, so 91; in the balanced case it holds 30 of 35, so 86.
TEST(AbsorptionIndicatorTest, WickAbsorptionTakesTheWickBeyondTheClose) {
  // Lowers both limits so far that a case using it can fail only for want of a wick or of volume,
  // not because a threshold was missed.
  const AbsorptionSettings permissive{.WickPercent = 1, .MinWickSizePercent = 0};
  const WickCase cases[] = {
      // A doji counts as rising: 40 of 52 contracts above the close; the lower wick holds 10.
      {"doji",
       {0, 10, 14, 6, 10},
       {{6, 5, 5}, {10, 1, 1}, {11, 10, 0}, {12, 10, 0}, {13, 10, 0}, {14, 10, 0}},
       {},
       WickAbsorption{true, 77, WickDominance::Ask}},
      {"falling candle, sellers in the lower wick",
       {0, 14, 14, 6, 10},
       {{6, 2, 10}, {7, 2, 10}, {8, 2, 10}, {9, 2, 10}, {10, 5, 0}},
       {},
       WickAbsorption{false, 91, WickDominance::Bid}},
      {"balanced wick",
       {0, 14, 14, 6, 10},
       {{6, 5, 5}, {9, 10, 10}, {12, 5, 0}},
       {},
       WickAbsorption{false, 86, WickDominance::Balanced}},
      // The untraded tick 15 between the close and the high adds nothing.
      {"59.5 % rounds up to the threshold",
       {0, 10, 20, 10, 10},
       {{10, 0, 40.5}, {20, 59.5, 0}},
       {},
       WickAbsorption{true, 60, WickDominance::Ask}},
      {"59.4 % rounds down below it", {0, 10, 20, 10, 10}, {{10, 0, 40.6}, {20, 59.4, 0}}, {}, {}},
      {"close at the high: no upper wick",
       {0, 8, 14, 8, 14},
       {{8, 50, 50}, {14, 50, 0}},
       permissive,
       {}},
      {"wick shorter than MinWickSizePercent",
       {0, 10, 20, 10, 19},
       {{10, 1, 0}, {20, 99, 0}},
       {},
       {}},
      {"no volume", {0, 10, 20, 10, 10}, {}, permissive, {}},
  };
  for (const WickCase& c : cases) {
    // Names the case in a failure message, since the cases share one expectation.
    SCOPED_TRACE(c.Name);
    const FootprintCandle candle = MakeFootprint(c.Bar, c.Cells);
    EXPECT_EQ(AbsorptionIndicator::DetectWickAbsorption(candle, c.Settings), c.Expected);
  }
}

TEST(AbsorptionIndicatorTest, AZeroRangeCandleHasNoWickSizeAndNoEffortSignal) {
  const FootprintCandle flat = MakeFootprint({0, 10, 10, 10, 10}, {{10, 0, 50}});
  // With every threshold at 0 nothing filters the candle out, so the missing signal can come only
  // from its zero range. Both wick size and close position are fractions of that range and would
  // divide by zero.
  const AbsorptionSettings anything{
      .EffortThresholdPercent = 0, .ResultThresholdPercent = 0, .MinEffortVsAveragePercent = 0};
  EXPECT_EQ(AbsorptionIndicator::WickSizePercent(flat), 0);
  EXPECT_EQ(AbsorptionIndicator::EvaluateEffortResult(1, flat, kNoWindow, anything),
            AbsorptionIndicator::NoEffortSignal);
  EXPECT_EQ(
      AbsorptionIndicator::DetectWickAbsorption(flat, {.WickPercent = 1, .MinWickSizePercent = 0}),
      std::nullopt);
}

TEST(AbsorptionIndicatorTest, AZeroDeltaAgainstAHighCloseIsBuyAbsorbedWithZeroThresholds) {
  const FootprintCandle candle = MakeFootprint({0, 10, 20, 10, 19}, {{15, 50, 50}});
  // 50 bought against 50 sold gives a delta of 0, which still meets a threshold of 0. The tie
  // takes the buying side, whereas the same bar with a delta of -80 gives SellAbsorbed.
  const AbsorptionSettings zero{.EffortThresholdPercent = 0, .MinEffortVsAveragePercent = 0};
  EXPECT_EQ(AbsorptionIndicator::EvaluateEffortResult(1, candle, kNoWindow, zero),
            AbsorptionIndicator::BuyAbsorbed);
}

// Identical candles that sell hard (delta -80 of 100) but close near the high.
std::vector<FootprintCandle> SellingIntoHighCloses(int count) {
  std::vector<FootprintCandle> candles;
  for (int i = 0; i < count; ++i) {
    // Candles open 300 seconds apart from 0, so index i has time 300 * i; SignalledIndices relies
    // on this to turn times back into indices.
    candles.push_back(MakeFootprint({300.0 * i, 10, 20, 10, 19}, {{10, 10, 90}}));
  }
  return candles;
}

// Also fails on a finding without a SellAbsorbed signal, so a candle reported for its wick alone
// would not slip through as a signalled index.
std::vector<int> SignalledIndices(const AbsorptionIndicator::Analysis& analysis) {
  std::vector<int> indices;
  for (const auto& [time, found] : analysis) {
    EXPECT_EQ(found.EffortSignal, AbsorptionIndicator::SellAbsorbed);
    indices.push_back(static_cast<int>(time / 300));
  }
  return indices;
}

// Half open: from is included and to is not, so Range(50, 60) is 50 .. 59.
std::vector<int> Range(int from, int to) {
  std::vector<int> out;
  for (int i = from; i < to; ++i) out.push_back(i);
  return out;
}

TEST(AbsorptionIndicatorTest, EffortNeedsAFullAverageWindowAndTheFirstCandleIsNeverEvaluated) {
  const std::vector<FootprintCandle> candles = SellingIntoHighCloses(60);
  // Defaults: the 50-candle average first exists at index 50.
  const AbsorptionIndicator::Analysis closed = AbsorptionIndicator::Analyze(candles, {}, 0, false);
  // The average covers the candles before the one tested and not that candle itself. Index 50 is
  // the first with 50 of them, 0 .. 49.
  EXPECT_EQ(SignalledIndices(closed), Range(50, 60));
  // Without the average test every candle but the first signals.
  EXPECT_EQ(SignalledIndices(
                AbsorptionIndicator::Analyze(candles, {.MinEffortVsAveragePercent = 0}, 0, false)),
            Range(1, 60));
  // The live pass sums its window directly and finds the same.
  const AbsorptionIndicator::Analysis live = AbsorptionIndicator::Analyze(candles, {}, 59, true);
  // The third argument is the first index to evaluate, so starting at 59 of 60 candles leaves one
  // result.
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live.begin()->second, closed.at(59 * 300));
  // Starting at 49 shows the boundary in the live pass too: index 49 has only 49 candles behind it
  // and gives nothing, while index 50 signals.
  EXPECT_TRUE(AbsorptionIndicator::Analyze(candles, {}, 49, true).count(50 * 300));
  EXPECT_FALSE(AbsorptionIndicator::Analyze(candles, {}, 49, true).count(49 * 300));
}

TEST(AbsorptionIndicatorTest, AverageWindowsOfAnyLengthReadInsideTheList) {
  const std::vector<FootprintCandle> candles = SellingIntoHighCloses(5);
  // Zero and negative lengths leave no window, and 5 or more reach back before the first candle.
  // The two 32-bit limits are there because index arithmetic in 32 bits could overflow on them and
  // read outside the list.
  for (const int32_t bars : {INT32_MIN, -3, 0, 4, 5, INT32_MAX}) {
    SCOPED_TRACE(bars);
    const AbsorptionSettings settings{.EffortAverageBars = bars};
    const size_t expected = bars == 4 ? 1 : 0;  // only a window of 4 fits behind index 4
    EXPECT_EQ(AbsorptionIndicator::Analyze(candles, settings, 0, false).size(), expected);
    // Index 4 is the one candle that can signal here, so a pass over the whole list and a pass
    // from index 4 must agree.
    EXPECT_EQ(AbsorptionIndicator::Analyze(candles, settings, 4, true).size(), expected);
  }
}

TEST(AbsorptionIndicatorTest, ACandleWithBothFindingsGetsWickMarkersThenEffortMarkers) {
  // No average window fits in three candles, so that test is switched off. The label offset of 3
  // is small enough to tell apart from the fixed distance added to it in the tags.
  const AbsorptionSettings settings{
      .ResultThresholdPercent = 10, .MinEffortVsAveragePercent = 0, .LabelOffsetPx = 3};
  const std::vector<FootprintCandle> candles = {
      MakeFootprint({0, 10, 20, 10, 10}, {{10, 1, 1}}),  // never evaluated
      // Falling, closing above the middle: sellers filled the lower wick, delta -50.
      MakeFootprint({300, 20, 20, 10, 16}, {{10, 0, 10},
                                            {11, 0, 10},
                                            {12, 0, 10},
                                            {13, 0, 10},
                                            {14, 0, 10},
                                            {15, 0, 10},
                                            {16, 2, 0},
                                            {17, 2, 0},
                                            {18, 2, 0},
                                            {19, 2, 0},
                                            {20, 2, 0}}),
      // Its mirror: rising, closing below the middle, buyers filled the upper wick.
      MakeFootprint({600, 10, 20, 10, 14}, {{10, 0, 2},
                                            {11, 0, 2},
                                            {12, 0, 2},
                                            {13, 0, 2},
                                            {14, 0, 2},
                                            {15, 10, 0},
                                            {16, 10, 0},
                                            {17, 10, 0},
                                            {18, 10, 0},
                                            {19, 10, 0},
                                            {20, 10, 0}}),
  };
  // Both evaluated candles hold 60 of 70 contracts in the wick, which gives the 86% in the tags.
  // Their deltas are -50 and +50.
  const AbsorptionIndicator::Analysis analysis =
      AbsorptionIndicator::Analyze(candles, settings, 0, false);
  // k = 0.25: the instrument's tick, not the candle's grid.
  const OverlayPtr overlay = AbsorptionIndicator::BuildOverlay(analysis, 0.25, settings);
  // Prices step away from the candle by 2k, 4k and 6k so the markers do not overlap: from the low
  // of 10 that is 9.5, 9 and 8.5, and from the high of 20 it is 20.5, 21 and 21.5. A tag's offset
  // is 3 + 15 = 18, negative below the candle; a badge carries the plain 3.
  const std::vector<Marker> expected = {
      {300, 9.5, "arrow", "#ff0000", "", 1, 4, 0, 0},
      {300, 9.5, "tag", "#ff0000", "86%", 1, 5, -18, 12},
      {300, 9, "arrow", "#00ffff", "", 1, 6, 0, 0},
      {300, 8.5, "badge", "#00ffff", "ABS ▲", -1, 5, 3, 12},
      {600, 20.5, "arrow", "#32cd32", "", -1, 4, 0, 0},
      {600, 20.5, "tag", "#32cd32", "86%", 1, 5, 18, 12},
      {600, 21, "arrow", "#ff00ff", "", -1, 6, 0, 0},
      {600, 21.5, "badge", "#ff00ff", "ABS ▼", 1, 5, 3, 12},
  };
  EXPECT_EQ(overlay->Markers, expected);

  // Labels off leave the arrows; an offset at the 32-bit limit does not wrap.
  AbsorptionSettings bare = settings;
  bare.ShowWickLabels = false;
  bare.ShowEffortLabels = false;
  // Wick tags and effort badges have separate switches. With both off, the entries at even
  // positions remain, in the same order.
  EXPECT_EQ(AbsorptionIndicator::BuildOverlay(analysis, 0.25, bare)->Markers,
            (std::vector<Marker>{expected[0], expected[2], expected[4], expected[6]}));
  AbsorptionSettings far = settings;
  far.LabelOffsetPx = INT32_MAX;
  // The sum is made in floating point: 2147483647 + 15 does not fit in 32 bits. Marker 1 is the
  // tag below the first candle, hence the minus sign.
  EXPECT_EQ(AbsorptionIndicator::BuildOverlay(analysis, 0.25, far)->Markers.at(1).OffsetY,
            -(2147483647.0 + 15));
}

TEST(AbsorptionIndicatorTest, TheLivePartMarksOnlyTheFormingCandleAndNeedsTwoCandles) {
  const AbsorptionIndicator indicator;
  // Three candles cannot fill the default average of 50, so without this 0 neither part would have
  // an effort signal to draw.
  const AbsorptionSettings settings{.MinEffortVsAveragePercent = 0};
  const std::vector<FootprintCandle> one = SellingIntoHighCloses(1);
  const std::vector<FootprintCandle> three = SellingIntoHighCloses(3);
  const Instrument& es = *Instruments::Get("ES");
  // A lone candle is also the first one, which is never evaluated, so the live part has nothing to
  // show.
  EXPECT_EQ(indicator.ComputeLive(IndicatorInput(one, es, Timeframes::M5), settings),
            Overlay::Empty());
  const OverlayPtr live =
      indicator.ComputeLive(IndicatorInput(three, es, Timeframes::M5), settings);
  // Without this check the loop below would pass on an empty list. The candles open at 0, 300 and
  // 600, and the last is the forming one.
  ASSERT_FALSE(live->Markers.empty());
  for (const Marker& marker : live->Markers) EXPECT_EQ(marker.Time, 600);
  // The closed part never draws the forming candle.
  const OverlayPtr closed =
      indicator.ComputeClosed(IndicatorInput(three, es, Timeframes::M5), settings);
  ASSERT_FALSE(closed->Markers.empty());
  for (const Marker& marker : closed->Markers) EXPECT_EQ(marker.Time, 300);
}

}  // namespace
}  // namespace vc::core
