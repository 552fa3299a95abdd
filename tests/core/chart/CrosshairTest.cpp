#include <gtest/gtest.h>

#include <vector>

#include "core/chart/Crosshair.h"
#include "core/chart/OverlayProjection.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

constexpr double kBar = 300;
constexpr double kFirstOpen = 1'700'000'100;

// Twenty 300 s candles.
CandleList TwentyCandles() { return test::MakeFlatCandles(20, kFirstOpen, kBar, 6800); }

// Candles 10 … 14 visible, columns of 112 px every 114 px from x = 96, rows of 15 px from 6805.
FootprintLayout Layout() {
  FootprintLayout layout;
  layout.StartIndex = 10;
  layout.EndIndex = 15;
  layout.ColumnPitch = 114;
  layout.ColumnWidth = 112;
  layout.BodyWidth = 10;
  layout.LeftInset = 96;
  layout.Width = 1200;
  layout.AxisLeft = 1122;
  layout.RowHeight = 15;
  layout.PlotHeight = 500;
  layout.HighestTicks = 27220;
  layout.LowestTicks = 27220 - 33 + 1;
  layout.TickSize = 0.25;
  return layout;
}

TEST(CrosshairTest, AtNamesTheRowAndTheColumnUnderThePointer) {
  const FootprintLayout layout = Layout();
  struct Case {
    double x;
    double y;
    bool present;
    int32_t ticks;
    std::optional<int32_t> candle;
  };
  const Case cases[] = {
      {1122, 100, false, 0, {}},          // on the price axis
      {500, 500, false, 0, {}},           // on the panels below the plot
      {-0.5, 100, false, 0, {}},          // left of the control
      {500, -0.5, false, 0, {}},          // above it
      {96, 0, true, 27220, 10},           // top row, left edge of the first column
      {96 + 112, 14.9, true, 27220, 10},  // right edge of the column still counts
      {96 + 113, 15, true, 27219, {}},    // the gap between two columns
      {96 + 114, 15, true, 27219, 11},
      {50, 30, true, 27218, {}},                   // the inset left of the first column
      {96 + 5 * 114 + 1, 499.9, true, 27187, {}},  // right of the last visible candle
      {1121.9, 100, true, 27214, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const std::optional<CrosshairInfo> info = Crosshair::At(layout, c.x, c.y);
    ASSERT_EQ(info.has_value(), c.present);
    if (!info) continue;
    EXPECT_EQ(info->X, c.x);
    EXPECT_EQ(info->Y, c.y);
    EXPECT_EQ(info->PriceTicks, c.ticks);
    EXPECT_EQ(info->Price, c.ticks * 0.25);
    EXPECT_EQ(info->CandleIndex, c.candle);
    EXPECT_FALSE(info->OrderMode);
  }

  // Over the empty columns in front of the oldest candle there is no candle.
  FootprintLayout padded = Layout();
  padded.StartIndex = 0;
  padded.EndIndex = 5;
  padded.LeftPadColumns = 4;
  EXPECT_EQ(Crosshair::At(padded, 96 + 3 * 114 + 10, 20)->CandleIndex, std::nullopt);
  EXPECT_EQ(Crosshair::At(padded, 96 + 4 * 114 + 10, 20)->CandleIndex, 0);
}

TEST(CrosshairTest, TimeAtExtrapolatesInWholeBars) {
  const CandleList candles = TwentyCandles();
  const FootprintLayout layout = Layout();
  const double first_left = layout.ColumnLeft(0);
  // Two columns left of the first candle: 600 s before it.
  EXPECT_EQ(Crosshair::TimeAt(candles, kBar, layout, first_left - 2 * 114 + 5), kFirstOpen - 600);
  // Three columns right of the last candle: 900 s after it.
  EXPECT_EQ(Crosshair::TimeAt(candles, kBar, layout, layout.ColumnLeft(22) + 5),
            kFirstOpen + 19 * kBar + 900);
  EXPECT_EQ(Crosshair::TimeAt(candles, kBar, layout, layout.ColumnLeft(12) + 113),
            kFirstOpen + 12 * kBar);
  EXPECT_EQ(Crosshair::TimeAt(CandleList::Empty(), kBar, layout, 300), std::nullopt);
  FootprintLayout flat = layout;
  flat.ColumnPitch = 0;
  EXPECT_EQ(Crosshair::TimeAt(candles, kBar, flat, 300), std::nullopt);
}

TEST(CrosshairTest, FromTimeAndPriceRoundsHalvesToEven) {
  const CandleList candles = TwentyCandles();
  const FootprintLayout layout = Layout();
  const double time = kFirstOpen + 12 * kBar;
  // 6800.125 / 0.25 = 27200.5: the even neighbour 27200, the row centre of 6800.00.
  const std::optional<CrosshairInfo> info =
      Crosshair::FromTimeAndPrice(candles, kBar, layout, time, 6800.125);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->PriceTicks, 27200);
  EXPECT_EQ(info->Price, 6800.00);
  EXPECT_EQ(info->Y, 20 * 15 + 7.5);
  EXPECT_EQ(info->X, layout.ColumnLeft(12) + 5);
  EXPECT_EQ(info->CandleIndex, 12);
  EXPECT_FALSE(info->OrderMode);
  EXPECT_EQ(Crosshair::FromTimeAndPrice(candles, kBar, layout, time, 6800.375)->PriceTicks, 27202);

  // A time inside a visible column keeps its fraction in X.
  EXPECT_EQ(Crosshair::FromTimeAndPrice(candles, kBar, layout, time + 150, 6800)->X,
            layout.ColumnLeft(12) + 57 + 5);
  // On screen but not a visible candle: no candle index.
  const auto beyond =
      Crosshair::FromTimeAndPrice(candles, kBar, layout, kFirstOpen + 15 * kBar, 6800);
  ASSERT_TRUE(beyond);
  EXPECT_EQ(beyond->CandleIndex, std::nullopt);
  // Outside the price area: left of the control, above the top row, on the panels.
  EXPECT_FALSE(Crosshair::FromTimeAndPrice(candles, kBar, layout, kFirstOpen, 6800));
  EXPECT_FALSE(Crosshair::FromTimeAndPrice(candles, kBar, layout, time, 6805.25));
  EXPECT_FALSE(Crosshair::FromTimeAndPrice(candles, kBar, layout, time, 6796.5));
  EXPECT_FALSE(Crosshair::FromTimeAndPrice(CandleList::Empty(), kBar, layout, time, 6800));
}

TEST(CrosshairTest, InfoIsAValue) {
  CrosshairInfo a{1, 2, 3, 0.75, 4, false};
  CrosshairInfo b = a;
  EXPECT_EQ(a, b);
  b.CandleIndex.reset();
  EXPECT_NE(a, b);
  EXPECT_EQ(ToString(a),
            "CrosshairInfo { X = 1, Y = 2, PriceTicks = 3, Price = 0.75, CandleIndex = 4, "
            "OrderMode = False }");
}

TEST(CrosshairTest, TimeTextIsAClockTimeWithinTheDayAndADateFromDailyBarsOn) {
  // 2023-11-14 22:13:20 UTC: 23:13 in Madrid, where the tests run.
  EXPECT_EQ(Crosshair::TimeText(1'700'000'000, 3600), "23:13");
  EXPECT_EQ(Crosshair::TimeText(1'700'000'000, 86399), "23:13");
  EXPECT_EQ(Crosshair::TimeText(1'700'000'000, 86400), "14/11/2023");
  EXPECT_EQ(Crosshair::TimeText(1'700'000'000, 604800), "14/11/2023");
}

}  // namespace
}  // namespace vc::core
