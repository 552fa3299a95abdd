/*
 * Compares the journal's result records and writes them as text. Equality goes field by field,
 * with SameDouble for floating-point values so that two not-a-numbers match. The ToString
 * overloads build on RecordText, and the one for a week calls the one for a day. Fields are listed
 * by hand, so a new one has to be added to both the comparison and the text of its record.
 */
#include "core/journal/JournalRecords.h"

#include <cstdio>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

std::string DateText(const std::optional<CalendarDate>& date) {
  return date ? ShortDateText(*date) : std::string();
}

// An unset filter gives empty text. A std::set iterates in sorted order, so equal sets read the
// same whatever order their values were added in.
std::string SetText(const std::optional<std::set<std::string>>& values) {
  if (!values) return {};
  return RecordValueText(std::vector<std::string>(values->begin(), values->end()));
}

}  // namespace

// Day first, with leading zeros: 4 March 2024 reads "04/03/2024". That takes 10 characters and the
// terminator, within the 16 of the buffer.
std::string ShortDateText(CalendarDate date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(date.day()),
                static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
  return text;
}

bool DayResult::operator==(const DayResult& other) const {
  return Date == other.Date && SameDouble(Pnl, other.Pnl) && Trades == other.Trades;
}

// ToString also prints WinRate(), which is a method and not a field, so it takes no part here.
bool BucketResult::operator==(const BucketResult& other) const {
  return Label == other.Label && SameDouble(Pnl, other.Pnl) && Trades == other.Trades &&
         Wins == other.Wins;
}

bool CalendarWeek::operator==(const CalendarWeek& other) const {
  return Days == other.Days && SameDouble(Pnl, other.Pnl) && Trades == other.Trades;
}

// Averages and ratios are compared as stored, not recomputed, so two summaries with the same
// counts still differ if one of these does. AverageHold is a whole count of ticks and compares
// exactly.
bool JournalSummary::operator==(const JournalSummary& other) const {
  return Trades == other.Trades && Wins == other.Wins && Losses == other.Losses &&
         BreakEven == other.BreakEven && SameDouble(NetPnl, other.NetPnl) &&
         SameDouble(GrossProfit, other.GrossProfit) && SameDouble(GrossLoss, other.GrossLoss) &&
         SameDouble(WinRate, other.WinRate) && SameDouble(ProfitFactor, other.ProfitFactor) &&
         SameDouble(AverageWin, other.AverageWin) && SameDouble(AverageLoss, other.AverageLoss) &&
         SameDouble(AverageTrade, other.AverageTrade) && SameDouble(LargestWin, other.LargestWin) &&
         SameDouble(LargestLoss, other.LargestLoss) &&
         SameDouble(WinLossRatio, other.WinLossRatio) &&
         SameDouble(MaxDrawdown, other.MaxDrawdown) &&
         MaxConsecutiveWins == other.MaxConsecutiveWins &&
         MaxConsecutiveLosses == other.MaxConsecutiveLosses && LongTrades == other.LongTrades &&
         ShortTrades == other.ShortTrades && SameDouble(LongPnl, other.LongPnl) &&
         SameDouble(ShortPnl, other.ShortPnl) && AverageHold == other.AverageHold &&
         Contracts == other.Contracts && TradingDays == other.TradingDays &&
         WinningDays == other.WinningDays && LosingDays == other.LosingDays &&
         SameDouble(BestDay, other.BestDay) && SameDouble(WorstDay, other.WorstDay);
}

bool JournalEquityPoint::operator==(const JournalEquityPoint& other) const {
  return SameDouble(Time, other.Time) && SameDouble(Amount, other.Amount);
}

std::string ToString(const JournalFilter& filter) {
  return RecordText("JournalFilter")
      .Field("From", DateText(filter.From))
      .Field("To", DateText(filter.To))
      .Field("Accounts", SetText(filter.Accounts))
      .Field("Symbols", SetText(filter.Symbols))
      .Str();
}

std::string ToString(const DayResult& day) {
  return RecordText("DayResult")
      .Field("Date", ShortDateText(day.Date))
      .Field("Pnl", day.Pnl)
      .Field("Trades", day.Trades)
      .Str();
}

