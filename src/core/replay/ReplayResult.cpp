/*
 * Writes back-test results as text, from a single table row up to the whole outcome. Larger
 * records contain the text of smaller ones: lists go through ListText, which calls the ToString of
 * each item, and finished text is added with Raw. The members are listed by hand, so a new one
 * shows up only after it is added here too.
 */
#include "core/replay/ReplayResult.h"

#include "core/util/RecordText.h"

namespace vc::core {
namespace {

// Works for any item type with a ToString that argument-dependent lookup can find when the
// template is used, so the overloads further down need no earlier declaration here. An empty list
// gives "[]".
template <typename T>
std::string ListText(const std::vector<T>& items) {
  std::string text = "[";
  for (const T& item : items) {
    // The text starts as "[", so a length above 1 means an item is already there and a separator
    // is due.
    if (text.size() > 1) text += ", ";
    text += ToString(item);
  }
  return text + "]";
}

}  // namespace

std::string ToString(const PeriodStats& stats) {
  return RecordText("PeriodStats")
      .Field("Label", stats.Label)
      .Field("Trades", stats.Trades)
      .Field("Wins", stats.Wins)
      .Field("NetDollars", stats.NetDollars)
      .Field("MeanTicks", stats.MeanTicks)
      .Str();
}

std::string ToString(const EquityPoint& point) {
  return RecordText("EquityPoint")
      .Raw("Time", std::to_string(point.Time))
      .Field("NetDollars", point.NetDollars)
      .Str();
}

std::string ToString(const ReplayStats& stats) {
  return RecordText("ReplayStats")
      .Field("Trades", stats.Trades)
      .Field("Wins", stats.Wins)
      .Field("Losses", stats.Losses)
      .Field("WinRate", stats.WinRate)
      .Field("GrossTicks", stats.GrossTicks)
      .Field("NetDollars", stats.NetDollars)
      .Field("CommissionsDollars", stats.CommissionsDollars)
      .Field("ProfitFactor", stats.ProfitFactor)
      .Field("AverageWinDollars", stats.AverageWinDollars)
      .Field("AverageLossDollars", stats.AverageLossDollars)
      .Field("ExpectancyDollars", stats.ExpectancyDollars)
      .Field("MeanTicksPerTrade", stats.MeanTicksPerTrade)
      .Field("TicksStandardDeviation", stats.TicksStandardDeviation)
      .Field("TicksConfidence95", stats.TicksConfidence95)
      .Field("MaxDrawdownDollars", stats.MaxDrawdownDollars)
      .Field("MaxLosingStreak", stats.MaxLosingStreak)
      .Field("BestDayDollars", stats.BestDayDollars)
      .Field("WorstDayDollars", stats.WorstDayDollars)
      .Field("TradingDays", stats.TradingDays)
      .Field("AverageFavorableTicks", stats.AverageFavorableTicks)
      .Field("AverageAdverseTicks", stats.AverageAdverseTicks)
      .Raw("ByMonth", ListText(stats.ByMonth))
      .Raw("ByHour", ListText(stats.ByHour))
      .Raw("BySide", ListText(stats.BySide))
      .Raw("Equity", ListText(stats.Equity))
      .Str();
}

std::string ToString(const ReplayResult& result) {
  // Writes every trade here and every equity point inside the statistics, so the text grows with
  // the number of trades. The elapsed time is cut to whole milliseconds, not rounded.
  return RecordText("ReplayResult")
      .Raw("Trades", ListText(result.Trades))
      .Raw("Stats", ToString(result.Stats))
      .Raw("Counters", ToString(result.Counters))
      .Field("Candles", result.Candles)
      .Field("Days", result.Days)
      .Raw("Elapsed",
           std::to_string(
               std::chrono::duration_cast<std::chrono::milliseconds>(result.Elapsed).count()) +
               " ms")
      .Str();
}

}  // namespace vc::core
