/*
 * Reduces a list of closed trades to totals, averages, spread, drawdown and breakdown rows.
 * Compute works on a copy sorted by exit time, since the equity curve, the drawdown and the losing
 * streak depend on that order. One pass adds up the sums and the ratios follow from them; a later
 * pass works out Madrid dates for the best and worst day and for the month and hour keys from
 * which Group builds its rows.
 */
#include "core/replay/ReplayStatistics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "core/strategies/MadridSession.h"

namespace vc::core {
namespace {

double Mean(double sum, size_t n) { return n ? sum / static_cast<double>(n) : 0; }

// Takes days since 1970-01-01: day 31 is 1 February, so "1970-02". The zero padding makes Group's
// byte order chronological.
std::string MonthText(int64_t madrid_day) {
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{madrid_day}}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()));
  return text;
}

// Cuts to the full hour: 09:45 gives "09:00".
std::string HourText(int64_t madrid_millis) {
  const auto hour = static_cast<int>(ZoneConverter::TimeOfDayMillis(madrid_millis) / 3'600'000);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:00", hour);
  return text;
}

}  // namespace

// The key is called once per trade with a reference into the given span, which the position lookup
// in Compute relies on.
std::vector<PeriodStats> ReplayStatistics::Group(
    std::span<const ReplayTrade> trades,
    const std::function<std::string(const ReplayTrade&)>& key) {
  struct Sums {
    int32_t Trades = 0;
    int32_t Wins = 0;
    double Net = 0;
    double Ticks = 0;
  };
  std::map<std::string, Sums> groups;  // std::string orders by bytes: the ordinal order
  for (const ReplayTrade& trade : trades) {
    Sums& sums = groups[key(trade)];
    sums.Trades += 1;
    if (trade.NetDollars > 0) sums.Wins += 1;
    sums.Net += trade.NetDollars;
    sums.Ticks += trade.GrossTicks;
  }
  std::vector<PeriodStats> rows;
  rows.reserve(groups.size());
  for (const auto& [label, sums] : groups) {
    rows.push_back({label, sums.Trades, sums.Wins, sums.Net,
                    Mean(sums.Ticks, static_cast<size_t>(sums.Trades))});
  }
  return rows;
}

ReplayStats ReplayStatistics::Compute(std::span<const ReplayTrade> given,
                                      double commission_per_trade) {
  std::vector<ReplayTrade> trades(given.begin(), given.end());
  // Stable, so trades that left at the same millisecond keep the order given.
  std::stable_sort(trades.begin(), trades.end(), [](const ReplayTrade& a, const ReplayTrade& b) {
    return a.ExitTime < b.ExitTime;
  });
  const size_t n = trades.size();
  ReplayStats stats;
  stats.Trades = static_cast<int32_t>(n);
  if (n == 0) return stats;

  double won = 0, lost = 0, ticks = 0, favorable = 0, adverse = 0;
  // The peak starts at 0, so a loss from the very start is already drawdown: nets of −50, +30 and
  // −40 give equity −50, −20 and −60 and a drawdown of 60.
  double equity = 0, peak = 0;
  int32_t streak = 0;
  stats.Equity.reserve(n);
  for (const ReplayTrade& trade : trades) {
    if (trade.NetDollars > 0) {
      stats.Wins += 1;
      won += trade.NetDollars;
    } else if (trade.NetDollars < 0) {
      stats.Losses += 1;
      lost -= trade.NetDollars;
    }
    ticks += trade.GrossTicks;
    stats.NetDollars += trade.NetDollars;
    favorable += trade.MaxFavorableTicks;
    adverse += trade.MaxAdverseTicks;

    equity += trade.NetDollars;
    peak = std::max(peak, equity);
    stats.MaxDrawdownDollars = std::max(stats.MaxDrawdownDollars, peak - equity);
    // A break-even trade ends the streak, though it counts as neither a win nor a loss.
    streak = trade.NetDollars < 0 ? streak + 1 : 0;
    stats.MaxLosingStreak = std::max(stats.MaxLosingStreak, streak);
    stats.Equity.push_back({trade.ExitTime, equity});
  }
  stats.WinRate = static_cast<double>(stats.Wins) / static_cast<double>(n);
  stats.GrossTicks = ticks;
  stats.CommissionsDollars = commission_per_trade * static_cast<double>(n);
  // Wins without a loss give infinity; without either the factor is 0.
  stats.ProfitFactor =
      lost > 0 ? won / lost : (won > 0 ? std::numeric_limits<double>::infinity() : 0.0);
  stats.AverageWinDollars = stats.Wins ? won / stats.Wins : 0;
  stats.AverageLossDollars = stats.Losses ? -lost / stats.Losses : 0;
  stats.ExpectancyDollars = stats.NetDollars / static_cast<double>(n);
  stats.MeanTicksPerTrade = ticks / static_cast<double>(n);
  // The sample deviation divides by n − 1 and so needs two trades. Ticks of 4 and 8 have mean 6
  // and deviation √8 ≈ 2.83, and the half-width is 1.96 × 2.83 / √2 ≈ 3.92.
  if (n >= 2) {
    double squares = 0;
    for (const ReplayTrade& trade : trades) {
      const double deviation = trade.GrossTicks - stats.MeanTicksPerTrade;
      squares += deviation * deviation;
    }
    stats.TicksStandardDeviation = std::sqrt(squares / static_cast<double>(n - 1));
    stats.TicksConfidence95 =
        1.96 * stats.TicksStandardDeviation / std::sqrt(static_cast<double>(n));
  }
  stats.AverageFavorableTicks = favorable / static_cast<double>(n);
  stats.AverageAdverseTicks = adverse / static_cast<double>(n);

  MadridSession madrid;
  std::map<int64_t, double> days;
  std::vector<std::string> months, hours;
  months.reserve(n);
  hours.reserve(n);
  for (const ReplayTrade& trade : trades) {
    // Days and months go by the exit, hours by the entry.
    const int64_t exit_day = madrid.Day(trade.ExitTime);
    days[exit_day] += trade.NetDollars;
    months.push_back(MonthText(exit_day));
    hours.push_back(HourText(madrid.MadridTime(trade.EntryTime)));
  }
  stats.TradingDays = static_cast<int32_t>(days.size());
  // With at least one trade there is at least one day, so the loop replaces both infinities.
  stats.BestDayDollars = -std::numeric_limits<double>::infinity();
  stats.WorstDayDollars = std::numeric_limits<double>::infinity();
  for (const auto& [day, net] : days) {
    stats.BestDayDollars = std::max(stats.BestDayDollars, net);
    stats.WorstDayDollars = std::min(stats.WorstDayDollars, net);
  }
  // The keys were worked out once per trade, in the sorted order; look them up by position.
  const auto position = [&](const ReplayTrade& trade) {
    // Works only for elements of trades itself; a copied trade would not give a usable index.
    return static_cast<size_t>(&trade - trades.data());
  };
  stats.ByMonth = Group(trades, [&](const ReplayTrade& t) { return months[position(t)]; });
  stats.ByHour = Group(trades, [&](const ReplayTrade& t) { return hours[position(t)]; });
  stats.BySide = Group(trades, [](const ReplayTrade& t) {
    return std::string(t.Side == Side::Sell ? "Corto" : "Largo");
  });
  return stats;
}

}  // namespace vc::core