std::string ToString(const BucketResult& bucket) {
  return RecordText("BucketResult")
      .Field("Label", bucket.Label)
      .Field("Pnl", bucket.Pnl)
      .Field("Trades", bucket.Trades)
      .Field("Wins", bucket.Wins)
      .Field("WinRate", bucket.WinRate())
      .Str();
}

std::string ToString(const CalendarWeek& week) {
  std::string days = "[";
  for (size_t i = 0; i < week.Days.size(); ++i) {
    if (i > 0) days += ", ";
    // An empty slot adds no text but keeps its separator, so a day's position in the week can
    // still be read: a week whose first two slots are empty starts "[, , ".
    if (week.Days[i]) days += ToString(*week.Days[i]);
  }
  // The list is already finished text, closing bracket included, so it goes in through Raw.
  return RecordText("CalendarWeek")
      .Raw("Days", days + "]")
      .Field("Pnl", week.Pnl)
      .Field("Trades", week.Trades)
      .Str();
}

std::string ToString(const JournalSummary& s) {
  // As a duration reads: hours:minutes:seconds, with the fraction only when there is one.
  const int64_t hold = s.AverageHold.count();
  char hold_text[48];
  // The count is in units of 100 nanoseconds, 10,000,000 to the second. 37,235,000,000 gives 1
  // hour, 62 % 60 = 2 minutes and 3723 % 60 = 3 seconds, so "01:02:03". Hours do not wrap at 24:
  // thirty hours read "30:00:00".
  const int written = std::snprintf(hold_text, sizeof hold_text, "%02lld:%02lld:%02lld",
                                    static_cast<long long>(hold / 36'000'000'000),
                                    static_cast<long long>(hold / 600'000'000 % 60),
                                    static_cast<long long>(hold / 10'000'000 % 60));
  // snprintf returns a negative number on failure, which must not be used as an offset into the
  // buffer.
  if (hold % 10'000'000 != 0 && written > 0) {
    // Starts on the terminator of the first text and shrinks the size by the same amount, so the
    // fraction follows directly and stays within the buffer. Seven padded digits keep its place
    // value: a rest of 5,000,000 reads ".5000000" and a rest of 1 reads ".0000001".
    std::snprintf(hold_text + written, sizeof hold_text - static_cast<size_t>(written), ".%07lld",
                  static_cast<long long>(hold % 10'000'000));
  }
  return RecordText("JournalSummary")
      .Field("Trades", s.Trades)
      .Field("Wins", s.Wins)
      .Field("Losses", s.Losses)
      .Field("BreakEven", s.BreakEven)
      .Field("NetPnl", s.NetPnl)
      .Field("GrossProfit", s.GrossProfit)
      .Field("GrossLoss", s.GrossLoss)
      .Field("WinRate", s.WinRate)
      .Field("ProfitFactor", s.ProfitFactor)
      .Field("AverageWin", s.AverageWin)
      .Field("AverageLoss", s.AverageLoss)
      .Field("AverageTrade", s.AverageTrade)
      .Field("LargestWin", s.LargestWin)
      .Field("LargestLoss", s.LargestLoss)
      .Field("WinLossRatio", s.WinLossRatio)
      .Field("MaxDrawdown", s.MaxDrawdown)
      .Field("MaxConsecutiveWins", s.MaxConsecutiveWins)
      .Field("MaxConsecutiveLosses", s.MaxConsecutiveLosses)
      .Field("LongTrades", s.LongTrades)
      .Field("ShortTrades", s.ShortTrades)
      .Field("LongPnl", s.LongPnl)
      .Field("ShortPnl", s.ShortPnl)
      .Field("AverageHold", hold_text)
      .Field("Contracts", s.Contracts)
      .Field("TradingDays", s.TradingDays)
      .Field("WinningDays", s.WinningDays)
      .Field("LosingDays", s.LosingDays)
      .Field("BestDay", s.BestDay)
      .Field("WorstDay", s.WorstDay)
      .Str();
}

// Time is written as the plain number it is stored as, not as a date.
std::string ToString(const JournalEquityPoint& point) {
  return RecordText("JournalEquityPoint")
      .Field("Time", point.Time)
      .Field("Amount", point.Amount)
      .Str();
}

}  // namespace vc::core
