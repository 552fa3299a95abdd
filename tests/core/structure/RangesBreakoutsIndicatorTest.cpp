/*
 * Checks what RangesBreakoutsIndicator draws: zones for ranges, segments and markers for trade
 * plans, and lines for patterns. The fixture's Compute turns bodies into candles, adds one forming
 * candle and runs ComputeClosed, so the last body a case passes is the newest closed candle. The
 * candles stay in the fixture, where OpenOf converts a candle index into the time expected on the
 * overlay. The pattern case instead calls AddPattern directly with a hand-made pattern.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "RangeCandles.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/RangeScanner.h"
#include "core/structure/RangesBreakoutsIndicator.h"

namespace vc::core {
namespace {

using test::BaseRange;
using test::Body;
using test::Then;

// With patterns off, the zones and segments on an overlay come from ranges and their plans alone.
RangeStrategySettings RangesOnly() {
  RangeStrategySettings settings = test::BaseRangeSettings();
  settings.TradePatterns = false;
  return settings;
}

// The closed candles with these bodies and a forming candle after them, on an ES M15 chart.
class RangesBreakoutsIndicatorTest : public testing::Test {
 protected:
  // A copy, so that it outlives the computation's shared overlay.
  Overlay Compute(const std::vector<Body>& closed, const RangeStrategySettings& settings) {
    // The extra candle is flat at the last close and plays the forming one, which ComputeClosed
    // leaves out. Reading closed.back() needs at least one body, so the case without closed
    // candles builds its own input.
    candles_ = test::RangeCandles(Then(closed, {{closed.back().Close, closed.back().Close}}));
    const IndicatorInput input(candles_, *Instruments::Get("ES"), Timeframes::M15);
    return *RangesBreakoutsIndicator().ComputeClosed(input, IndicatorSettings::Of(settings));
  }

  // Valid only after candles_ has been filled, because the index is not checked. Indices of closed
  // candles match those of a scan over the same bodies, as the forming candle comes last.
  double OpenOf(int index) const { return candles_[static_cast<size_t>(index)].OpenTime; }

  std::vector<FootprintCandle> candles_;
};

// One range per block: flat candles, an impulse of four candles up 2 each, the base range's
// bodies below the impulse's top, and two closes above it.
std::vector<Body> Blocks(int count) {
  // Each block is 21 candles. With base 100 the impulse runs to t = 108, the bodies then swing
  // between 108 and 105, and the last two close at 109 and 110. The next block starts flat at 110,
  // so there is no price jump between blocks.
  std::vector<Body> bodies;
  double base = 100;
  for (int b = 0; b < count; ++b) {
    for (int i = 0; i < 6; ++i) bodies.push_back({base, base});
    for (int i = 0; i < 4; ++i) bodies.push_back({base + 2 * i, base + 2 * i + 2});
    const double t = base + 8;
    const std::vector<Body> range = {{t, t - 3},        {t - 3, t - 2}, {t - 2, t - 0.25},
                                     {t - 0.25, t - 2}, {t - 2, t - 3}, {t - 3, t - 0.5},
                                     {t - 0.5, t},      {t, t - 2},     {t - 2, t - 3},
                                     {t - 1, t + 1},    {t + 1, t + 2}};
    bodies.insert(bodies.end(), range.begin(), range.end());
    base = t + 2;
  }
  return bodies;
}

TEST_F(RangesBreakoutsIndicatorTest, OnlyTheLatestValidatedRangesAndTheirPlansAreDrawn) {
  RangeStrategySettings settings = RangesOnly();
  // Six ranges validate and four may be drawn, so zone i belongs to validated range i + 2 and the
  // two oldest are left out.
  settings.ShowLastRanges = 4;
  const std::vector<Body> bodies = Blocks(6);
  const Overlay overlay = Compute(bodies, settings);

  const std::vector<FootprintCandle> closed = test::RangeCandles(bodies);
  const RangeScan scan = RangeScanner::Scan(closed, settings, test::kRangeTick);
  std::vector<const TrackedRange*> validated;
  for (const auto& range : scan.Ranges) {
    if (range->IsConfirmed()) validated.push_back(range.get());
  }
  ASSERT_EQ(validated.size(), 6u);
  ASSERT_EQ(overlay.Zones.size(), 4u);
  size_t drawn_plans = 0;
  for (size_t i = 0; i < 4; ++i) {
    const TrackedRange& range = *validated[i + 2];
    const Zone& zone = overlay.Zones[i];
    EXPECT_EQ(zone.StartTime, OpenOf(range.ImpulseEndIndex));
    EXPECT_EQ(zone.EndTime, OpenOf(range.EndIndex));
    EXPECT_EQ(zone.FillColor, RangesBreakoutsIndicator::UpFill);
    EXPECT_EQ(zone.BorderColor, "#6626a69a");
    EXPECT_EQ(zone.Label, "P · " + range.TouchesText());
    drawn_plans += static_cast<size_t>(
        std::count_if(scan.Plans.begin(), scan.Plans.end(),
                      [&range](const RangePlan& plan) { return plan.Range.get() == &range; }));
  }
  // Some plans must be drawn and some dropped; otherwise the segment count could match without
  // showing that plans of hidden ranges are skipped.
  ASSERT_GT(drawn_plans, 0u);
  ASSERT_LT(drawn_plans, scan.Plans.size());
  EXPECT_EQ(overlay.Segments.size(), 3 * drawn_plans);  // entry, stop and target of each
}

TEST_F(RangesBreakoutsIndicatorTest, ABuildingRangeIsDrawnOnceBothEdgesAreKnown) {
  // Up to the impulse's end the bottom is not set yet.
  EXPECT_TRUE(Compute(test::Prefix(BaseRange(), 9), RangesOnly()).Zones.empty());
  // Candle 9 has set the bottom and the top has been touched once by candle 11, which gives the
  // counts in the label. A range that has not ended has no end time.
  const Overlay overlay = Compute(test::Prefix(BaseRange(), 12), RangesOnly());
  ASSERT_EQ(overlay.Zones.size(), 1u);
  EXPECT_EQ(overlay.Zones[0], (Zone{.StartTime = OpenOf(8),
                                    .EndTime = std::nullopt,
                                    .Bottom = 101,
                                    .Top = 104,
                                    .FillColor = "#18aaaaaa",
                                    .BorderColor = "#66aaaaaa",
                                    .Label = "P en formación · 1 arriba, 0 abajo"}));
}

TEST_F(RangesBreakoutsIndicatorTest, AnUnfilledPlanExpiresAtTheTwentyFirstCandle) {
  // A buy at 101 issued on candle 19, then candles that never come down to it.
  std::vector<Body> bodies = Then(BaseRange(), {{101.5, 100.5}, {100.5, 102}});
  // These are candles 20 to 41. The plan expires at 19 + 21 = 40, so one more closed candle
  // follows, which shows that the lines stop at the expiry and not at the newest candle.
  for (int i = 0; i < 22; ++i) bodies.push_back({102.5, 102.5});
  const Overlay overlay = Compute(bodies, RangesOnly());
  ASSERT_EQ(overlay.Segments.size(), 3u);
  // A plan is known only when candle 19 closes, so its lines start one bar after that candle's
  // open.
  const double start = OpenOf(19) + test::kRangeBar;
  EXPECT_EQ(overlay.Segments[0], (Segment{start, 101, OpenOf(40), 101, "#ff4da3ff", 1.5, false,
                                          "Falsa ruptura · compra"}));
  EXPECT_EQ(overlay.Segments[1],
            (Segment{start, 100, OpenOf(40), 100, "#ffef5350", 1, true, "Stop"}));
  EXPECT_EQ(overlay.Segments[2],
            (Segment{start, 104, OpenOf(40), 104, "#ff26a69a", 1, true, "Objetivo"}));
  ASSERT_EQ(overlay.Markers.size(), 1u);
  EXPECT_EQ(overlay.Markers[0], (Marker{.Time = OpenOf(40),
                                        .Price = 101,
                                        .Kind = "tag",
                                        .Color = "#ff9aa4b2",
                                        .Text = "Caducada",
                                        .Direction = 1,
                                        .Size = 5}));
}

TEST_F(RangesBreakoutsIndicatorTest, AnOpenPlanRunsToTheEndOfTheNewestClosedCandle) {
  // Candle 20 trades one tick through the entry and closes back inside.
  const std::vector<Body> bodies =
      Then(BaseRange(), {{101.5, 100.5}, {100.5, 102}, {102, 102, 102.25, 100.5}});
  // The low of 100.5 fills the buy at 101 but stays above the stop at 100, and the high of 102.25
  // is short of the target at 104. The plan is therefore still open, with an arrow at its fill.
  const Overlay overlay = Compute(bodies, RangesOnly());
  ASSERT_EQ(overlay.Segments.size(), 3u);
  for (const Segment& segment : overlay.Segments) {
    EXPECT_EQ(segment.EndTime, OpenOf(20) + test::kRangeBar);
  }
  ASSERT_EQ(overlay.Markers.size(), 1u);
  EXPECT_EQ(overlay.Markers[0], (Marker{.Time = OpenOf(20),
                                        .Price = 101,
                                        .Kind = "arrow",
                                        .Color = "#ff4da3ff",
                                        .Text = "",
                                        .Direction = 1,
                                        .Size = 5}));
}

TEST_F(RangesBreakoutsIndicatorTest, PatternLinesRunToTheirEndOrTheNewestCandle) {
  const std::vector<FootprintCandle> candles =
      test::RangeCandles(std::vector<Body>(30, {100, 100}));
  // EndIndex is left at its default, so the lines run to candle 29, 24 steps from the start: 110 +
  // 24 * 0.5 = 122 above and 100 + 24 * 0.75 = 118 below. Only the upper line carries the label.
  TrendPattern pattern;
  pattern.Shape = PatternShape::RisingWedge;
  pattern.StartIndex = 5;
  pattern.UpperAtStart = 110;
  pattern.UpperSlope = 0.5;
  pattern.LowerAtStart = 100;
  pattern.LowerSlope = 0.75;
  pattern.UpperTouches = 3;
  pattern.LowerTouches = 4;
  OverlayBuilder alive;
  RangesBreakoutsIndicator::AddPattern(alive, pattern, candles, test::kRangeBar);
  const OverlayPtr drawn = alive.Build();
  ASSERT_EQ(drawn->Segments.size(), 2u);
  EXPECT_EQ(drawn->Segments[0],
            (Segment{candles[5].OpenTime, 110, candles[29].OpenTime, 122, "#ffd29922", 1.5, false,
                     "Cuña ascendente · 3 toques arriba y 4 abajo"}));
  EXPECT_EQ(drawn->Segments[1], (Segment{candles[5].OpenTime, 100, candles[29].OpenTime, 118,
                                         "#ffd29922", 1.5, false, ""}));

  pattern.Shape = PatternShape::Pennant;
  // Eight steps from candle 5, so the lines end at 110 + 8 * 0.5 = 114 and 100 + 8 * 0.75 = 106.
  pattern.EndIndex = 13;
  OverlayBuilder ended;
  RangesBreakoutsIndicator::AddPattern(ended, pattern, candles, test::kRangeBar);
  const OverlayPtr stopped = ended.Build();
  EXPECT_EQ(stopped->Segments[0].EndTime, candles[13].OpenTime);
  EXPECT_EQ(stopped->Segments[0].EndPrice, 114);
  EXPECT_EQ(stopped->Segments[1].EndPrice, 106);
  EXPECT_EQ(stopped->Segments[0].Color, "#ff4da3ff");
}

TEST_F(RangesBreakoutsIndicatorTest, NoClosedCandlesDrawNothing) {
  // A single candle is the forming one, which leaves no closed candle to scan.
  candles_ = test::RangeCandles({{100, 100}});
  const IndicatorInput input(candles_, *Instruments::Get("ES"), Timeframes::M15);
  EXPECT_EQ(RangesBreakoutsIndicator().ComputeClosed(input, IndicatorSettings::Of(RangesOnly())),
            Overlay::Empty());
}

}  // namespace
}  // namespace vc::core
