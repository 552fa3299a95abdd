/*
 * Computes replay statistics from hand-made trades and compares them with sums worked out by hand.
 * TradeOf supplies a trade from its net result, exit time and ticks, and each test hands a list to
 * ReplayStatistics::Compute together with the round-trip commission. Equity, drawdown and streaks
 * depend on the order of exits, so several cases shuffle the trades or give them equal times.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/replay/ReplayStatistics.h"

namespace vc::core {
namespace {

constexpr int64_t kMarch10 = 1741564800000;  // 2025-03-10 00:00 UTC
constexpr int64_t kHour = 3'600'000;

// The net result is taken as final, commission included. Trades made with the default exit time
// all close at the same moment, so only their place in the list orders them.
ReplayTrade TradeOf(double net, int64_t exit_time = kMarch10 + 10 * kHour, double ticks = 0) {
  ReplayTrade trade;
  trade.NetDollars = net;
  trade.GrossTicks = ticks;
  trade.EntryTime = exit_time - 60'000;
  trade.ExitTime = exit_time;
  return trade;
}

TEST(ReplayStatisticsTest, SumsEquityDrawdownStreakAndProfitFactorInExitOrder) {
  const std::vector<ReplayTrade> trades = {
      TradeOf(100, kMarch10 + 10 * kHour, 80), TradeOf(-50, kMarch10 + 11 * kHour, -40),
      TradeOf(-80, kMarch10 + 12 * kHour, -64), TradeOf(20, kMarch10 + 36 * kHour, 16)};
  // Given out of order: the exit times decide.
  const std::vector<ReplayTrade> shuffled = {trades[2], trades[0], trades[3], trades[1]};
  // The commission is only totalled, 4 × 1.6 = 6.4, and not taken from the net results a second
  // time.
  const ReplayStats stats = ReplayStatistics::Compute(shuffled, 1.6);
  EXPECT_EQ(stats.Trades, 4);
  EXPECT_EQ(stats.Wins, 2);
  EXPECT_EQ(stats.Losses, 2);
  EXPECT_EQ(stats.WinRate, 0.5);
  EXPECT_EQ(stats.NetDollars, -10);
  EXPECT_DOUBLE_EQ(stats.CommissionsDollars, 6.4);
  EXPECT_DOUBLE_EQ(stats.ProfitFactor, 120.0 / 130.0);
  // From the peak of 100 the equity falls over 50 to −30, a drop of 130.
  EXPECT_EQ(stats.MaxDrawdownDollars, 130);
  EXPECT_EQ(stats.MaxLosingStreak, 2);
  EXPECT_EQ(stats.AverageWinDollars, 60);
  EXPECT_EQ(stats.AverageLossDollars, -65);
  // (80 − 40 − 64 + 16) / 4 = −2.
  EXPECT_EQ(stats.MeanTicksPerTrade, -2);
  EXPECT_GT(stats.TicksStandardDeviation, 0);
  // The half width is 1.96 deviations over the root of the number of trades, here √4 = 2.
  EXPECT_DOUBLE_EQ(stats.TicksConfidence95, 1.96 * stats.TicksStandardDeviation / 2);
  ASSERT_EQ(stats.Equity.size(), 4u);
  EXPECT_EQ(stats.Equity[0], (EquityPoint{kMarch10 + 10 * kHour, 100}));
  EXPECT_EQ(stats.Equity[1].NetDollars, 50);
  EXPECT_EQ(stats.Equity[2].NetDollars, -30);
  EXPECT_EQ(stats.Equity[3].NetDollars, -10);
  // The first three exits fall on 10 March and sum to −30; the one at 36 hours falls on 11 March
  // with 20.
  EXPECT_EQ(stats.TradingDays, 2);
  EXPECT_EQ(stats.BestDayDollars, 20);
  EXPECT_EQ(stats.WorstDayDollars, -30);
}

TEST(ReplayStatisticsTest, EdgeCasesOfDrawdownProfitFactorAndSpread) {
  // The drawdown counts from a starting equity of 0, so a first loss shows in full.
  EXPECT_EQ(ReplayStatistics::Compute(std::vector{TradeOf(-40)}, 0).MaxDrawdownDollars, 40);

  const ReplayStats winners = ReplayStatistics::Compute(std::vector{TradeOf(10), TradeOf(5)}, 0);
  // Without losses the profit factor is infinite, while the average loss stays 0.
  EXPECT_EQ(winners.ProfitFactor, std::numeric_limits<double>::infinity());
  EXPECT_EQ(winners.AverageLossDollars, 0);
  EXPECT_EQ(winners.MaxLosingStreak, 0);

  // A zero trade is neither a win nor a loss, counts in the rate and ends a losing streak.
  const ReplayStats zero =
      ReplayStatistics::Compute(std::vector{TradeOf(-5, kMarch10 + 1), TradeOf(0, kMarch10 + 2),
                                            TradeOf(-5, kMarch10 + 3), TradeOf(7, kMarch10 + 4)},
                                0);
  EXPECT_EQ(zero.Wins, 1);
  EXPECT_EQ(zero.Losses, 2);
  EXPECT_EQ(zero.WinRate, 0.25);
  EXPECT_EQ(zero.MaxLosingStreak, 1);

  // One trade has no spread, so the deviation and the interval are 0.
  const ReplayStats one = ReplayStatistics::Compute(std::vector{TradeOf(3, kMarch10, 4)}, 0);
  EXPECT_EQ(one.TicksStandardDeviation, 0);
  EXPECT_EQ(one.TicksConfidence95, 0);

  const ReplayStats none = ReplayStatistics::Compute(std::vector<ReplayTrade>{}, 1.6);
  // No trades give the default values, whatever the commission.
  EXPECT_EQ(none, ReplayStats{});
}

TEST(ReplayStatisticsTest, GroupsByMadridMonthEntryHourAndSide) {
  ReplayTrade april = TradeOf(10, 1743463800000);  // 2025-03-31 23:30 UTC, 01:30 in Madrid
  april.Side = Side::Sell;
  ReplayTrade july = TradeOf(-4, 1752156000000);  // exits 2025-07-10 14:00 UTC
  july.EntryTime = 1752156300000;                 // entered 14:05 UTC, 16:05 in Madrid
  const ReplayStats stats = ReplayStatistics::Compute(std::vector{april, july}, 0);
  // The first exit is still in March by UTC, so the label 2025-04 shows that Madrid time decides.
  EXPECT_EQ(stats.ByMonth,
            (std::vector<PeriodStats>{{"2025-04", 1, 1, 10, 0}, {"2025-07", 1, 0, -4, 0}}));
  ASSERT_EQ(stats.ByHour.size(), 2u);
  // The second entry is at 14:05 UTC; in summer Madrid is two hours ahead, which puts it in the
  // 16:00 group.
  EXPECT_EQ(stats.ByHour[1].Label, "16:00");
  EXPECT_EQ(stats.BySide,
            (std::vector<PeriodStats>{{"Corto", 1, 1, 10, 0}, {"Largo", 1, 0, -4, 0}}));
  EXPECT_EQ(stats.TradingDays, 2);
}

TEST(ReplayStatisticsTest, KeepsTheClosingOrderOfTradesWithEqualExitTimes) {
  const std::vector<ReplayTrade> trades = {TradeOf(-30), TradeOf(50), TradeOf(-10)};
  const ReplayStats stats = ReplayStatistics::Compute(trades, 0);
  ASSERT_EQ(stats.Equity.size(), 3u);
  // Running sums in the given order are −30, 20 and 10. Were the 50 moved to the front, they would
  // be 50, 20 and 10 and the drawdown 40 instead of 30.
  EXPECT_EQ(stats.Equity[0].NetDollars, -30);
  EXPECT_EQ(stats.Equity[1].NetDollars, 20);
  EXPECT_EQ(stats.Equity[2].NetDollars, 10);
  EXPECT_EQ(stats.MaxDrawdownDollars, 30);
}

}  // namespace
}  // namespace vc::core
