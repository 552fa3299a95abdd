#pragma once

#include <QTimeZone>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/journal/ClosedTrade.h"
#include "core/util/DayStamp.h"
#include "core/util/TimeSpan.h"

// The values the journal statistics hand to the diary. Two numbers compare equal when both are
// not-a-number; every record has a text form naming the type and its members in order.
namespace vc::core {

// Which trades the diary shows. An absent or empty set keeps everything; the sets compare
// ordinally (case-sensitive).
struct JournalFilter {
  std::optional<CalendarDate> From;               // first local exit day kept
  std::optional<CalendarDate> To;                 // last local exit day kept
  std::optional<std::set<std::string>> Accounts;  // AccountNames kept
  std::optional<std::set<std::string>> Symbols;   // TradedSymbols kept

  // The exit day in the zone lies within the bounds and the account and traded symbol are kept.
  // Throws std::out_of_range for an exit time outside the calendar.
  bool Matches(const ClosedTrade& trade, const QTimeZone& zone) const;

  bool operator==(const JournalFilter&) const = default;
};

// One local calendar day: the sum and count of the trades that exited on it.
struct DayResult {
  CalendarDate Date{};
  double Pnl = 0;
  int32_t Trades = 0;

  bool operator==(const DayResult& other) const;
};

// One group of trades; a win is a trade with Dollars above 0.
struct BucketResult {
  std::string Label;
  double Pnl = 0;
  int32_t Trades = 0;
  int32_t Wins = 0;

  // Wins over Trades; 0 without trades.
  double WinRate() const { return Trades == 0 ? 0.0 : static_cast<double>(Wins) / Trades; }

  bool operator==(const BucketResult& other) const;
};

// One row of a month calendar, Monday first; a day outside the month or without trades is none.
struct CalendarWeek {
  std::array<std::optional<DayResult>, 7> Days;
  double Pnl = 0;
  int32_t Trades = 0;

  bool operator==(const CalendarWeek& other) const;
};

// The figures of a set of trades (gross dollars, no commissions). Ratios without a loss are
// +infinity when something was won and 0 when nothing was.
struct JournalSummary {
  int32_t Trades = 0;
  int32_t Wins = 0;
  int32_t Losses = 0;
  int32_t BreakEven = 0;
  double NetPnl = 0;
  double GrossProfit = 0;
  double GrossLoss = 0;  // positive or 0
  double WinRate = 0;    // fraction 0..1
  double ProfitFactor = 0;
  double AverageWin = 0;
  double AverageLoss = 0;  // positive or 0
  double AverageTrade = 0;
  double LargestWin = 0;
  double LargestLoss = 0;  // negative or 0
  double WinLossRatio = 0;
  double MaxDrawdown = 0;
  int32_t MaxConsecutiveWins = 0;
  int32_t MaxConsecutiveLosses = 0;
  int32_t LongTrades = 0;
  int32_t ShortTrades = 0;
  double LongPnl = 0;
  double ShortPnl = 0;
  TimeSpan AverageHold{0};
  int32_t Contracts = 0;
  int32_t TradingDays = 0;
  int32_t WinningDays = 0;
  int32_t LosingDays = 0;
  double BestDay = 0;
  double WorstDay = 0;

  bool operator==(const JournalSummary& other) const;
};

// One point of the diary's cumulative curve: a trade's exit (Unix seconds) and the sum of the
// Dollars up to and including it.
struct JournalEquityPoint {
  double Time = 0;
  double Amount = 0;

  bool operator==(const JournalEquityPoint& other) const;
};

// "dd/MM/yyyy".
std::string ShortDateText(CalendarDate date);

std::string ToString(const JournalFilter& filter);
std::string ToString(const DayResult& day);
std::string ToString(const BucketResult& bucket);
std::string ToString(const CalendarWeek& week);
std::string ToString(const JournalSummary& summary);
std::string ToString(const JournalEquityPoint& point);

}  // namespace vc::core
