#include <gtest/gtest.h>

#include "core/chart/OverlayProjection.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

// Candles of 60 s opening at 0, 60, 360 (a gap of four bars after the second) and 420.
CandleList GappedCandles() {
  return test::MakeCandles({{0, 100, 100, 100, 100},
                            {60, 100, 100, 100, 100},
                            {360, 100, 100, 100, 100},
                            {420, 100, 100, 100, 100}});
}

FootprintLayout LayoutOf(int32_t start, int32_t end) {
  FootprintLayout layout;
  layout.StartIndex = start;
  layout.EndIndex = end;
  layout.ColumnPitch = 114;
  layout.ColumnWidth = 112;
  layout.BodyWidth = 10;
  layout.LeftInset = 96;
  layout.Width = 1200;
  layout.AxisLeft = 1122;
  layout.RowHeight = 10;
  layout.PlotHeight = 500;
  layout.HighestTicks = 400;
  layout.TickSize = 0.25;
  return layout;
}

TEST(OverlayProjectionTest, LastIndexAtOrBeforeBisectsTheOpenTimes) {
  const OverlayProjection projection(GappedCandles(), LayoutOf(0, 4), 60);
  const std::pair<double, int32_t> cases[] = {{-1, -1}, {0, 0},   {59, 0},  {60, 1},
                                              {359, 1}, {360, 2}, {419, 2}, {1e9, 3}};
  for (const auto& [time, index] : cases) {
    EXPECT_EQ(projection.LastIndexAtOrBefore(time), index) << time;
  }
  const OverlayProjection empty(CandleList::Empty(), LayoutOf(0, 0), 60);
  EXPECT_EQ(empty.LastIndexAtOrBefore(5), -1);
}

TEST(OverlayProjectionTest, IndexOfTimeStaysInTheColumnAcrossGapsAndExtrapolatesAtTheEnds) {
  const OverlayProjection projection(GappedCandles(), LayoutOf(0, 4), 60);
  // 90 s after the open of a 60 s candle whose successor opens 300 s after it.
  EXPECT_DOUBLE_EQ(projection.IndexOfTime(60 + 90), 1.999);
  // The same time after the last candle.
  EXPECT_DOUBLE_EQ(projection.IndexOfTime(420 + 90), 4.5);
  EXPECT_DOUBLE_EQ(projection.IndexOfTime(30), 0.5);
  EXPECT_DOUBLE_EQ(projection.IndexOfTime(-120), -2);  // whole bars before the first candle
  EXPECT_DOUBLE_EQ(projection.IndexOfTime(420 + 6000), 103);
  const OverlayProjection empty(CandleList::Empty(), LayoutOf(0, 0), 60);
  EXPECT_EQ(empty.IndexOfTime(500), 0);
}

TEST(OverlayProjectionTest, TimesAndPricesToPixels) {
  FootprintLayout layout = LayoutOf(1, 4);
  const OverlayProjection projection(GappedCandles(), layout, 60);
  // Candle 2 stands in the second visible column; x is the centre of its body.
  EXPECT_DOUBLE_EQ(projection.XOfTime(360), 114 + 96 + 5);
  EXPECT_DOUBLE_EQ(projection.XOfTime(360 + 30), 114 * 1.5 + 96 + 5);
  // 99.75 is 399 ticks: the second row, centre at 15.
  EXPECT_DOUBLE_EQ(projection.YOfPrice(99.75), 15);
  EXPECT_DOUBLE_EQ(projection.YOfPrice(99.8), 15);  // snapped to the tick first

  layout.LeftPadColumns = 2;
  const OverlayProjection padded(GappedCandles(), layout, 60);
  EXPECT_DOUBLE_EQ(padded.XOfTime(60), 2 * 114 + 96 + 5);
}

TEST(OverlayProjectionTest, VisibleTimeSpansTheColumnsWithMargins) {
  const OverlayProjection projection(GappedCandles(), LayoutOf(1, 3), 60);
  // From two bars before candle 1 to the later of 20 bars after candle 2 and the control's
  // width in bars after candle 1.
  const TimeRange visible = projection.VisibleTime();
  EXPECT_EQ(visible.Start, 60 - 120);
  EXPECT_EQ(visible.End, 360 + 1200);
  EXPECT_TRUE(projection.IsOutsideVisibleTime(-200, -100));
  EXPECT_FALSE(projection.IsOutsideVisibleTime(-100, -60));
  EXPECT_FALSE(projection.IsOutsideVisibleTime(1700, 1500));  // order does not matter
  EXPECT_TRUE(projection.IsOutsideVisibleTime(1600, 1700));

  // A wide control with few candles: the width decides the end.
  FootprintLayout wide = LayoutOf(1, 3);
  wide.ColumnPitch = 10;
  const OverlayProjection narrow_columns(GappedCandles(), wide, 60);
  EXPECT_EQ(narrow_columns.VisibleTime().End, 60 + 60 * 120);
}

}  // namespace
}  // namespace vc::core
