/*
 * Checks levels drawn around each day's open from the average range of the days before it.
 * GroupByDay gathers candles into days, AdrBefore averages the earlier ranges, and the closed and
 * live parts turn the result into segments. The oldest day is left out of averages, so at least
 * three days are needed before a level appears. The live part owns the newest day, and also the
 * day before when the forming candle has just opened a new one.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/indicators/AdrIndicator.h"
#include "core/marketdata/Instrument.h"
#include "support/LocaleGuard.h"

namespace vc::core {
namespace {

constexpr double kDay = 86400;
constexpr double kHour = 3600;

// The candle closes at its open; these tests depend only on open, high and low.
FootprintCandle Hourly(double open_time, double open, double high, double low) {
  return FootprintCandle(open_time, open, high, low, open, 0.25);
}

// Two hourly candles a day, from midnight UTC: day 0 ranges 20, day 1 ranges 20 (100 .. 120),
// day 2 opens at 105 and has ranged 12 with its second candle forming.
std::vector<FootprintCandle> ThreeDays() {
  return {Hourly(0, 100, 110, 90),         Hourly(kHour, 100, 105, 95),
          Hourly(kDay, 110, 120, 105),     Hourly(kDay + kHour, 110, 115, 100),
          Hourly(2 * kDay, 105, 110, 100), Hourly(2 * kDay + kHour, 108, 112, 104)};
}

struct Computed {
  OverlayPtr Closed;
  OverlayPtr Live;
};
// Runs both parts on the same input, whose last candle counts as the forming one. Changing how
// many candles a test passes therefore also changes which part draws a day.
Computed Compute(const std::vector<FootprintCandle>& candles, const AdrSettings& settings) {
  const AdrIndicator adr;
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::H1);
  return {adr.ComputeClosed(input, IndicatorSettings::Of(settings)),
          adr.ComputeLive(input, IndicatorSettings::Of(settings))};
}

TEST(AdrIndicatorTest, OnlyTheThirdDayHasLevelsPlacedFromTheSecondDaysRange) {
  // Day 1 has only the skipped day 0 before it, so it gets no levels. Day 2 uses day 1's range of
  // 20, and half of it on each side of the open at 105 gives 115 and 95.
  const auto [closed, live] = Compute(ThreeDays(), AdrSettings{});
  EXPECT_TRUE(closed->Segments.empty());
  ASSERT_EQ(live->Segments.size(), 3u);
  const double start = 2 * kDay;
  // Levels end where the last candle ends, one hour after it opens.
  const double end = 2 * kDay + 2 * kHour;
  // Only the upper level carries the label. Today has ranged 100 .. 112, and 12 / 20 = 60 %.
  EXPECT_EQ(live->Segments[0],
            (Segment{start, 115, end, 115, "#fff2cc60", 1, true, "ADR 20.00 · hoy 60%"}));
  EXPECT_EQ(live->Segments[1], (Segment{start, 95, end, 95, "#fff2cc60", 1, true, ""}));
  EXPECT_EQ(live->Segments[2], (Segment{start, 105, end, 105, "#fff2cc60", 1, true, ""}));
}

TEST(AdrIndicatorTest, LevelPercentAndShowOpenShapeTheSegments) {
  AdrSettings settings;
  settings.LevelPercent = 100;
  settings.ShowOpen = false;
  settings.LineWidth = 3;
  const auto live = Compute(ThreeDays(), settings).Live;
  ASSERT_EQ(live->Segments.size(), 2u);
  // At 100 percent the full range of 20 goes on each side of the open: 105 + 20 = 125 and 105 - 20
  // = 85.
  EXPECT_EQ(live->Segments[0].StartPrice, 125);
  EXPECT_EQ(live->Segments[1].StartPrice, 85);
  EXPECT_EQ(live->Segments[1].Width, 3);
  settings.ShowOpen = true;
  const auto with_open = Compute(ThreeDays(), settings).Live;
  ASSERT_EQ(with_open->Segments.size(), 3u);
  EXPECT_EQ(with_open->Segments[2].StartPrice, 105);
  // LineWidth applies to the two levels; the open line stays at 1.
  EXPECT_EQ(with_open->Segments[2].Width, 1);
}

TEST(AdrIndicatorTest, DaysStartAtTheConfiguredUtcHour) {
  // One candle opens at 21:59 and the other at 22:00, so a day start at hour 22 falls exactly
  // between them, while a start at midnight keeps them together.
  const std::vector<FootprintCandle> candles = {Hourly(21 * kHour + 59 * 60, 1, 2, 0),
                                                Hourly(22 * kHour, 1, 2, 0)};
  EXPECT_EQ(AdrIndicator::GroupByDay(candles, 22).size(), 2u);
  EXPECT_EQ(AdrIndicator::GroupByDay(candles, 0).size(), 1u);
  EXPECT_EQ(AdrIndicator::GroupByDay(candles, 22)[0], (AdrIndicator::Day{0, 0, 1, 2, 0}));
}

TEST(AdrIndicatorTest, AverageSkipsTheOldestDayAndCoversTheLastCountDays) {
  std::vector<AdrIndicator::Day> days;
  // Day i has a range of i + 1, so an average shows which days went into it.
  for (int i = 0; i < 20; ++i) days.push_back({i, i, 0, static_cast<double>(i + 1), 0});
  // The day asked about is not part of its own average: (6 + .. + 19) / 14 = 12.5.
  EXPECT_EQ(AdrIndicator::AdrBefore(days, 19, 14), 12.5);  // ranges 6 .. 19 of days 5 .. 18
  EXPECT_EQ(AdrIndicator::AdrBefore(days, 2, 14), 2);      // day 1 alone
  EXPECT_EQ(AdrIndicator::AdrBefore(days, 1, 14), std::nullopt);
  EXPECT_EQ(AdrIndicator::AdrBefore(days, 0, 14), std::nullopt);
}

TEST(AdrIndicatorTest, AnExtremeStoredCountAveragesAllDaysOrNoneWithoutOverflow) {
  std::vector<AdrIndicator::Day> days;
  for (int i = 0; i < 20; ++i) days.push_back({i, i, 0, static_cast<double>(i + 1), 0});
  constexpr int kMost = std::numeric_limits<int>::max();
  EXPECT_EQ(AdrIndicator::AdrBefore(days, 19, kMost), 10.5);  // ranges 2 .. 19 of days 1 .. 18
  // Subtracting this count from the index in int would overflow. A count below 1 selects no days,
  // so there is no average.
  EXPECT_EQ(AdrIndicator::AdrBefore(days, 19, std::numeric_limits<int>::min()), std::nullopt);
  EXPECT_EQ(AdrIndicator::AdrBefore(days, 19, -1), std::nullopt);
}

TEST(AdrIndicatorTest, FormingCandleOpeningANewDayDrawsYesterdayAndTodayLive) {
  auto candles = ThreeDays();
  candles.push_back(Hourly(3 * kDay, 106, 126, 106));  // day 3, closed
  candles.push_back(Hourly(4 * kDay, 110, 112, 110));  // day 4, forming
  const auto [closed, live] = Compute(candles, AdrSettings{});
  // closed days 0 .. 3: levels drawn for day 2 only, the newest closed day is left to live
  ASSERT_EQ(closed->Segments.size(), 3u);
  EXPECT_EQ(closed->Segments[0].StartTime, 2 * kDay);
  ASSERT_EQ(live->Segments.size(), 6u);
  EXPECT_EQ(live->Segments[0].StartTime, 3 * kDay);
  // Yesterday's levels are drawn again without a label; only today's upper level has one.
  EXPECT_EQ(live->Segments[0].Label, "");
  EXPECT_EQ(live->Segments[3].StartTime, 4 * kDay);
  // ADR of days 1 .. 3 = (20 + 12 + 20) / 3; today ranges 2, 11.5% of it
  EXPECT_EQ(live->Segments[3].Label, "ADR 17.33 · hoy 12%");
}

TEST(AdrIndicatorTest, LabelReadsTheUserLocaleAndSurvivesAFlatHistory) {
  auto candles = ThreeDays();
  candles[5] = Hourly(2 * kDay + kHour, 108, 125, 104);  // today ranges 25 .. 100 = ADR
  // These edits leave today with a low of 105 and a high of 125, a range of 20 that equals the ADR
  // and gives 100%.
  candles[4].Low = 105;
  candles[4].High = 105;
  candles[5].Low = 105;
  {
    // The guard sits in its own block so that the locale is restored before the flat case, which
    // expects a decimal point.
    test::LocaleGuard spanish(QLocale("es_ES"));
    EXPECT_EQ(Compute(candles, AdrSettings{}).Live->Segments[0].Label, "ADR 20,00 · hoy 100%");
  }
  std::vector<FootprintCandle> flat;
  for (int i = 0; i < 3; ++i) flat.push_back(Hourly(i * kDay, 100, 100, 100));
  const auto live = Compute(flat, AdrSettings{}).Live;
  ASSERT_EQ(live->Segments.size(), 3u);
  // Three days without movement average 0, and 0 / 0 is NaN. It has to reach the label as text
  // without a failure, and both levels fall on the open at 100.
  EXPECT_EQ(live->Segments[0].Label, "ADR 0.00 · hoy NaN%");
  EXPECT_EQ(live->Segments[0].StartPrice, 100);
}

TEST(AdrIndicatorTest, DescribeShowsTheDays) {
  // The text in brackets is the default number of days in the average.
  EXPECT_EQ(AdrIndicator().Describe(IndicatorSettings::Of(AdrSettings{})), "(14)");
}

}  // namespace
}  // namespace vc::core
