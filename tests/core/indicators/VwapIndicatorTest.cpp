/*
 * Computes a volume-weighted average price that restarts at the New York day, week or month.
 * AnchorOf maps a time to a key that is equal within one period, Traded gives a candle's value and
 * volume, Series accumulates them and restarts when the key changes, and Line joins neighbouring
 * results into segments. The indicator splits that line between ComputeClosed and ComputeLive, so
 * the two must fit together without overlap.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>

#include "core/indicators/VwapCalculation.h"
#include "core/indicators/VwapIndicator.h"
#include "core/marketdata/Instrument.h"

namespace vc::core {
namespace {

// Goes through the New York time zone so that a wall-clock time gets the right offset in summer
// and in winter.
double NewYorkTime(int year, int month, int day, int hour, int minute) {
  return static_cast<double>(
      QDateTime(QDate(year, month, day), QTime(hour, minute), VwapCalculation::NewYork())
          .toSecsSinceEpoch());
}

// Sets the bar's volume without adding levels, which sends Traded to the typical price. As the
// four prices are equal, that is simply `price`.
FootprintCandle Traded(double time, double price, double volume) {
  FootprintCandle candle(time, price, price, price, price, 0.25);
  candle.BarVolume = volume;
  return candle;
}

TEST(VwapIndicatorTest, AnchorsFollowTheNewYorkTradingDayOpeningAtSix) {
  // Same tells whether both times must get equal keys. For example, 18:00 on 31 March already
  // belongs to the trading day of 1 April, so the month changes there and not at midnight.
  struct Case {
    double Earlier;
    double Later;
    const char* Anchor;
    bool Same;
  };
  const Case cases[] = {
      {NewYorkTime(2024, 3, 12, 17, 59), NewYorkTime(2024, 3, 12, 18, 0), "day", false},
      {NewYorkTime(2024, 3, 12, 18, 0), NewYorkTime(2024, 3, 13, 17, 59), "day", true},
      // winter time too
      {NewYorkTime(2024, 1, 9, 17, 59), NewYorkTime(2024, 1, 9, 18, 0), "day", false},
      // Friday's last candle and Sunday's evening session
      {NewYorkTime(2024, 3, 15, 16, 59), NewYorkTime(2024, 3, 17, 18, 0), "week", false},
      {NewYorkTime(2024, 3, 11, 9, 30), NewYorkTime(2024, 3, 15, 16, 59), "week", true},
      {NewYorkTime(2024, 3, 17, 18, 0), NewYorkTime(2024, 3, 22, 16, 59), "week", true},
      {NewYorkTime(2024, 3, 31, 17, 59), NewYorkTime(2024, 3, 31, 18, 0), "month", false},
      {NewYorkTime(2024, 3, 31, 18, 0), NewYorkTime(2024, 4, 30, 17, 59), "month", true},
      {NewYorkTime(2024, 12, 31, 18, 0), NewYorkTime(2025, 1, 2, 9, 30), "month", true},
      // the anchor text is compared exactly: "Week" is a day anchor
      {NewYorkTime(2024, 3, 12, 17, 59), NewYorkTime(2024, 3, 12, 18, 0), "Week", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Anchor) + " " + std::to_string(c.Earlier));
    EXPECT_EQ(VwapCalculation::AnchorOf(c.Earlier, c.Anchor) ==
                  VwapCalculation::AnchorOf(c.Later, c.Anchor),
              c.Same);
  }
  const double t = NewYorkTime(2024, 3, 13, 10, 0);
  // Compared at one moment, so an unknown anchor text must produce the very same key as "day".
  EXPECT_EQ(VwapCalculation::AnchorOf(t, "Week"), VwapCalculation::AnchorOf(t, "day"));
}

TEST(VwapIndicatorTest, TradedValueComesFromTheLevelsElseTheTypicalPrice) {
  FootprintCandle levels(0, 25, 25.25, 25, 25.25, 0.25);
  levels.AddLevelVolume(100, 3, 2);
  levels.AddLevelVolume(101, 5, 0);
  // 5 contracts at 25.00 and 5 at 25.25 make 125 + 126.25 = 251.25.
  EXPECT_EQ(VwapCalculation::Traded(levels), (VwapCalculation::TradedValue{251.25, 10}));

  FootprintCandle bar(0, 9, 10, 8, 9, 0.25);
  bar.BarVolume = 4;
  // Without levels the price is (10 + 8 + 9) / 3 = 9, times 4 contracts.
  EXPECT_EQ(VwapCalculation::Traded(bar), (VwapCalculation::TradedValue{36, 4}));
  bar.BarVolume = 0;
  EXPECT_EQ(VwapCalculation::Traded(bar), (VwapCalculation::TradedValue{0, 0}));
}

TEST(VwapIndicatorTest, SumsRestartAtEachDayAndSkipPeriodsWithoutVolume) {
  const double evening = NewYorkTime(2024, 3, 12, 17, 58);
  const std::vector<FootprintCandle> candles = {
      Traded(evening, 100, 1), Traded(evening + 60, 104, 3),         // 101 after both
      Traded(evening + 120, 200, 0), Traded(evening + 180, 210, 2),  // 18:00 starts a new day
      Traded(evening + 240, 204, 1)};
  // The bounds are indices and the last one is included. Index 1 gives (100 + 3 x 104) / 4 = 103,
  // and index 4 gives (2 x 210 + 204) / 3 = 208.
  const auto series = VwapCalculation::Series(candles, 0, 4, "day");
  EXPECT_EQ(series.Values[0], 100);
  EXPECT_EQ(series.Values[1], 103);
  // The new day has no volume yet, so there is no average. NaN marks this, and carrying over the
  // old day's 103 would be wrong.
  EXPECT_TRUE(std::isnan(series.Values[2]));
  EXPECT_EQ(series.Values[3], 210);
  EXPECT_EQ(series.Values[4], 208);
  // The session begins at the 18:00 candle even though nothing traded in it.
  EXPECT_EQ(VwapCalculation::SessionStart(candles, 4, "day"), 2);

  // Of the candles 1 to 4, just 1 and 4 have a predecessor in the same day with a value, hence two
  // segments.
  const auto line = VwapCalculation::Line(candles, 0, series, 1, 4, VwapSettings{});
  ASSERT_EQ(line.size(), 2u);  // no segment across 18:00 nor from the untraded candle
  EXPECT_EQ(line[0], (Segment{evening, 100, evening + 60, 103, "#fff0883e", 2, false, ""}));
  EXPECT_EQ(line[1].StartTime, evening + 180);

  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  const VwapIndicator vwap;
  const auto settings = IndicatorSettings::Of(VwapSettings{});
  // The last candle is forming, so the segment that ends in it is left to the live part and the
  // closed part keeps the one from before 18:00.
  EXPECT_EQ(vwap.ComputeClosed(input, settings)->Segments.size(), 1u);
  const auto live = vwap.ComputeLive(input, settings);
  ASSERT_EQ(live->Segments.size(), 1u);
  EXPECT_EQ(live->Segments[0], line[1]);
}

TEST(VwapIndicatorTest, DescribeNamesTheAnchor) {
  const VwapIndicator vwap;
  VwapSettings settings;
  // Untouched settings are anchored to the day.
  EXPECT_EQ(vwap.Describe(IndicatorSettings::Of(settings)), "(diario)");
  settings.Anchor = "week";
  EXPECT_EQ(vwap.Describe(IndicatorSettings::Of(settings)), "(semanal)");
  settings.Anchor = "month";
  EXPECT_EQ(vwap.Describe(IndicatorSettings::Of(settings)), "(mensual)");
}

}  // namespace
}  // namespace vc::core
