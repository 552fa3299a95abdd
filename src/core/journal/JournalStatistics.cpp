/*
 * Turns closed trades into the diary's figures, groups and month grid. Times in seconds pass
 * through LocalMillis, which converts them to the zone's wall clock and rejects anything outside
 * the calendar, and then become a local day or hour. Order-sensitive work (filtering, drawdown,
 * runs, the equity curve) starts from ByExitTime, while the groupings take trades as they come and
 * sum them into buckets. Summarize builds on MaxDrawdown, LongestRun and DailyResults, and
 * CalendarMonth lays out day results such as those DailyResults returns. Nothing is kept between
 * calls: each zone-based calculation makes its own ZoneConverter and shares it across its loop.
 */
#include "core/journal/JournalStatistics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "core/util/Rounding.h"
#include "core/util/ZoneConverter.h"

namespace vc::core {
namespace {

// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59.999Z in Unix milliseconds.
constexpr int64_t kFirstCalendarMillis = -62'135'596'800'000;
constexpr int64_t kLastCalendarMillis = 253'402'300'799'999;
constexpr int64_t kHourMillis = 3'600'000;

// The local wall-clock milliseconds of an instant given in Unix seconds.
int64_t LocalMillis(double seconds, ZoneConverter& zone) {
  // Seconds carry fractions, so 1,700,000,000.25 becomes 1,700,000,000,250 ms. The range test
  // comes before the zone is asked, so the converter only sees instants inside the calendar.
  const int64_t utc = SaturatingToInt64(seconds * 1000.0);
  if (utc < kFirstCalendarMillis || utc > kLastCalendarMillis) {
    throw std::out_of_range("Instante fuera del calendario: " + std::to_string(seconds) + " s");
  }
  const int64_t local = zone.LocalMillis(utc);
  // The offset can push a valid UTC instant over either end, so the local value needs its own
  // test: 9999-12-31T23:30Z in a zone one hour ahead falls in the year 10000.
  if (local < kFirstCalendarMillis || local > kLastCalendarMillis) {
    throw std::out_of_range("Instante fuera del calendario: " + std::to_string(seconds) + " s");
  }
  return local;
}

// Days count from 1970-01-01, so 0 is that date and 31 is 1970-02-01.
CalendarDate DateOfDay(int64_t day) {
  return CalendarDate{std::chrono::sys_days{std::chrono::days{day}}};
}

CalendarDate LocalDay(double seconds, ZoneConverter& zone) {
  return DateOfDay(ZoneConverter::DayOf(LocalMillis(seconds, zone)));
}

// The result points into the caller's span and is valid only while those trades stay in place. The
// stable sort keeps trades with equal exit times in input order, so drawdown, runs and the curve
// come out the same for the same input.
std::vector<const ClosedTrade*> ByExitTime(std::span<const ClosedTrade> trades) {
  std::vector<const ClosedTrade*> sorted;
  sorted.reserve(trades.size());
  for (const ClosedTrade& trade : trades) sorted.push_back(&trade);
  std::ranges::stable_sort(sorted, {}, &ClosedTrade::ExitTime);
  return sorted;
}

void Add(BucketResult& bucket, double dollars) {
  bucket.Pnl += dollars;
  ++bucket.Trades;
  if (dollars > 0) ++bucket.Wins;
}

// a / b, +infinity when only a is positive, 0 when both are 0.
double Ratio(double a, double b) {
  // Callers pass losses as a positive amount, so b > 0 means there was a loss to divide by.
  if (b > 0) return a / b;
  return a > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// The filter's test for a trade whose local exit day is known.
bool Keeps(const JournalFilter& filter, const ClosedTrade& trade, CalendarDate day) {
  // Both bounds are inclusive: the same date in From and To keeps exactly that day.
  if (filter.From && day < *filter.From) return false;
  if (filter.To && day > *filter.To) return false;
  if (filter.Accounts && !filter.Accounts->empty() &&
      !filter.Accounts->contains(trade.AccountName())) {
    return false;
  }
  if (filter.Symbols && !filter.Symbols->empty() && !filter.Symbols->contains(trade.TradedSymbol)) {
    return false;
  }
  return true;
}

}  // namespace

// Shares Keeps with Filter, so both give the same answer for a trade. Each call builds a new
// converter through ExitDay, so a whole list is better handed to Filter.
bool JournalFilter::Matches(const ClosedTrade& trade, const QTimeZone& zone) const {
  return Keeps(*this, trade, JournalStatistics::ExitDay(trade, zone));
}

CalendarDate JournalStatistics::ExitDay(const ClosedTrade& trade, const QTimeZone& zone) {
  ZoneConverter converter(zone);
  return LocalDay(trade.ExitTime, converter);
}

std::vector<ClosedTrade> JournalStatistics::Filter(std::span<const ClosedTrade> trades,
                                                   const JournalFilter& filter,
                                                   const QTimeZone& zone) {
  // One converter for all: it keeps the zone's offset span between neighbouring trades.
  ZoneConverter converter(zone);
  std::vector<ClosedTrade> kept;
  for (const ClosedTrade* trade : ByExitTime(trades)) {
    // The local day is worked out before any test, so one exit time outside the calendar makes the
    // whole call throw, even if the account or symbol would have dropped that trade.
    if (Keeps(filter, *trade, LocalDay(trade->ExitTime, converter))) kept.push_back(*trade);
  }
  return kept;
}

JournalSummary JournalStatistics::Summarize(std::span<const ClosedTrade> trades,
                                            const QTimeZone& zone) {
  JournalSummary summary;
  std::vector<double> results;
  results.reserve(trades.size());
  // Results are put in exit order because MaxDrawdown and LongestRun depend on the sequence.
  for (const ClosedTrade* trade : ByExitTime(trades)) results.push_back(trade->Dollars());

  double held_seconds = 0;
  for (const ClosedTrade& trade : trades) {
    const double dollars = trade.Dollars();
    if (trade.IsBuy) {
      ++summary.LongTrades;
      summary.LongPnl += dollars;
    } else {
      ++summary.ShortTrades;
      summary.ShortPnl += dollars;
    }
    // An exit earlier than its entry counts as a hold of zero, so it cannot shorten the average of
    // the others.
    held_seconds += std::max(0.0, trade.ExitTime - trade.EntryTime);
    summary.Contracts += trade.Quantity;
  }
  for (const double result : results) {
    summary.NetPnl += result;
    if (result > 0) {
      ++summary.Wins;
      summary.GrossProfit += result;
      summary.LargestWin = std::max(summary.LargestWin, result);
    } else if (result < 0) {
      ++summary.Losses;
      // Subtracting the negative result makes the total positive: a trade of -50 raises GrossLoss
      // by 50.
      summary.GrossLoss -= result;
      summary.LargestLoss = std::min(summary.LargestLoss, result);
    }
  }
  summary.Trades = static_cast<int32_t>(results.size());
  // Taken as the remainder, so wins, losses and break-evens always add up to Trades.
  summary.BreakEven = summary.Trades - summary.Wins - summary.Losses;
  // Without trades the averages keep their initial 0 and nothing is divided by zero.
  if (summary.Trades > 0) {
    summary.WinRate = static_cast<double>(summary.Wins) / summary.Trades;
    summary.AverageTrade = summary.NetPnl / summary.Trades;
    // TimeSpan is given ten million units per second, so an average of 90 s becomes 900,000,000.
    summary.AverageHold = TimeSpan(SaturatingToInt64(held_seconds / summary.Trades * 1e7));
  }
  if (summary.Wins > 0) summary.AverageWin = summary.GrossProfit / summary.Wins;
  if (summary.Losses > 0) summary.AverageLoss = summary.GrossLoss / summary.Losses;
  // This ratio uses totals and the next one averages. Wins of 100 and 200 with one loss of 100
  // give a ProfitFactor of 300 / 100 = 3 and a WinLossRatio of 150 / 100 = 1.5.
  summary.ProfitFactor = Ratio(summary.GrossProfit, summary.GrossLoss);
  summary.WinLossRatio = Ratio(summary.AverageWin, summary.AverageLoss);
  summary.MaxDrawdown = MaxDrawdown(results);
  summary.MaxConsecutiveWins = LongestRun(results, true);
  summary.MaxConsecutiveLosses = LongestRun(results, false);

  const std::vector<DayResult> days = DailyResults(trades, zone);
  summary.TradingDays = static_cast<int32_t>(days.size());
  for (size_t i = 0; i < days.size(); ++i) {
    const double pnl = days[i].Pnl;
    if (pnl > 0) ++summary.WinningDays;
    if (pnl < 0) ++summary.LosingDays;
    // The first day seeds both extremes, so when every day lost, BestDay is the smallest loss and
    // not 0. LargestWin and LargestLoss differ here, as they start from 0.
    summary.BestDay = i == 0 ? pnl : std::max(summary.BestDay, pnl);
    summary.WorstDay = i == 0 ? pnl : std::min(summary.WorstDay, pnl);
  }
  return summary;
}

// Results of 100, -30, -40 and 20 run through 100, 70, 30 and 50 against a peak of 100, which
// gives 70. A first result of -50 already counts as a fall of 50. The answer is positive or 0.
double JournalStatistics::MaxDrawdown(std::span<const double> results) {
  double cumulative = 0;
  double peak = 0;
  double drawdown = 0;
  for (const double result : results) {
    cumulative += result;
    peak = std::max(peak, cumulative);
    drawdown = std::max(drawdown, peak - cumulative);
  }
  return drawdown;
}

// For wins, the results 10, 5, 0, 7 take the run through 1, 2, 0, 1, so the answer is 2.
int32_t JournalStatistics::LongestRun(std::span<const double> results, bool wins) {
  int32_t longest = 0;
  int32_t run = 0;
  for (const double result : results) {
    run = (wins ? result > 0 : result < 0) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

std::vector<DayResult> JournalStatistics::DailyResults(std::span<const ClosedTrade> trades,
                                                       const QTimeZone& zone) {
  ZoneConverter converter(zone);
  // The ordered map is what puts the results in date order whatever the order of the trades. Days
  // without trades get no entry.
  std::map<CalendarDate, DayResult> days;
  for (const ClosedTrade& trade : trades) {
    const CalendarDate date = LocalDay(trade.ExitTime, converter);
    // try_emplace creates the day on its first trade and afterwards returns the existing entry
    // with its sums intact.
    DayResult& day = days.try_emplace(date, DayResult{date, 0, 0}).first->second;
    day.Pnl += trade.Dollars();
    ++day.Trades;
  }
  std::vector<DayResult> results;
  results.reserve(days.size());
  for (auto& [date, day] : days) results.push_back(day);
  return results;
}

// Results of 100, -40 and 25 give the amounts 100, 60 and 85. Trades with the same exit time each
// get their own point at that time.
std::vector<JournalEquityPoint> JournalStatistics::EquityCurve(
    std::span<const ClosedTrade> trades) {
  std::vector<JournalEquityPoint> points;
  points.reserve(trades.size());
  double sum = 0;
  for (const ClosedTrade* trade : ByExitTime(trades)) {
    sum += trade->Dollars();
    points.push_back({trade->ExitTime, sum});
  }
  return points;
}

std::vector<BucketResult> JournalStatistics::BySymbol(std::span<const ClosedTrade> trades) {
  std::vector<BucketResult> buckets;
  // Holds positions in buckets and not pointers, because the vector may move its elements as it
  // grows.
  std::unordered_map<std::string, size_t> index;
  for (const ClosedTrade& trade : trades) {
    // The size before the push is the position the new bucket will take, so the push has to follow
    // directly when the symbol is new.
    auto [found, added] = index.try_emplace(trade.TradedSymbol, buckets.size());
    if (added) buckets.push_back({trade.TradedSymbol, 0, 0, 0});
    Add(buckets[found->second], trade.Dollars());
  }
  // Sorting moves the buckets and makes index stale, so it waits until every trade is added. A
  // symbol at -500 comes before one at 300.
  std::ranges::stable_sort(buckets, std::greater<>(),
                           [](const BucketResult& bucket) { return std::fabs(bucket.Pnl); });
  return buckets;
}

std::vector<BucketResult> JournalStatistics::ByEntryHour(std::span<const ClosedTrade> trades,
                                                         const QTimeZone& zone) {
  std::vector<BucketResult> buckets(24);
  for (int hour = 0; hour < 24; ++hour) {
    buckets[hour].Label = (hour < 10 ? "0" : "") + std::to_string(hour);
  }
  ZoneConverter converter(zone);
  for (const ClosedTrade& trade : trades) {
    const int64_t local = LocalMillis(trade.EntryTime, converter);
    // A local entry at 09:45 is 35,100,000 ms into the day, and whole division by an hour gives
    // bucket 9.
    Add(buckets[ZoneConverter::TimeOfDayMillis(local) / kHourMillis], trade.Dollars());
  }
  return buckets;
}

std::vector<BucketResult> JournalStatistics::ByWeekday(std::span<const ClosedTrade> trades,
                                                       const QTimeZone& zone) {
  std::vector<BucketResult> buckets(7);
  for (size_t i = 0; i < 7; ++i) buckets[i].Label = std::string(WeekdayNames[i]);
  ZoneConverter converter(zone);
  for (const ClosedTrade& trade : trades) {
    const std::chrono::weekday weekday{std::chrono::sys_days{LocalDay(trade.ExitTime, converter)}};
    // ISO numbering runs from Monday 1 to Sunday 7; less one, it matches the order of
    // WeekdayNames.
    Add(buckets[weekday.iso_encoding() - 1], trade.Dollars());
  }
  return buckets;
}

std::vector<CalendarWeek> JournalStatistics::CalendarMonth(std::span<const DayResult> days,
                                                           int year, int month) {
  if (year < 1 || year > 9999) {
    throw std::out_of_range("Año fuera de rango: " + std::to_string(year));
  }
  if (month < 1 || month > 12) {
    throw std::out_of_range("Mes fuera de rango: " + std::to_string(month));
  }
  std::map<CalendarDate, const DayResult*> by_date;
  for (const DayResult& day : days) {
    // Every given date is checked, also those outside the month. The map holds pointers into days,
    // which must outlive this call only.
    if (!by_date.emplace(day.Date, &day).second) {
      throw std::invalid_argument("Fecha repetida en los resultados diarios: " +
                                  ShortDateText(day.Date));
    }
  }
  using std::chrono::sys_days;
  using std::chrono::weekday;
  using std::chrono::year_month;
  using std::chrono::year_month_day;
  const year_month shown{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)}};
  const sys_days first{shown / 1};
  const sys_days last{shown / std::chrono::last};
  // Weekday subtraction wraps to 0..6, so this steps back to the Monday on or before the 1st: 3
  // days from a Thursday, 6 from a Sunday.
  const sys_days start = first - (weekday{first} - std::chrono::Monday);
  std::vector<CalendarWeek> weeks;
  // A 28-day February that starts on a Monday takes 4 weeks; a 31-day month that starts on a
  // Saturday takes 6.
  for (sys_days week_start = start; week_start <= last; week_start += std::chrono::days{7}) {
    CalendarWeek week;
    for (int i = 0; i < 7; ++i) {
      const year_month_day date{week_start + std::chrono::days{i}};
      // Days of neighbouring months are skipped before the sums, so the week totals of a month
      // cover that month alone.
      if (date.year() != shown.year() || date.month() != shown.month()) continue;
      const auto found = by_date.find(date);
      if (found == by_date.end()) continue;
      week.Days[i] = *found->second;
      week.Pnl += found->second->Pnl;
      week.Trades += found->second->Trades;
    }
    weeks.push_back(week);
  }
  return weeks;
}

}  // namespace vc::core
