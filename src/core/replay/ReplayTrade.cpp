/*
 * Turns exit reasons, simulated trades and order counters into text, the two records through
 * RecordText with their members in declaration order. These lists are kept by hand, so a new
 * member needs its own line here to show up.
 */
#include "core/replay/ReplayTrade.h"

#include "core/util/RecordText.h"

namespace vc::core {

// Any value other than Stop reads as "Target".
std::string_view ToString(ExitReason reason) {
  return reason == ExitReason::Stop ? "Stop" : "Target";
}

// The three times go in as bare digits, UTC milliseconds since the epoch, not as dates.
std::string ToString(const ReplayTrade& trade) {
  return RecordText("ReplayTrade")
      .Field("ZoneKey", trade.ZoneKey)
      .Field("Side", ToString(trade.Side))
      .Field("Contracts", trade.Contracts)
      .Raw("PlacedAt", std::to_string(trade.PlacedAt))
      .Raw("EntryTime", std::to_string(trade.EntryTime))
      .Raw("ExitTime", std::to_string(trade.ExitTime))
      .Field("Entry", trade.Entry)
      .Field("Stop", trade.Stop)
      .Field("Target", trade.Target)
      .Field("Exit", trade.Exit)
      .Field("Reason", ToString(trade.Reason))
      .Field("GrossTicks", trade.GrossTicks)
      .Field("NetDollars", trade.NetDollars)
      .Field("MaxFavorableTicks", trade.MaxFavorableTicks)
      .Field("MaxAdverseTicks", trade.MaxAdverseTicks)
      .Str();
}

std::string ToString(const ReplayCounters& counters) {
  return RecordText("ReplayCounters")
      .Field("OrdersPlaced", counters.OrdersPlaced)
      .Field("OrdersFilled", counters.OrdersFilled)
      .Field("Expired", counters.Expired)
      .Field("CancelledAtSessionEnd", counters.CancelledAtSessionEnd)
      .Field("CancelledForRoom", counters.CancelledForRoom)
      .Field("CancelledByHardStop", counters.CancelledByHardStop)
      .Field("BlockedByGuard", counters.BlockedByGuard)
      .Field("StillOpenAtEnd", counters.StillOpenAtEnd)
      .Str();
}

}  // namespace vc::core
