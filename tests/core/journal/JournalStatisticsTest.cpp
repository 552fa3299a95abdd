/*
 * Computes statistics, groupings, calendars and filters over trade lists held in memory and
 * compares them with results worked out by hand. Trade turns a wished dollar result into an entry
 * and an exit price, and Results lines such trades up an hour apart; single fields are then
 * changed where a case needs it. The time zone passed to a call decides which day or hour a trade
 * belongs to, so one list can group differently in Madrid and in UTC.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/journal/JournalStatistics.h"

namespace vc::core {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

const QTimeZone kMadrid("Europe/Madrid");
constexpr double kInfinity = std::numeric_limits<double>::infinity();

CalendarDate Date(int y, unsigned m, unsigned d) { return CalendarDate{year{y}, month{m}, day{d}}; }

// Unix seconds of a Madrid wall-clock time.
double Madrid(int y, int m, int d, int hour, int minute = 0) {
  return static_cast<double>(
      QDateTime(QDate(y, m, d), QTime(hour, minute), kMadrid).toSecsSinceEpoch());
}

// A trade of one contract at $1 a point whose result is `dollars`, closed at `exit`.
ClosedTrade Trade(double dollars, double exit, std::string symbol = "ES", std::string account = "",
                  bool is_buy = true) {
  ClosedTrade trade;
  // Copied here and moved on the next line; the other way round, Symbol would receive a moved-from
  // string.
  trade.Symbol = symbol;
  trade.TradedSymbol = std::move(symbol);
  trade.IsBuy = is_buy;
  trade.Quantity = 1;
  // The fixed minute makes the average hold 60 seconds and puts a trade closed on the hour into
  // the hour before: an exit at 9:00 is an entry at 8:59.
  trade.EntryTime = exit - 60;
  trade.EntryPrice = 5000;
  trade.ExitTime = exit;
  // At $1 a point the result equals the price move, mirrored for a short: -50 gives 4950 for a
  // long and 5050 for a short.
  trade.ExitPrice = 5000 + (is_buy ? 1 : -1) * dollars;
  trade.TickSize = 0.25;
  trade.PointValue = 1;
  trade.Account = std::move(account);
  return trade;
}

// Trades with these results, one an hour apart on 2 March 2026, in that exit order.
std::vector<ClosedTrade> Results(const std::vector<double>& results) {
  std::vector<ClosedTrade> trades;
  for (size_t i = 0; i < results.size(); ++i) {
    // The hours start at 9, so the list may hold up to 15 results; a sixteenth would ask for hour
    // 24, which QTime does not accept.
    trades.push_back(Trade(results[i], Madrid(2026, 3, 2, 9 + static_cast<int>(i))));
  }
  return trades;
}

// Both groupings return all their buckets even without trades, 24 hours and 7 weekdays from
// Monday, so callers may index them directly. A bucket holds name, result, trades and wins, and
// its win rate is 0 rather than a division by zero.
TEST(JournalStatisticsTest, NoTradesGiveZerosAndEmptyBuckets) {
  const JournalSummary summary = JournalStatistics::Summarize({}, kMadrid);
  EXPECT_EQ(summary, JournalSummary{});
  EXPECT_EQ(summary.ProfitFactor, 0);
  EXPECT_EQ(summary.WinLossRatio, 0);
  EXPECT_EQ(summary.AverageHold.count(), 0);

  const std::vector<BucketResult> hours = JournalStatistics::ByEntryHour({}, kMadrid);
  ASSERT_EQ(hours.size(), 24u);
  EXPECT_EQ(hours.front(), (BucketResult{"00", 0, 0, 0}));
  EXPECT_EQ(hours.back(), (BucketResult{"23", 0, 0, 0}));
  const std::vector<BucketResult> weekdays = JournalStatistics::ByWeekday({}, kMadrid);
  ASSERT_EQ(weekdays.size(), 7u);
  EXPECT_EQ(weekdays[2], (BucketResult{"Mié", 0, 0, 0}));
  EXPECT_EQ(weekdays[2].WinRate(), 0);
}

TEST(JournalStatisticsTest, WinnersOnlyGiveInfiniteRatiosAndNoLosses) {
  const JournalSummary summary = JournalStatistics::Summarize(Results({100, 50, 30}), kMadrid);
  EXPECT_EQ(summary.ProfitFactor, kInfinity);
  EXPECT_EQ(summary.WinLossRatio, kInfinity);
  EXPECT_EQ(summary.AverageLoss, 0);
  EXPECT_EQ(summary.LargestLoss, 0);
  EXPECT_EQ(summary.MaxConsecutiveWins, 3);
}

TEST(JournalStatisticsTest, SummaryOfMixedResults) {
  // +100, -50, -80, +30: the peak of 100 falls to -30.
  std::vector<ClosedTrade> trades = Results({100, -50, -80, 30});
  // Two trades reach the same results by other routes: a short from 5000 to 5050, and 2 contracts
  // x $20 x -2 points = -80. That brings the contracts to 5 and splits the result into 100 - 80 +
  // 30 = 50 long and -50 short.
  trades[1].IsBuy = false;
  trades[1].ExitPrice = 5050;  // short, -50
  trades[2].Quantity = 2;
  trades[2].PointValue = 20;
  trades[2].ExitPrice = 4998;  // long, 2 x -40
  JournalSummary expected;
  expected.Trades = 4;
  expected.Wins = 2;
  expected.Losses = 2;
  expected.NetPnl = 0;
  expected.GrossProfit = 130;
  // Losses are summed and averaged as positive amounts, 50 + 80 = 130 and 130 / 2 = 65, while
  // LargestLoss keeps its sign.
  expected.GrossLoss = 130;
  expected.WinRate = 0.5;
  expected.ProfitFactor = 1;
  expected.AverageWin = 65;
  expected.AverageLoss = 65;
  expected.AverageTrade = 0;
  expected.LargestWin = 100;
  expected.LargestLoss = -80;
  expected.WinLossRatio = 1;
  expected.MaxDrawdown = 130;
  expected.MaxConsecutiveWins = 1;
  expected.MaxConsecutiveLosses = 2;
  expected.LongTrades = 3;
  expected.ShortTrades = 1;
  expected.LongPnl = 50;
  expected.ShortPnl = -50;
  expected.AverageHold = std::chrono::seconds(60);
  expected.Contracts = 5;
  expected.TradingDays = 1;
  // The single day nets exactly 0, so it is a trading day but neither won nor lost.
  expected.WinningDays = 0;
  expected.LosingDays = 0;
  expected.BestDay = 0;
  expected.WorstDay = 0;
  const JournalSummary summary = JournalStatistics::Summarize(trades, kMadrid);
  EXPECT_EQ(summary, expected) << ToString(summary);
}

TEST(JournalStatisticsTest, DrawdownAndRuns) {
  const std::vector<double> mixed = {100, -50, -80, 30};
  EXPECT_EQ(JournalStatistics::MaxDrawdown(mixed), 130);
  // The peak starts at 0 before the first trade, so an opening loss counts in full.
  const std::vector<double> first_loss = {-40};
  EXPECT_EQ(JournalStatistics::MaxDrawdown(first_loss), 40);
  // A zero result ends a winning run without starting a losing one.
  const std::vector<double> interrupted = {1, 1, 0, 1};
  EXPECT_EQ(JournalStatistics::LongestRun(interrupted, true), 2);
  EXPECT_EQ(JournalStatistics::LongestRun(interrupted, false), 0);
}

TEST(JournalStatisticsTest, AnExitBeforeItsEntryHoldsForNoTime) {
  std::vector<ClosedTrade> trades = Results({10, 10});
  // The raw difference would be -500 seconds; counted as 0 it leaves (0 + 90) / 2 = 45.
  trades[0].EntryTime = trades[0].ExitTime + 500;  // counts 0
  trades[1].EntryTime = trades[1].ExitTime - 90;
  EXPECT_EQ(JournalStatistics::Summarize(trades, kMadrid).AverageHold, std::chrono::seconds(45));
}

TEST(JournalStatisticsTest, DaysChangeAtLocalMidnight) {
  // 2 March 2026 is a Monday.
  std::vector<ClosedTrade> trades = {Trade(-20, Madrid(2026, 3, 2, 23, 30)),
                                     Trade(50, Madrid(2026, 3, 3, 0, 30)),
                                     Trade(10, Madrid(2026, 3, 3, 9, 0))};
  // Entered at 22:59 and closed at 23:30, so that the hour bucket is seen to follow the entry and
  // not the exit.
  trades[0].EntryTime = Madrid(2026, 3, 2, 22, 59);
  EXPECT_EQ(JournalStatistics::DailyResults(trades, kMadrid),
            (std::vector<DayResult>{{Date(2026, 3, 2), -20, 1}, {Date(2026, 3, 3), 60, 2}}));
  const std::vector<BucketResult> weekdays = JournalStatistics::ByWeekday(trades, kMadrid);
  EXPECT_EQ(weekdays[0], (BucketResult{"Lun", -20, 1, 0}));
  EXPECT_EQ(weekdays[1], (BucketResult{"Mar", 60, 2, 2}));
  const std::vector<BucketResult> hours = JournalStatistics::ByEntryHour(trades, kMadrid);
  EXPECT_EQ(hours[22], (BucketResult{"22", -20, 1, 0}));
  EXPECT_EQ(hours[0], (BucketResult{"00", 50, 1, 1}));
  EXPECT_EQ(hours[8], (BucketResult{"08", 10, 1, 1}));

  const JournalSummary summary = JournalStatistics::Summarize(trades, kMadrid);
  EXPECT_EQ(summary.TradingDays, 2);
  EXPECT_EQ(summary.WinningDays, 1);
  EXPECT_EQ(summary.LosingDays, 1);
  EXPECT_EQ(summary.BestDay, 60);
  EXPECT_EQ(summary.WorstDay, -20);
  // In UTC both late trades fall on Monday.
  EXPECT_EQ(JournalStatistics::DailyResults(trades, QTimeZone::utc()).size(), 2u);
  // 00:30 in Madrid is 23:30 UTC of the day before.
  EXPECT_EQ(JournalStatistics::ExitDay(trades[1], QTimeZone::utc()), Date(2026, 3, 2));
}

TEST(JournalStatisticsTest, SymbolsByLargestResultAndCurveInExitOrder) {
  const std::vector<ClosedTrade> trades = {
      Trade(200, Madrid(2026, 3, 2, 10), "NQ"), Trade(-500, Madrid(2026, 3, 2, 9), "ES"),
      Trade(100, Madrid(2026, 3, 2, 11), "CL"), Trade(-100, Madrid(2026, 3, 2, 12), "GC")};
  // Ordered by the size of the result regardless of its sign: 500, 200, 100, 100.
  EXPECT_EQ(JournalStatistics::BySymbol(trades),
            (std::vector<BucketResult>{
                {"ES", -500, 1, 0}, {"NQ", 200, 1, 1}, {"CL", 100, 1, 1}, {"GC", -100, 1, 0}}));
  EXPECT_EQ(JournalStatistics::EquityCurve(trades),
            (std::vector<JournalEquityPoint>{{Madrid(2026, 3, 2, 9), -500},
                                             {Madrid(2026, 3, 2, 10), -300},
                                             {Madrid(2026, 3, 2, 11), -200},
                                             {Madrid(2026, 3, 2, 12), -300}}));
}

// Rows run from Monday to Sunday. February 2027 starts on a Monday and fills 4 rows exactly;
// August 2026 starts on a Saturday, so 5 leading days + 31 = 36 cells need 6.
TEST(JournalStatisticsTest, MonthsSpanFourToSixWeeks) {
  EXPECT_EQ(JournalStatistics::CalendarMonth({}, 2027, 2).size(), 4u);
  EXPECT_EQ(JournalStatistics::CalendarMonth({}, 2026, 8).size(), 6u);
  EXPECT_EQ(JournalStatistics::CalendarMonth({}, 2026, 3).size(), 6u);

  // March 2026 starts on a Sunday: its first row begins on Monday 23 February.
  const std::vector<DayResult> days = {{Date(2026, 2, 28), 70, 1},
                                       {Date(2026, 3, 1), 40, 2},
                                       {Date(2026, 3, 3), -10, 1},
                                       {Date(2026, 4, 1), 5, 1}};
  const std::vector<CalendarWeek> weeks = JournalStatistics::CalendarMonth(days, 2026, 3);
  CalendarWeek first;
  // Index 6 is Sunday 1 March. 28 February shares the row but not the month, so its 70 stays out
  // of the totals.
  first.Days[6] = days[1];
  first.Pnl = 40;
  first.Trades = 2;
  EXPECT_EQ(weeks[0], first) << ToString(weeks[0]);
  EXPECT_EQ(weeks[1].Days[1], days[2]);
  EXPECT_EQ(weeks[1].Trades, 1);
  EXPECT_EQ(weeks[5].Days[0], std::nullopt);  // 30 March is in the month, without trades
  EXPECT_EQ(weeks[5].Days[2], std::nullopt);  // 1 April is not
  EXPECT_EQ(weeks[5].Trades, 0);
}

TEST(JournalStatisticsTest, CalendarMonthRefusesBadInput) {
  EXPECT_THROW(JournalStatistics::CalendarMonth({}, 2026, 13), std::out_of_range);
  EXPECT_THROW(JournalStatistics::CalendarMonth({}, 0, 1), std::out_of_range);
  const std::vector<DayResult> twice = {{Date(2026, 3, 3), 1, 1}, {Date(2026, 3, 3), 2, 1}};
  EXPECT_THROW(JournalStatistics::CalendarMonth(twice, 2026, 3), std::invalid_argument);
}

TEST(JournalStatisticsTest, FilterKeepsOneLocalDayAndEveryAccountForAnEmptySet) {
  const std::vector<ClosedTrade> trades = {Trade(1, Madrid(2026, 3, 3, 0, 0), "ES", "A"),
                                           Trade(2, Madrid(2026, 3, 2, 23, 59), "NQ", "B"),
                                           Trade(3, Madrid(2026, 3, 3, 23, 59), "ES"),
                                           Trade(4, Madrid(2026, 3, 4, 0, 0), "ES", "A")};
  // Both ends of the range are included, so 00:00 and 23:59 of 3 March pass while the minute
  // before and the midnight after do not.
  JournalFilter one_day{Date(2026, 3, 3), Date(2026, 3, 3), std::set<std::string>{}, std::nullopt};
  EXPECT_EQ(JournalStatistics::Filter(trades, one_day, kMadrid),
            (std::vector<ClosedTrade>{trades[0], trades[2]}));

  // Accounts are matched by the name shown, so "Simulado" finds the third trade, which was given
  // no account of its own.
  const JournalFilter accounts{std::nullopt, std::nullopt, std::set<std::string>{"A", "Simulado"},
                               std::set<std::string>{"ES"}};
  // Sorted by exit time.
  EXPECT_EQ(JournalStatistics::Filter(trades, accounts, kMadrid),
            (std::vector<ClosedTrade>{trades[0], trades[2], trades[3]}));
  const JournalFilter lower_case{std::nullopt, std::nullopt, std::nullopt,
                                 std::set<std::string>{"es"}};
  EXPECT_TRUE(JournalStatistics::Filter(trades, lower_case, kMadrid).empty());
}

TEST(JournalStatisticsTest, InstantsAreTruncatedAndBoundedByTheCalendar) {
  // Truncated toward zero, not rounded: both stay on 1 January 1970 in UTC.
  ClosedTrade trade = Trade(1, 86'399.9999);
  // Rounded to whole seconds, 86,399.9999 would become 86,400, the first second of 2 January.
  EXPECT_EQ(JournalStatistics::ExitDay(trade, QTimeZone::utc()), Date(1970, 1, 1));
  // Rounding down would give -1, the last second of 1969.
  trade.ExitTime = -0.0005;
  EXPECT_EQ(JournalStatistics::ExitDay(trade, QTimeZone::utc()), Date(1970, 1, 1));
  // 1e15 seconds is over 31 million years, past the last year std::chrono::year can hold, so it is
  // refused and not wrapped.
  trade.ExitTime = 1e15;
  EXPECT_THROW(JournalStatistics::ExitDay(trade, kMadrid), std::out_of_range);
  trade.ExitTime = 1000;
  trade.EntryTime = -1e15;
  const std::vector<ClosedTrade> trades = {trade};
  EXPECT_THROW(JournalStatistics::ByEntryHour(trades, kMadrid), std::out_of_range);
}

}  // namespace
}  // namespace vc::core
