/*
 * Checks how SmcIndicator assigns trading dates to candle times and turns the engine's findings
 * into markers, segments and zones. Compute takes closed bars, makes candles of them, appends a
 * forming one and passes them to ComputeClosed, which draws from the closed candles. Most drawing
 * tests share the hand-made swings and HandSettings, so the same pivots and breaks appear in each,
 * and TimeOf turns their bar numbers into expected times. The order of the segments matters, as
 * several checks go by position.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include "SmcBars.h"
#include "core/indicators/IndicatorInput.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/SmcIndicator.h"
#include "core/util/Errors.h"
#include "core/util/ZoneConverter.h"

namespace vc::core {
namespace {

using namespace std::chrono;

// Reads the given date and time as UTC and returns seconds since the epoch, the unit of the candle
// times.
double Utc(CalendarDate date, int hour, int minute) {
  const sys_seconds at = sys_days{date} + hours{hour} + minutes{minute};
  return static_cast<double>(at.time_since_epoch().count());
}

TEST(SmcTradingDateTest, TheTradingDayOfNewYorkOpensAtTheDayStart) {
  struct Case {
    double Time;
    int DayStartsAt;
    CalendarDate Expected;
  };
  // The expected dates fit a shift of (24 - start) % 24 hours. At 18:00 New York a start of 18
  // adds 6 hours and reaches the next date, while a start of 42 gives -18 hours and falls on
  // midnight of the same date.
  const Case cases[] = {
      // Summer: New York is UTC-4.
      {Utc(2025y / July / 15, 21, 59), 18, 2025y / July / 15},
      {Utc(2025y / July / 15, 22, 0), 18, 2025y / July / 16},
      // Winter: UTC-5.
      {Utc(2025y / January / 15, 22, 59), 18, 2025y / January / 15},
      {Utc(2025y / January / 15, 23, 0), 18, 2025y / January / 16},
      // Day start 0: the New York calendar date itself.
      {Utc(2025y / January / 16, 4, 59), 0, 2025y / January / 15},
      {Utc(2025y / January / 16, 5, 0), 0, 2025y / January / 16},
      // Hours far outside the day keep the remainder's sign and never overflow.
      {Utc(2025y / January / 15, 23, 0), 42, 2025y / January / 15},
      {Utc(2025y / January / 15, 12, 0), INT_MIN, 2025y / January / 15},
      {Utc(2025y / January / 15, 12, 0), INT_MAX, 2025y / January / 15},
  };
  // One converter serves all cases in turn, summer and winter mixed, and must give the same dates
  // as the call that takes none.
  ZoneConverter new_york("America/New_York");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Time) + " from " + std::to_string(c.DayStartsAt));
    EXPECT_EQ(SmcIndicator::TradingDateOf(c.Time, c.DayStartsAt), c.Expected);
    EXPECT_EQ(SmcIndicator::TradingDateOf(c.Time, c.DayStartsAt, new_york), c.Expected);
  }
  EXPECT_EQ(SmcIndicator::ExchangeZone().id(), "America/New_York");
}

TEST(SmcTradingDateTest, ASundayEveningBarOpensTheWeek) {
  SmcEngine engine(50, 3, 0.1, false);
  // Prices stay the same on purpose: only the date derived from the time can close the week.
  const auto feed = [&](double time) {
    engine.Process(SmcBar{time, 1, 2, 1, 1, SmcIndicator::TradingDateOf(time, 18)});
  };
  feed(Utc(2025y / January / 17, 20, 0));  // Friday 15:00 New York
  feed(Utc(2025y / January / 19, 22, 0));  // Sunday 17:00, still Sunday's date
  EXPECT_FALSE(engine.PreviousPeriod("week"));
  feed(Utc(2025y / January / 19, 23, 0));  // Sunday 18:00 trades for Monday
  EXPECT_TRUE(engine.PreviousPeriod("week"));
}

// Candles of the bars with one forming candle behind them.
std::vector<FootprintCandle> Candles(const std::vector<SmcBar>& bars) {
  std::vector<FootprintCandle> candles;
  for (const SmcBar& bar : bars) {
    candles.emplace_back(bar.OpenTime, bar.Open, bar.High, bar.Low, bar.Close, 0.25);
  }
  // The forming candle opens a minute after the last bar. Without bars it is the sole candle, so
  // the input is not empty but holds no closed candle.
  const double next = bars.empty() ? test::kSmcStart : bars.back().OpenTime + 60;
  candles.emplace_back(next, 1, 1, 1, 1, 0.25);
  return candles;
}

// All the given bars count as closed, because the forming candle added by Candles is the one
// ComputeClosed leaves out.
OverlayPtr Compute(const std::vector<SmcBar>& bars, const SmcSettings& settings) {
  const std::vector<FootprintCandle> candles = Candles(bars);
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  return SmcIndicator().ComputeClosed(input, settings);
}

// A swing length of 2 is what the pivots of HandSwings are built for. Internal breaks and equal
// levels are off, so they cannot shift the positions of the swing markers and segments.
SmcSettings HandSettings() {
  SmcSettings settings;
  settings.SwingLength = 2;
  settings.ShowInternal = false;
  settings.ShowEqual = false;
  return settings;
}

// Also valid one past the last bar: with 17 bars, bar 17 is the open of the forming candle and so
// the close of bar 16.
double TimeOf(int bar) { return test::kSmcStart + 60.0 * bar; }

TEST(SmcIndicatorTest, NoCandleDrawsTheEmptyOverlayAndOneCandleNothing) {
  EXPECT_EQ(Compute({}, SmcSettings{}), Overlay::Empty());
  // A single bar confirms no pivot and closes no period, so there is an overlay but nothing in it.
  const OverlayPtr one = Compute({test::HandSwings()[0]}, SmcSettings{});
  ASSERT_TRUE(one);
  EXPECT_TRUE(one->IsEmpty());
}

TEST(SmcIndicatorTest, BreaksAreLabelledHalfwayBetweenPivotAndBreak) {
  const OverlayPtr overlay = Compute(test::HandSwings(), HandSettings());
  ASSERT_EQ(overlay->Markers.size(), 2u);
  // The pivot is bar 10 and the break bar 15, so the middle is rounded down from 12.5 to bar 12.
  // The line below still spans the full way from 10 to 15.
  EXPECT_EQ(overlay->Markers[0], (Marker{.Time = TimeOf(12),
                                         .Price = 16,
                                         .Kind = "text",
                                         .Color = "#ff089981",
                                         .Text = "BOS",
                                         .Direction = 1,
                                         .Size = 5}));
  EXPECT_EQ(overlay->Markers[1].Text, "CHoCH");
  // Pivot bar 12 and break bar 16 meet at bar 14.
  EXPECT_EQ(overlay->Markers[1].Time, TimeOf(14));
  EXPECT_EQ(overlay->Markers[1].Direction, -1);
  EXPECT_EQ(overlay->Segments[0], (Segment{.StartTime = TimeOf(10),
                                           .StartPrice = 16,
                                           .EndTime = TimeOf(15),
                                           .EndPrice = 16,
                                           .Color = "#ff089981",
                                           .Width = 2,
                                           .Dashed = false,
                                           .Label = ""}));
}

TEST(SmcIndicatorTest, AHiddenChochStillMakesTheHighStrong) {
  SmcSettings settings = HandSettings();
  // Hides the CHoCH of bar 16 from the drawing only. The engine's trend still turns down, which
  // makes the high strong and the low weak.
  settings.SwingShow = "bos";
  const OverlayPtr overlay = Compute(test::HandSwings(), settings);
  ASSERT_EQ(overlay->Markers.size(), 1u);
  EXPECT_EQ(overlay->Markers[0].Text, "BOS");
  const double right_edge = TimeOf(17);  // close of the last closed candle
  // The last bar's low of 0 trails the bottom.
  EXPECT_EQ(overlay->Segments.back(), (Segment{.StartTime = TimeOf(16),
                                               .StartPrice = 0,
                                               .EndTime = right_edge,
                                               .EndPrice = 0,
                                               .Color = "#ff089981",
                                               .Width = 1,
                                               .Label = "Weak Low"}));
  // The high's line comes just before the low's at the end of the segments.
  const Segment& high = overlay->Segments[overlay->Segments.size() - 2];
  EXPECT_EQ(high.Label, "Strong High");
  // The top restarted at 16 on bar 10 and was then raised by bar 15's high of 18; bar 16 reaches
  // only 17.
  EXPECT_EQ(high.StartTime, TimeOf(15));
  EXPECT_EQ(high.StartPrice, 18);
  EXPECT_EQ(high.Color, "#fff23645");
}

TEST(SmcIndicatorTest, ZonesSpanTheSwingRangeWithTranslucentFills) {
  SmcSettings settings = HandSettings();
  settings.ShowZones = true;
  const OverlayPtr overlay = Compute(test::HandSwings(), settings);
  ASSERT_EQ(overlay->Zones.size(), 3u);
  // The range runs from the trailing bottom of 0 to the top of 18, so premium is its upper 5 %,
  // from 17.1 up. The zone starts at bar 12, the latest confirmed pivot, and has no end time.
  EXPECT_EQ(overlay->Zones[0], (Zone{.StartTime = TimeOf(12),
                                     .EndTime = std::nullopt,
                                     .Bottom = 0.95 * 18,
                                     .Top = 18,
                                     .FillColor = "#28f23645",
                                     .BorderColor = "#fff23645",
                                     .Label = "Premium"}));
  EXPECT_EQ(overlay->Zones[1].Label, "Equilibrium");
  EXPECT_EQ(overlay->Zones[1].FillColor, "#288b949e");
  EXPECT_EQ(overlay->Zones[2].Label, "Discount");
  EXPECT_EQ(overlay->Zones[2].Bottom, 0);
}

TEST(SmcIndicatorTest, OneConfirmedExtremeDrawsNoStrongWeakLinesOrZones) {
  std::vector<SmcBar> bars = test::HandSwings();
  bars.resize(4);  // only the pivot low of bar 0 is confirmed
  SmcSettings settings = HandSettings();
  settings.ShowZones = true;
  const OverlayPtr overlay = Compute(bars, settings);
  // Bar 3's high of 20 would need bars 4 and 5 to be confirmed. Without a top there is no range to
  // divide and no pair of extremes to rate.
  EXPECT_TRUE(overlay->Segments.empty());
  EXPECT_TRUE(overlay->Zones.empty());
}

TEST(SmcIndicatorTest, PreviousDayLinesRunFromTheExtremeToTheLastClose) {
  const std::vector<SmcBar> bars = test::HandSwings();
  std::vector<FootprintCandle> candles = Candles(bars);
  SmcSettings settings = HandSettings();
  // With the swing and strong/weak drawing off, the two daily lines are the only segments.
  settings.ShowSwing = false;
  settings.ShowStrongWeak = false;
  settings.ShowDaily = true;
  // Trading dates come from the candle times: move the candles from bar 8 on past 18:00 New York.
  const double evening = Utc(2025y / January / 15, 23, 0);
  // Bars 0 to 7 stay in the New York morning of January 15 and form the closed day, with its high
  // of 20 on bar 3 and its low of 8 on bar 7. The forming candle moves too, so times stay in
  // order.
  for (size_t i = 8; i < candles.size(); ++i) {
    candles[i].OpenTime = evening + 60.0 * static_cast<double>(i - 8);
  }
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  const OverlayPtr overlay = SmcIndicator().ComputeClosed(input, settings);
  ASSERT_EQ(overlay->Segments.size(), 2u);
  // Taken from the moved candle, since TimeOf no longer holds from bar 8 on.
  const double right_edge = candles[bars.size() - 1].OpenTime + 60;
  EXPECT_EQ(overlay->Segments[0], (Segment{.StartTime = TimeOf(3),
                                           .StartPrice = 20,
                                           .EndTime = right_edge,
                                           .EndPrice = 20,
                                           .Color = "#ff2f81f7",
                                           .Width = 1,
                                           .Dashed = true,
                                           .Label = "PDH"}));
  EXPECT_EQ(overlay->Segments[1].Label, "PDL");
  EXPECT_EQ(overlay->Segments[1].StartTime, TimeOf(7));
  EXPECT_EQ(overlay->Segments[1].StartPrice, 8);
}

TEST(SmcIndicatorTest, ShowTextsAndColoursOfUnusualSettings) {
  EXPECT_TRUE(SmcIndicator::Wanted(true, "all"));
  EXPECT_TRUE(SmcIndicator::Wanted(true, "choch"));
  EXPECT_FALSE(SmcIndicator::Wanted(false, "choch"));
  EXPECT_FALSE(SmcIndicator::Wanted(true, "bos"));
  // An unknown text hides a CHoCH just as "bos" does, and so does an absent one, which still lets
  // a BOS through.
  EXPECT_FALSE(SmcIndicator::Wanted(true, "other"));
  EXPECT_FALSE(SmcIndicator::Wanted(true, std::nullopt));
  EXPECT_TRUE(SmcIndicator::Wanted(false, std::nullopt));
  // Alpha 40 is 28 in hex and replaces the ff of an eight-digit colour. Six digits get the alpha
  // put in front, with or without a leading # in the input.
  EXPECT_EQ(SmcIndicator::WithAlpha("#fff23645", 40), "#28f23645");
  EXPECT_EQ(SmcIndicator::WithAlpha("f23645", 255), "#fff23645");
  EXPECT_THROW(SmcIndicator::WithAlpha("#ab", 40), ArgumentError);
  EXPECT_THROW(SmcIndicator::WithAlpha(std::nullopt, 40), ArgumentError);

  SmcSettings settings = HandSettings();
  settings.ShowZones = true;
  // The zones need a translucent fill, so the malformed colour reaches WithAlpha and throws.
  settings.BullishColor = "#ab";
  EXPECT_THROW(Compute(test::HandSwings(), settings), ArgumentError);
  settings.BullishColor = std::nullopt;
  // With zones on, the absent colour would throw as well. Markers take colours without WithAlpha,
  // so there it ends up as an empty text.
  settings.ShowZones = false;
  const OverlayPtr overlay = Compute(test::HandSwings(), settings);
  EXPECT_EQ(overlay->Markers[0].Color, "");
}

TEST(SmcIndicatorTest, WindowsBelowOneRunOverAWalk) {
  const std::vector<SmcBar> bars = test::WalkBars(500, false);
  for (const auto& [swing, equal] : {std::pair{0, 3}, std::pair{-5, 3}, std::pair{50, 0}}) {
    SmcSettings settings;
    settings.SwingLength = swing;
    settings.EqualLength = equal;
    settings.ShowZones = true;
    settings.ShowSwingPoints = true;
    // The walk lasts 500 minutes from 15:00 UTC and so passes 18:00 in New York, which closes a
    // trading day for the daily lines.
    settings.ShowDaily = settings.ShowWeekly = settings.ShowMonthly = true;
    EXPECT_FALSE(Compute(bars, settings)->IsEmpty()) << swing << " " << equal;
  }
}

}  // namespace
}  // namespace vc::core
