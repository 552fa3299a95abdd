/*
 * Resolves, compares and prints a side pane's history settings; the day count and part of the text
 * depend on the timeframe pointer being set.
 */
#include "ibkr/feeds/SideHistory.h"

#include "core/util/RecordText.h"

namespace vc::ibkr {

// Timeframe must not be null here, which is why ToString checks it first.
int SideHistory::EffectiveDays() const {
  return core::Timeframes::EffectiveHistoryDays(*Timeframe, HistoryDays);
}

bool SideHistory::operator==(const SideHistory& other) const {
  // Equal timeframes match even at different addresses; null matches only null.
  const bool same_timeframe = Timeframe == other.Timeframe ||
                              (Timeframe && other.Timeframe && *Timeframe == *other.Timeframe);
  return same_timeframe && OnHistory.get() == other.OnHistory.get() &&
         HistoryDays == other.HistoryDays;
}

std::string ToString(const SideHistory& side) {
  core::RecordText text("SideHistory");
  text.Raw("Timeframe", side.Timeframe ? ToString(*side.Timeframe) : std::string());
  text.Raw("OnHistory", side.OnHistory ? "HistoryHandler" : "");
  text.Field("HistoryDays", side.HistoryDays);
  if (side.Timeframe) text.Field("EffectiveDays", side.EffectiveDays());
  return text.Str();
}

}  // namespace vc::ibkr
