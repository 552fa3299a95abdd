/*
 * Checks how a moment is mapped to the open time of its candle, and the lookups built on the
 * timeframe table. Short frames follow the UTC epoch grid, days and weeks follow the 18:00 New
 * York session open, and a session open also cuts the intraday candle it falls into. Expected
 * values are built from New York or UTC calendar times, so daylight saving is resolved by the time
 * zone data rather than by fixed offsets. The later tests cover history lengths and the choice of
 * quick, side and lower timeframes.
 */
#include <gtest/gtest.h>

#include "core/marketdata/Timeframe.h"

namespace vc::core {
namespace {

// The named zone applies the offset valid on that date, so 18:00 stays 18:00 on the wall clock
// across both clock changes.
double NewYork(int y, int mo, int d, int h, int mi, int s = 0) {
  return static_cast<double>(
      QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("America/New_York"))
          .toSecsSinceEpoch());
}

double Utc(int y, int mo, int d, int h, int mi) {
  return static_cast<double>(
      QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toSecsSinceEpoch());
}

TEST(TimeframeTest, IntradayFramesFollowTheEpochGrid) {
  // 1,700,000,100 is 300 × 5,666,667 and so a five-minute boundary; the fraction of a second is
  // simply cut off.
  EXPECT_EQ(Timeframes::M5.OpenTime(1'700'000'123.4), 1'700'000'100);
  EXPECT_EQ(Timeframes::M1.OpenTime(1'700'000'159.999), 1'700'000'100);
  EXPECT_EQ(Timeframes::M15.OpenTime(Utc(2025, 1, 15, 23, 10)), Utc(2025, 1, 15, 23, 0));
}

TEST(TimeframeTest, DailyCandlesRunFromSixPmToSixPmNewYork) {
  // Tuesday 2025-01-14.
  EXPECT_EQ(Timeframes::D1.OpenTime(NewYork(2025, 1, 14, 17, 59, 59)), NewYork(2025, 1, 13, 18, 0));
  EXPECT_EQ(Timeframes::D1.OpenTime(NewYork(2025, 1, 14, 18, 0)), NewYork(2025, 1, 14, 18, 0));
  // The fraction must not round the time up to 18:00, which would move the trade into the next
  // day.
  EXPECT_EQ(Timeframes::D1.OpenTime(NewYork(2025, 1, 14, 17, 59, 59) + 0.999),
            NewYork(2025, 1, 13, 18, 0));
}

TEST(TimeframeTest, DaylightSavingWeeksKeepSixPmLocal) {
  // Spring forward on 2025-03-09: the open of that day is 23 hours after the previous one.
  const double before_spring = Timeframes::D1.OpenTime(NewYork(2025, 3, 9, 12, 0));
  const double after_spring = Timeframes::D1.OpenTime(NewYork(2025, 3, 9, 19, 0));
  // 18:00 New York is 23:00 UTC on standard time and 22:00 UTC once daylight time has begun, hence
  // the 23 hours between the two opens.
  EXPECT_EQ(before_spring, Utc(2025, 3, 8, 23, 0));
  EXPECT_EQ(after_spring, Utc(2025, 3, 9, 22, 0));
  EXPECT_EQ(after_spring - before_spring, 23 * 3600);
  // Fall back on 2025-11-02: 25 hours.
  const double before_fall = Timeframes::D1.OpenTime(NewYork(2025, 11, 2, 12, 0));
  const double after_fall = Timeframes::D1.OpenTime(NewYork(2025, 11, 2, 19, 0));
  EXPECT_EQ(after_fall - before_fall, 25 * 3600);
  // Weeks of both switches still open on Sunday at 18:00 New York.
  EXPECT_EQ(Timeframes::W1.OpenTime(NewYork(2025, 3, 12, 10, 0)), NewYork(2025, 3, 9, 18, 0));
  EXPECT_EQ(Timeframes::W1.OpenTime(NewYork(2025, 11, 5, 10, 0)), NewYork(2025, 11, 2, 18, 0));
}

TEST(TimeframeTest, WeeksOpenOnSundayEvening) {
  // Friday 2025-01-17 17:00 belongs to the week opened on Sunday 2025-01-12 18:00.
  EXPECT_EQ(Timeframes::W1.OpenTime(NewYork(2025, 1, 17, 17, 0)), NewYork(2025, 1, 12, 18, 0));
  EXPECT_EQ(Timeframes::W1.OpenTime(NewYork(2025, 1, 19, 18, 30)), NewYork(2025, 1, 19, 18, 0));
  // One minute before the Sunday open still belongs to the week that opened seven days earlier.
  EXPECT_EQ(Timeframes::W1.OpenTime(NewYork(2025, 1, 19, 17, 59)), NewYork(2025, 1, 12, 18, 0));
}

TEST(TimeframeTest, FirstBarOfASessionStartsAtTheSessionOpen) {
  // New York on standard time: the session opens at 23:00 UTC.
  EXPECT_EQ(Timeframes::H4.OpenTime(Utc(2025, 1, 14, 23, 30)), Utc(2025, 1, 14, 23, 0));
  // The four-hour grid has boundaries at 20:00 and 00:00 UTC, so the candle opened by the session
  // at 23:00 lasts one hour before the grid takes over again.
  EXPECT_EQ(Timeframes::H4.OpenTime(Utc(2025, 1, 15, 0, 30)), Utc(2025, 1, 15, 0, 0));
  // The other side of the cut: 22:59 still belongs to the 20:00 candle, which ends early at 23:00.
  EXPECT_EQ(Timeframes::H4.OpenTime(Utc(2025, 1, 14, 22, 59)), Utc(2025, 1, 14, 20, 0));
  // Daylight time: 22:00 UTC.
  EXPECT_EQ(Timeframes::H4.OpenTime(Utc(2025, 7, 14, 23, 59)), Utc(2025, 7, 14, 22, 0));
  EXPECT_EQ(Timeframes::H1.OpenTime(Utc(2025, 7, 14, 22, 30)), Utc(2025, 7, 14, 22, 0));
  EXPECT_EQ(Timeframes::M30.OpenTime(Utc(2025, 1, 14, 23, 10)), Utc(2025, 1, 14, 23, 0));
}

TEST(TimeframeTest, OpenTimeIsTheSameInEveryOrderOfCalls) {
  // The per-thread session cache must not leak a previous answer into a later, earlier time.
  const double times[] = {Utc(2025, 7, 14, 23, 59), Utc(2025, 1, 14, 23, 30),
                          Utc(2025, 1, 14, 22, 59), Utc(2025, 7, 14, 23, 59)};
  const double expected[] = {Utc(2025, 7, 14, 22, 0), Utc(2025, 1, 14, 23, 0),
                             Utc(2025, 1, 14, 20, 0), Utc(2025, 7, 14, 22, 0)};
  for (size_t i = 0; i < std::size(times); ++i) {
    // The second time lies months before the first, and the third falls before the session open
    // that the second one used, so a cached session that is not checked against both its ends
    // gives a wrong answer here.
    EXPECT_EQ(Timeframes::H4.OpenTime(times[i]), expected[i]) << i;
  }
}

TEST(TimeframeTest, SessionHelpers) {
  // At 09:00 the session of that evening has not opened yet, so the latest open is 18:00 on the
  // day before.
  const QDateTime open = Timeframe::LatestSessionOpen(NewYork(2025, 1, 14, 9, 0));
  EXPECT_EQ(open.date(), QDate(2025, 1, 13));
  EXPECT_EQ(open.time(), QTime(18, 0));
  // A trading date is named after the day on which it ends, so its session opens the evening
  // before.
  EXPECT_EQ(Timeframe::SessionOpenOfTradingDate(QDate(2025, 1, 13)).date(), QDate(2025, 1, 12));
  // 730 days are written as whole years, while 365 days stay in days.
  EXPECT_EQ(Timeframe::IbDuration(730), "2 Y");
  EXPECT_EQ(Timeframe::IbDuration(365), "365 D");
  EXPECT_EQ(Timeframe::IbDuration(5), "5 D");
}

TEST(TimeframeTest, TableLookups) {
  EXPECT_EQ(Timeframes::ByCode("H4"), &Timeframes::H4);
  // Codes are matched case-sensitively, and an unknown code gives null rather than a default.
  EXPECT_EQ(Timeframes::ByCode("h4"), nullptr);
  EXPECT_EQ(Timeframes::All().size(), 12u);
  EXPECT_EQ(Timeframes::W1.Label, "S1 (semanal)");
  EXPECT_EQ(&Timeframes::Default, &Timeframes::M5);
  EXPECT_TRUE(Timeframes::M5 == Timeframes::M5);
  EXPECT_FALSE(Timeframes::H4 == Timeframes::H8);  // same day options, different lists
}

TEST(TimeframeTest, HistoryDays) {
  EXPECT_EQ(Timeframes::QuickHistoryDays(Timeframes::M5, 10), 1);
  EXPECT_EQ(Timeframes::QuickHistoryDays(Timeframes::H1, 90), 9);
  EXPECT_EQ(Timeframes::QuickHistoryDays(Timeframes::H4, 365), 34);
  // The quick load for D1 stops at 200 days, but a shorter history, as in the next line, is loaded
  // whole.
  EXPECT_EQ(Timeframes::QuickHistoryDays(Timeframes::D1, 1460), 200);
  EXPECT_EQ(Timeframes::QuickHistoryDays(Timeframes::D1, 100), 100);
  const std::pair<int, const char*> describe[] = {
      {10, "10 días"}, {60, "60 días"},  {90, "3 meses"}, {100, "100 días"}, {180, "6 meses"},
      {365, "1 año"},  {1460, "4 años"}, {547, "1 año"},  {30, "30 días"},   {1, "1 día"}};
  // Whole years are cut rather than rounded, so 547 days give one year. Months appear from 90 days
  // on for multiples of 30; 60 and 100 stay in days.
  for (auto [days, text] : describe) EXPECT_EQ(Timeframes::DescribeHistoryDays(days), text);
  // Values outside 1 to 3650 fall back to the timeframe's own default, which is 10 days for M5,
  // instead of being clamped to the nearest limit.
  EXPECT_EQ(Timeframes::EffectiveHistoryDays(Timeframes::M5, 0), 10);
  EXPECT_EQ(Timeframes::EffectiveHistoryDays(Timeframes::M5, -1), 10);
  EXPECT_EQ(Timeframes::EffectiveHistoryDays(Timeframes::M5, 3651), 10);
  EXPECT_EQ(Timeframes::EffectiveHistoryDays(Timeframes::M5, 3650), 3650);
}

std::string Codes(const std::vector<const Timeframe*>& list) {
  std::string out;
  // Each code is followed by a space, the last one too, which is why the expected strings end in
  // one.
  for (const Timeframe* tf : list) out += std::string(tf->Code) + " ";
  return out;
}

TEST(TimeframeTest, QuickTimeframes) {
  // The default pair is the current timeframe and a longer one. W1 has none above it, so it is
  // paired with D1 below.
  EXPECT_EQ(Codes(QuickTimeframes::Default(Timeframes::M5)), "M5 M15 ");
  EXPECT_EQ(Codes(QuickTimeframes::Default(Timeframes::W1)), "D1 W1 ");
  EXPECT_EQ(Codes(QuickTimeframes::Default(Timeframes::M2)), "M2 M5 ");
  EXPECT_EQ(Codes(QuickTimeframes::Default(Timeframes::H8)), "H8 D1 ");
  // Unknown and empty entries are dropped, the current timeframe M15 is added although the text
  // lacks it, and the result is ordered from short to long.
  EXPECT_EQ(Codes(QuickTimeframes::Resolve("H1,foo,,M5", Timeframes::M15)), "M5 M15 H1 ");
  EXPECT_EQ(Codes(QuickTimeframes::Resolve(std::nullopt, Timeframes::W1)), "D1 W1 ");
  // A text that yields no timeframe at all is treated like a missing one and gives the default
  // pair.
  EXPECT_EQ(Codes(QuickTimeframes::Resolve(" , ", Timeframes::M1)), "M1 M5 ");
  // Writing sorts and removes duplicates as well, so the stored text does not depend on the order
  // of the clicks.
  EXPECT_EQ(QuickTimeframes::Serialize({&Timeframes::H1, &Timeframes::M5, &Timeframes::H1}),
            "M5,H1");
  EXPECT_EQ(QuickTimeframes::Add("M5", Timeframes::M5, Timeframes::H4), "M5,H4");
  EXPECT_EQ(QuickTimeframes::Remove("M5,H4", Timeframes::M5, Timeframes::H4), "M5");
}

TEST(TimeframeTest, SideAndLowerTimeframes) {
  const std::tuple<const Timeframe*, const char*, const char*> sides[] = {
      {&Timeframes::M1, "M15", "H4"}, {&Timeframes::M3, "M15", "H4"}, {&Timeframes::M5, "H1", "D1"},
      {&Timeframes::M10, "H1", "D1"}, {&Timeframes::M30, "H4", "D1"}, {&Timeframes::H1, "D1", "D1"},
      {&Timeframes::W1, "D1", "D1"}};
  for (auto [main, first, second] : sides) {
    // The two sides may be the same timeframe, as for H1 and W1, and need not be longer than the
    // main one: W1 gets D1 twice.
    auto [a, b] = SideTimeframes::For(*main);
    EXPECT_EQ(a->Code, first) << main->Code;
    EXPECT_EQ(b->Code, second) << main->Code;
  }
  // Nothing is shorter than M1, so callers have to expect null here.
  EXPECT_EQ(LowerTimeframe::For(Timeframes::M1), nullptr);
  const std::pair<const Timeframe*, const Timeframe*> lower[] = {
      {&Timeframes::M5, &Timeframes::M1},   {&Timeframes::M10, &Timeframes::M5},
      {&Timeframes::M30, &Timeframes::M15}, {&Timeframes::H8, &Timeframes::H4},
      {&Timeframes::D1, &Timeframes::H4},   {&Timeframes::W1, &Timeframes::D1}};
  for (auto [tf, expected] : lower) EXPECT_EQ(LowerTimeframe::For(*tf), expected) << tf->Code;
}

}  // namespace
}  // namespace vc::core
