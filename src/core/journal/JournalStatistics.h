#pragma once

#include <QTimeZone>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/journal/ClosedTrade.h"
#include "core/journal/JournalRecords.h"

namespace vc::core {

// The figures, groupings and calendar of the diary, from closed trades: pure functions without
// state, each building new values. Money is the trades' gross Dollars. Days and hours are those
// of the given zone (the diary passes the computer's), so a trade belongs to the local day of
// its exit. An instant is the time in seconds times 1,000 truncated toward zero to whole
// milliseconds; one outside the years 1 to 9999 makes ExitDay and ByEntryHour throw
// std::out_of_range.
class JournalStatistics {
 public:
  static constexpr std::array<std::string_view, 7> WeekdayNames = {"Lun", "Mar", "Mié", "Jue",
                                                                   "Vie", "Sáb", "Dom"};

  static CalendarDate ExitDay(const ClosedTrade& trade, const QTimeZone& zone);
  // The matching trades by exit time; equal exit times keep their input order.
  static std::vector<ClosedTrade> Filter(std::span<const ClosedTrade> trades,
                                         const JournalFilter& filter, const QTimeZone& zone);
  static JournalSummary Summarize(std::span<const ClosedTrade> trades, const QTimeZone& zone);
  // The largest fall from a running peak that starts at 0, so early losses count.
  static double MaxDrawdown(std::span<const double> results);
  // The longest unbroken run of results above 0 (wins) or below 0; a 0 ends any run.
  static int32_t LongestRun(std::span<const double> results, bool wins);
  // One result per local exit day, by date.
  static std::vector<DayResult> DailyResults(std::span<const ClosedTrade> trades,
                                             const QTimeZone& zone);
  // One point per trade in exit order; no point for the start.
  static std::vector<JournalEquityPoint> EquityCurve(std::span<const ClosedTrade> trades);
  // One bucket per traded symbol, the largest absolute result first (ties by first appearance).
  static std::vector<BucketResult> BySymbol(std::span<const ClosedTrade> trades);
  // 24 buckets "00" to "23" by local entry hour, empty ones included.
  static std::vector<BucketResult> ByEntryHour(std::span<const ClosedTrade> trades,
                                               const QTimeZone& zone);
  // 7 buckets by the weekday of the local exit day, Monday first.
  static std::vector<BucketResult> ByWeekday(std::span<const ClosedTrade> trades,
                                             const QTimeZone& zone);
  // The 4 to 6 Monday-first weeks that cover the month; days of the neighbouring months stay
  // empty. Throws std::out_of_range for a year outside 1..9999 or a month outside 1..12 and
  // std::invalid_argument for a date given twice.
  static std::vector<CalendarWeek> CalendarMonth(std::span<const DayResult> days, int year,
                                                 int month);
};

}  // namespace vc::core
