/*
 * Checks how trades become candles, first from days held in memory and then from day files on
 * disk. BuildDay turns one day into candles counted from its midnight, FromTicks joins several
 * days, and Build does the same over a TickTape with a worker pool, progress reports and a stop
 * token. FromTicks is the reference that the parallel Build must equal. Prices stay whole numbers
 * of ticks until ToFootprint applies the tick size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <stop_token>

#include "TapeFiles.h"
#include "core/replay/CandleSeries.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

constexpr CalendarDate kDay = Date(2025, 3, 14);
constexpr double kDayStart = 1741910400;  // 2025-03-14 00:00 UTC

TickDay DayOf(CalendarDate date, std::vector<int32_t> milliseconds, std::vector<int32_t> prices) {
  // Sized before the milliseconds are moved away, when their length can still be read.
  std::vector<int32_t> volumes(milliseconds.size(), 1);
  return TickDay(date, std::move(milliseconds), std::move(prices), std::move(volumes));
}

TEST(CandleSeriesTest, BucketsTradesFromTheDaysMidnight) {
  const TickDay day =
      DayOf(kDay, {At(0, 0, 0, 5), At(0, 0, 30), At(0, 0, 59, 999), At(0, 1)}, {100, 104, 98, 101});
  const CandleSeries::DayCandles one_minute = CandleSeries::BuildDay(day, 60);
  // The columns are open time, open, high, low, close and first trade. 00:00:59.999 still belongs
  // to the first minute; 00:01 opens the second, whose first trade has index 3.
  EXPECT_EQ(one_minute,
            (CandleSeries::DayCandles{
                {kDayStart, kDayStart + 60}, {100, 101}, {104, 101}, {98, 101}, {98, 101}, {0, 3}}))
      << ToString(one_minute);

  const TickDay morning = DayOf(kDay, {At(10, 3), At(10, 7)}, {1, 2});
  // A candle opens at its bucket, not at its first trade: 10:03 gives 10:00 (36000 s) and 10:07
  // gives 10:05 (36300 s).
  EXPECT_EQ(CandleSeries::BuildDay(morning, 300).OpenTimes,
            (std::vector<double>{kDayStart + 36000, kDayStart + 36300}));
  const TickDay one_minute_only = DayOf(kDay, {At(10, 0), At(10, 0, 30), At(10, 1)}, {1, 2, 3});
  EXPECT_EQ(CandleSeries::BuildDay(one_minute_only, 300).OpenTimes,
            std::vector<double>{kDayStart + 36000});
}

// A day file is outside input: times before its midnight, even first, fall in the buckets
// before it instead of reading a candle that does not exist yet.
TEST(CandleSeriesTest, TimesBeforeTheDaysMidnightFallInTheBucketsBeforeIt) {
  const TickDay day = DayOf(kDay, {-60000, -30000, 5000}, {7, 9, 8});
  // The bucket is rounded down, not toward zero: -30000 / 60000 must give -1, or that trade would
  // join the one at 5000 in the midnight candle.
  const CandleSeries::DayCandles candles = CandleSeries::BuildDay(day, 60);
  EXPECT_EQ(candles, (CandleSeries::DayCandles{
                         {kDayStart - 60, kDayStart}, {7, 8}, {9, 8}, {7, 8}, {9, 8}, {0, 2}}))
      << ToString(candles);
}

TEST(CandleSeriesTest, ATimeframeThatDoesNotDivideTheDayRestartsAtMidnight) {
  const std::vector<TickDay> days = {
      DayOf(kDay, {At(23, 54, 59), At(23, 55), At(23, 59, 59)}, {1, 2, 3}),
      DayOf(Date(2025, 3, 15), {At(0, 0), At(0, 7)}, {4, 5})};
  // 23:48 and 23:55 (cut short by midnight), then 00:00 and 00:07 of the next day.
  const CandleSeries series = CandleSeries::FromTicks(days, 420, 0.25);
  // 420 s fits 205 whole times in a day: 204 x 420 = 85680 is 23:48 and 205 x 420 = 86100 is
  // 23:55, which leaves 300 s for the last candle.
  EXPECT_EQ(series.OpenTimes(), (std::vector<double>{kDayStart + 85680, kDayStart + 86100,
                                                     kDayStart + 86400, kDayStart + 86400 + 420}));
  EXPECT_EQ(series.Close(), (std::vector<int32_t>{1, 3, 4, 5}));
  EXPECT_EQ(series.DayIndex(), (std::vector<int32_t>{0, 0, 1, 1}));
  // The index restarts with each day, so it has to be read together with DayIndex.
  EXPECT_EQ(series.FirstTick(), (std::vector<int32_t>{0, 1, 0, 1}));
}

TEST(CandleSeriesTest, FromTicksKeepsADayWithoutTradesAndToFootprintGivesPrices) {
  const std::vector<TickDay> days = {DayOf(kDay, {}, {}),
                                     DayOf(Date(2025, 3, 15), {At(9, 30)}, {20001})};
  const CandleSeries series = CandleSeries::FromTicks(days, 60, 0.25);
  // The day without trades keeps its place, so the only candle points to day 1.
  EXPECT_EQ(series.Days(), (std::vector<CalendarDate>{kDay, Date(2025, 3, 15)}));
  ASSERT_EQ(series.Count(), 1);
  EXPECT_EQ(series.DayIndex(), std::vector<int32_t>{1});
  const FootprintCandle candle = series.ToFootprint(0);
  // 20001 ticks x 0.25 = 5000.25.
  EXPECT_EQ(candle,
            FootprintCandle(kDayStart + 86400 + 34200, 5000.25, 5000.25, 5000.25, 5000.25, 0.25));
  EXPECT_THROW(series.ToFootprint(1), ArgumentOutOfRangeError);
  EXPECT_THROW(CandleSeries::FromTicks(days, 0, 0.25), ArgumentOutOfRangeError);
}

class CandleSeriesBuildTest : public ::testing::Test {
 protected:
  // Trades of a few hours for each day, different every day, in ascending milliseconds.
  void WriteDays(int count) {
    for (int d = 0; d < count; ++d) {
      std::vector<std::array<int32_t, 3>> records;
      int32_t milliseconds = At(1, 0) + d * 7000;
      for (int i = 0; i < 500; ++i) {
        // Each step adds 1 to 40000 ms, so times strictly rise and 500 trades span at most 20000
        // s, about 5.6 hours from 01:00, which keeps them within the day.
        milliseconds += 1 + (i * 7919 + d * 104729) % 40000;
        records.push_back({milliseconds, 20000 + (i * 31 + d * 17) % 61 - 30, 1 + i % 3});
      }
      const CalendarDate date{std::chrono::sys_days(kDay) + std::chrono::days(d)};
      folder_.WriteRecords("MES_" + DayStamp(date) + ".bin", records);
    }
  }

  // Meant for folders whose listed days can all be read: value() throws on a day without a result.
  std::vector<TickDay> ReadAll(const TickTape& tape) const {
    std::vector<TickDay> days;
    for (CalendarDate day : tape.Days()) days.push_back(tape.Read(day).value());
    return days;
  }

  TapeFolder folder_;
};

TEST_F(CandleSeriesBuildTest, ParallelBuildEqualsTheSequentialOneAndReportsEveryDay) {
  WriteDays(12);
  const TickTape tape(folder_.Path(), "MES");
  const CandleSeries expected = CandleSeries::FromTicks(ReadAll(tape), 60, 0.25);
  // Guards against a trivial pass, as two empty series would also be equal.
  ASSERT_GT(expected.Count(), 12 * 10);
  for (int workers : {1, 3, WorkerPool::DefaultWorkerCount()}) {
    std::mutex lock;
    std::vector<ReplayProgress> reports;
    const CandleSeries built = CandleSeries::Build(
        tape, kDay, Date(2026, 1, 1), 60, 0.25,
        [&](const ReplayProgress& progress) {
          // Several workers may report at the same moment, and push_back is not made for that.
          std::lock_guard guard(lock);
          reports.push_back(progress);
        },
        {}, WorkerPool(workers));
    EXPECT_EQ(built, expected) << workers;
    ASSERT_EQ(reports.size(), 12u);
    std::set<std::string> messages;
    for (const ReplayProgress& report : reports) messages.insert(report.Message);
    // Nothing here relies on the order of arrival: the messages must all differ, the final one
    // must be among them, and the highest fraction is taken instead of the last.
    EXPECT_EQ(messages.size(), 12u);
    EXPECT_TRUE(messages.contains("Leyendo ticks y construyendo velas (12 de 12 días)"));
    EXPECT_EQ(std::max_element(reports.begin(), reports.end(),
                               [](const auto& a, const auto& b) { return a.Fraction < b.Fraction; })
                  ->Fraction,
              1.0);
  }
}

TEST_F(CandleSeriesBuildTest, LeavesOutMissingAndShortDaysAndHonoursTheRange) {
  WriteDays(4);  // 14 to 17 March
  fs::remove(folder_.PathOf("MES_20250315.bin"));
  // The tape lists the folder when it is built, so this line must stay between the two changes:
  // the 15th is gone before the listing, while the 16th is listed and turns out short only on
  // reading.
  const TickTape tape(folder_.Path(), "MES");
  folder_.WriteRaw("MES_20250316.bin", std::string(11, '\0'));  // shrank after the listing
  const CandleSeries series = CandleSeries::Build(tape, kDay, Date(2025, 3, 17), 300, 0.25, {}, {});
  EXPECT_EQ(series.Days(), (std::vector<CalendarDate>{kDay, Date(2025, 3, 17)}));
  const std::vector<int32_t>& day_index = series.DayIndex();
  ASSERT_FALSE(day_index.empty());
  EXPECT_EQ(day_index.front(), 0);
  EXPECT_EQ(day_index.back(), 1);
  EXPECT_TRUE(std::is_sorted(day_index.begin(), day_index.end()));

  // Both ends of the range are included. A reversed range or one without files gives an empty
  // series, not an error.
  const CandleSeries inner =
      CandleSeries::Build(tape, Date(2025, 3, 17), Date(2025, 3, 17), 300, 0.25, {}, {});
  EXPECT_EQ(inner.Days(), std::vector<CalendarDate>{Date(2025, 3, 17)});
  EXPECT_EQ(CandleSeries::Build(tape, Date(2025, 3, 17), kDay, 60, 0.25, {}, {}).Count(), 0);
  EXPECT_EQ(
      CandleSeries::Build(tape, Date(2024, 1, 1), Date(2024, 12, 31), 60, 0.25, {}, {}).Count(), 0);
}

TEST_F(CandleSeriesBuildTest, AStopRequestCancelsTheBuild) {
  WriteDays(3);
  const TickTape tape(folder_.Path(), "MES");
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_THROW(
      CandleSeries::Build(tape, kDay, Date(2025, 12, 31), 60, 0.25, {}, stopped.get_token()),
      OperationCanceledError);

  // One worker makes the count certain: the stop requested in the first report takes effect before
  // a second day is reported.
  std::stop_source midway;
  int reports = 0;
  EXPECT_THROW(CandleSeries::Build(
                   tape, kDay, Date(2025, 12, 31), 60, 0.25,
                   [&](const ReplayProgress&) {
                     ++reports;
                     midway.request_stop();
                   },
                   midway.get_token(), WorkerPool(1)),
               OperationCanceledError);
  EXPECT_EQ(reports, 1);
}

TEST_F(CandleSeriesBuildTest, AFailedDayEndsTheBuildWithItsError) {
  WriteDays(3);
  const TickTape tape(folder_.Path(), "MES");
  // The listed file is now a folder: reading it fails.
  fs::remove(folder_.PathOf("MES_20250315.bin"));
  // The tape still lists the day, but a folder cannot be read as a file. Unlike a short file,
  // which is skipped, this error must reach the caller of Build.
  fs::create_directory(folder_.PathOf("MES_20250315.bin"));
  EXPECT_THROW(CandleSeries::Build(tape, kDay, Date(2025, 12, 31), 60, 0.25, {}, {}, WorkerPool(2)),
               FileError);
}

}  // namespace
}  // namespace vc::core
