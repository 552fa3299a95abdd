#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/replay/ReplayTrade.h"
#include "core/util/TimeSpan.h"

namespace vc::core {

// One row of a grouped table of trades.
struct PeriodStats {
  std::string Label;
  int32_t Trades = 0;
  int32_t Wins = 0;  // NetDollars > 0
  double NetDollars = 0;
  double MeanTicks = 0;  // mean of GrossTicks

  bool operator==(const PeriodStats&) const = default;
};

// One point of the equity curve: a trade's exit (UTC milliseconds since the Unix epoch) and the
// sum of NetDollars up to and including it. The curve starts from 0, not from the capital.
struct EquityPoint {
  int64_t Time = 0;
  double NetDollars = 0;

  bool operator==(const EquityPoint&) const = default;
};

// The summary of a back-test's trades; days, months and hours are Madrid time.
struct ReplayStats {
  int32_t Trades = 0;
  int32_t Wins = 0;
  int32_t Losses = 0;  // a trade of exactly 0 is neither
  double WinRate = 0;  // 0 to 1
  double GrossTicks = 0;
  double NetDollars = 0;
  double CommissionsDollars = 0;
  double ProfitFactor = 0;  // +∞ with winners and no losers
  double AverageWinDollars = 0;
  double AverageLossDollars = 0;  // negative
  double ExpectancyDollars = 0;
  double MeanTicksPerTrade = 0;
  double TicksStandardDeviation = 0;  // sample deviation
  double TicksConfidence95 = 0;       // half-width
  double MaxDrawdownDollars = 0;      // from a running peak starting at 0
  int32_t MaxLosingStreak = 0;
  double BestDayDollars = 0;
  double WorstDayDollars = 0;
  int32_t TradingDays = 0;
  double AverageFavorableTicks = 0;
  double AverageAdverseTicks = 0;
  std::vector<PeriodStats> ByMonth;  // "2025-03", by exit
  std::vector<PeriodStats> ByHour;   // "09:00", by entry
  std::vector<PeriodStats> BySide;   // "Corto", "Largo"
  std::vector<EquityPoint> Equity;   // one point per trade, in exit order

  bool operator==(const ReplayStats&) const = default;
};

// The outcome of one back-test run.
struct ReplayResult {
  std::vector<ReplayTrade> Trades;  // in closing order
  ReplayStats Stats;
  ReplayCounters Counters;
  int32_t Candles = 0;  // candles simulated
  int32_t Days = 0;     // days with candles
  TimeSpan Elapsed{};   // wall-clock time of the whole run; zero when simulated without the engine

  bool operator==(const ReplayResult&) const = default;
};

std::string ToString(const PeriodStats& stats);
std::string ToString(const EquityPoint& point);
std::string ToString(const ReplayStats& stats);
std::string ToString(const ReplayResult& result);

}  // namespace vc::core
