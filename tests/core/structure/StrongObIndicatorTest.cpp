/*
 * Checks the strong order block rules from the smallest part up: a single clean candle, the
 * displacement of two such candles, the average true range that sets their minimum body, then
 * StrongBlocks, which applies these to swing blocks, and last the overlay of ComputeLive. Most
 * prices sit exactly on a limit or one small step past it, so changing a number usually decides
 * which rule a case tests. AtrFixture provides one candle series for both the body limit and the
 * drawing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TickCandles.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/StrongObIndicator.h"

namespace vc::core {
namespace {

using test::kTickStart;
using test::TickCandles;

// All these candles share one open time, so they suit checks in which time plays no part.
FootprintCandle Priced(double open, double high, double low, double close) {
  return FootprintCandle(kTickStart, open, high, low, close, 0.01);
}

TEST(StrongObIndicatorTest, ACleanCandleHasSmallWicksAndABodyOfTheMinimum) {
  struct Case {
    const char* name;
    FootprintCandle candle;
    double minimum_body;
    bool clean;
  };
  // Both wicks count together: in the first case 1 above and 1.5 below make 2.5 of a range of 10,
  // exactly 25 %. Closing at 107.49 lengthens the upper wick to 1.01 and tips the sum over. A body
  // equal to the minimum still passes.
  const Case cases[] = {
      {"wicks of 25 %", Priced(100, 108.5, 98.5, 107.5), 0, true},
      {"wicks of 25.1 %", Priced(100, 108.5, 98.5, 107.49), 0, false},
      {"no wicks", Priced(100, 110, 100, 110), 0, true},
      {"bearish candle", Priced(110, 110, 100, 100), 0, false},
      {"open equals close", Priced(105, 110, 100, 105), 0, false},
      {"no range", Priced(100, 100, 100, 100), 0, false},
      {"body of the minimum", Priced(100, 104, 100, 104), 4, true},
      {"body under the minimum", Priced(100, 103.9, 100, 103.9), 4, false},
  };
  StrongObSettings settings;
  for (const Case& c : cases) {
    EXPECT_EQ(StrongObIndicator::IsCleanCandle(c.candle, 1, settings, c.minimum_body), c.clean)
        << c.name;
  }
  settings.MaxWickPercent = 100;  // a doji is never clean, whatever the limits
  EXPECT_FALSE(StrongObIndicator::IsCleanCandle(Priced(105, 110, 100, 105), 1, settings, 0));
  EXPECT_FALSE(StrongObIndicator::IsCleanCandle(Priced(105, 110, 100, 105), -1, settings, 0));
  // The candle refused above for the bullish direction is clean for the bearish one, so the
  // direction decides and not the shape.
  EXPECT_TRUE(StrongObIndicator::IsCleanCandle(Priced(110, 110, 100, 100), -1, settings, 0));
}

TEST(StrongObIndicatorTest, TheSecondCandleMayPullBackAThirdOfTheFirstBodyAndMustCloseBeyond) {
  const FootprintCandle first = Priced(100, 110, 100, 110);
  struct Case {
    const char* name;
    FootprintCandle second;
    bool clean;
  };
  // The pullback is measured from the first close against the first body: (110 - 107) / 10 is 30 %
  // and passes, 106.9 gives 31 % and fails. In the last case the pullback is fine, but a close of
  // 110 only equals the first one.
  const Case cases[] = {
      {"pullback of 30 %", Priced(107, 115, 107, 115), true},
      {"pullback of 31 %", Priced(106.9, 115, 106.9, 115), false},
      {"close at the first close", Priced(107, 110, 107, 110), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrongObIndicator::IsCleanDisplacement(first, c.second, true, {}, 0), c.clean)
        << c.name;
  }
  // The bearish mirror: a pullback above the first close.
  EXPECT_TRUE(StrongObIndicator::IsCleanDisplacement(Priced(110, 110, 100, 100),
                                                     Priced(103, 103, 95, 95), false, {}, 0));
  // Here the high counts: 103.1 is 3.1 above the first close of 100, which is 31 % of the body of
  // 10.
  EXPECT_FALSE(StrongObIndicator::IsCleanDisplacement(Priced(110, 110, 100, 100),
                                                      Priced(103.1, 103.1, 95, 95), false, {}, 0));
}

TEST(StrongObIndicatorTest, TheAverageTrueRangeIsSeededByTheFirstRange) {
  EXPECT_TRUE(StrongObIndicator::AverageTrueRanges({}).empty());
  // The second candle spans just 2, but its low is 8 below the previous close of 108, so its true
  // range is 8. The third spans 16, more than its distances to the close of 100.5.
  const std::vector<FootprintCandle> candles = {
      Priced(100, 108, 100, 108), Priced(101.5, 102, 100, 100.5), Priced(100, 115, 99, 114)};
  const std::vector<double> atr = StrongObIndicator::AverageTrueRanges(candles);
  ASSERT_EQ(atr.size(), 3u);
  EXPECT_DOUBLE_EQ(atr[0], 8);
  EXPECT_DOUBLE_EQ(atr[1], 8);  // the true range reaches back to the previous close
  // Each later value keeps 13 parts of the previous average and adds one part of the new true
  // range: 120 / 14, about 8.57.
  EXPECT_DOUBLE_EQ(atr[2], (13 * 8 + 16) / 14.0);
}

// With an average true range of 8 at the order-block candle (candle 1: its low is 8 below the
// previous close), both displacement candles need a body of 4. The first displacement candle
// has a range of 4.5, so the average at its own index drops to 7.75, which would let 3.9 pass.
std::vector<FootprintCandle> AtrFixture(double first_body) {
  // The first displacement candle opens at 100.5, so the argument is exactly its body and the one
  // thing that varies between the cases.
  const double close = 100.5 + first_body;
  std::vector<FootprintCandle> candles;
  // The number of candles so far sets the open time, so each call lands one minute after the last.
  const auto add = [&candles](double open, double high, double low, double last) {
    candles.emplace_back(kTickStart + 60.0 * static_cast<double>(candles.size()), open, high, low,
                         last, 0.1);
  };
  // Seeds the average with a range of 8, and its close of 108 gives the next candle a true range
  // of 8 too.
  add(100, 108, 100, 108);
  add(101.5, 102, 100, 100.5);  // order-block candle, block 100-102
  add(100.5, close + 0.5, 100.4, close);
  // No wicks, no pullback and a body of 4.2, so this candle passes in both cases and the first one
  // alone decides.
  add(close, close + 4.2, close, close + 4.2);
  add(close + 4.2, close + 5, close + 4, close + 4.5);  // forming
  return candles;
}

TEST(StrongObIndicatorTest, TheBodyLimitUsesTheAverageAtTheOrderBlockCandle) {
  for (const auto& [body, blocks] : {std::pair{4.0, 1u}, std::pair{3.9, 0u}}) {
    const std::vector<FootprintCandle> candles = AtrFixture(body);
    // Half the average at candle 2 must lie below 3.9, or the second case would fail under either
    // average and could not tell them apart.
    EXPECT_LT(0.5 * StrongObIndicator::AverageTrueRanges(candles)[2], 3.9);
    const std::vector<SwingOrderBlock> strong =
        StrongObIndicator::StrongBlocks(candles, StrongObSettings{});
    ASSERT_EQ(strong.size(), blocks) << body;
    if (blocks == 0) continue;
    // The block is dated by the order-block candle, not by the displacement that confirms it.
    EXPECT_EQ(strong[0].StartTime, kTickStart + 60);
    EXPECT_EQ(strong[0].High, 102);
    EXPECT_EQ(strong[0].Low, 100);
  }
}

TEST(StrongObIndicatorTest, WeakAndHiddenSwingBlocksQualifyWithoutAPowerFilter) {
  // A regular bullish block 100-104 ticks whose clean displacement closes at 111: power 1.75.
  const std::vector<SwingOrderBlock> weak = StrongObIndicator::StrongBlocks(
      TickCandles(
          {{103, 104, 100, 101}, {101, 106, 101, 106}, {107, 111, 107, 111}, {111, 112, 110, 111}}),
      StrongObSettings{});
  ASSERT_EQ(weak.size(), 1u);
  // The power is how far the displacement closes beyond the block, in block heights: (111 - 104) /
  // 4.
  EXPECT_DOUBLE_EQ(weak[0].Power, 1.75);
  EXPECT_FALSE(weak[0].IsHidden);

  // A hidden block: the bullish order-block candle's upper wick was bought into, the first
  // candle's lower wick sold into; the first candle's wicks take exactly 25 % of its range.
  std::vector<FootprintCandle> hidden = TickCandles(
      {{400, 406, 399, 404}, {402, 408, 400, 408}, {409, 416, 409, 416}, {416, 418, 415, 417}});
  // The levels 405 and 406 are the upper wick above the close of 404; together they hold 6 against
  // 2.
  hidden[0].AddLevelVolume(405, 3, 2);
  hidden[0].AddLevelVolume(406, 3, 0);
  // The lower wick of this candle runs from 400 to its open of 402. Here the volume leans the
  // other way, 1 against 4.
  hidden[1].AddLevelVolume(400, 1, 4);
  const std::vector<SwingOrderBlock> strong =
      StrongObIndicator::StrongBlocks(hidden, StrongObSettings{});
  ASSERT_EQ(strong.size(), 1u);
  EXPECT_TRUE(strong[0].IsHidden);
  // This is 402 ticks of 0.25, the open of candle 1, and not the low of candle 0 at 399.
  EXPECT_EQ(strong[0].Low, 100.5);

  // Without footprint detail there is no hidden block.
  const std::vector<FootprintCandle> bare = TickCandles(
      {{400, 406, 399, 404}, {402, 408, 400, 408}, {409, 416, 409, 416}, {416, 418, 415, 417}});
  // The prices are the same as before, so the missing level volumes are the only reason for the
  // empty result.
  EXPECT_TRUE(StrongObIndicator::StrongBlocks(bare, StrongObSettings{}).empty());
}

TEST(StrongObIndicatorTest, CandlesSharingAnOpenTimeTakeTheDisplacementAfterTheLaterOne) {
  // The swing block forms on candle 0 with candles 1 and 2; candle 1 (big wicks) is not clean,
  // but when candle 1 opens at the same time as candle 0 the displacement is candles 2 and 3.
  std::vector<FootprintCandle> candles = TickCandles({{103, 104, 100, 101},
                                                      {101, 105, 100, 102},
                                                      {107, 112, 107, 112},
                                                      {112, 116, 112, 116},
                                                      {116, 117, 115, 116}});
  // Candle 1 has a body of 1 in a range of 5, so its wicks take 80 % and the displacement of
  // candles 1 and 2 fails.
  EXPECT_TRUE(StrongObIndicator::StrongBlocks(candles, StrongObSettings{}).empty());

  // The order-block candle is found again by its start time. With two candles at that time the
  // later one is taken, which moves the displacement on to the clean candles 2 and 3.
  candles[1].OpenTime = candles[0].OpenTime;
  const std::vector<SwingOrderBlock> strong =
      StrongObIndicator::StrongBlocks(candles, StrongObSettings{});
  ASSERT_EQ(strong.size(), 1u);
  EXPECT_EQ(strong[0].StartTime, kTickStart);
  // Shows that candle 3 set the power: (116 - 104) / 4 is 3, while the close of candle 2 at 112
  // would give 2.
  EXPECT_DOUBLE_EQ(strong[0].Power, 3.0);
}

TEST(StrongObIndicatorTest, TheLivePartDrawsZonesAndOptionalLabels) {
  const StrongObIndicator indicator;
  const std::vector<FootprintCandle> none;
  EXPECT_EQ(indicator.ComputeLive(IndicatorInput(none, *Instruments::Get("ES"), Timeframes::M1),
                                  StrongObSettings{}),
            Overlay::Empty());
  EXPECT_TRUE(StrongObIndicator::StrongBlocks(none, StrongObSettings{}).empty());

  // A body of 4 just meets the limit, so the fixture yields exactly one block to draw.
  const std::vector<FootprintCandle> candles = AtrFixture(4);
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  const OverlayPtr overlay = indicator.ComputeLive(input, StrongObSettings{});
  ASSERT_EQ(overlay->Zones.size(), 1u);
  EXPECT_EQ(overlay->Zones[0], (Zone{.StartTime = kTickStart + 60,
                                     .EndTime = std::nullopt,
                                     .Bottom = 100,
                                     .Top = 102,
                                     .FillColor = "#5532cd32",
                                     .BorderColor = "#ffffd700",
                                     .Label = ""}));
  ASSERT_EQ(overlay->Markers.size(), 1u);
  // The label stands at the low of the block but at the time of candle 4, the forming one, 240
  // seconds after the start. It takes the opaque form of the green that fills the zone.
  EXPECT_EQ(overlay->Markers[0], (Marker{.Time = kTickStart + 240,
                                         .Price = 100,
                                         .Kind = "label",
                                         .Color = "#ff32cd32",
                                         .Text = "STRONG OB",
                                         .Direction = 1,
                                         .Size = 5,
                                         .OffsetY = 0,
                                         .MinColumnPitch = 0}));

  StrongObSettings zones_only;
  zones_only.ShowLabel = false;
  // A colour that brings its own alpha is used for the fill as it is; the 11 in front must
  // survive.
  zones_only.BullishColor = "#11223344";
  const OverlayPtr plain = indicator.ComputeLive(input, zones_only);
  ASSERT_EQ(plain->Zones.size(), 1u);
  EXPECT_EQ(plain->Zones[0].FillColor, "#11223344");
  EXPECT_TRUE(plain->Markers.empty());
}

}  // namespace
}  // namespace vc::core
