#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/trading/SideAndKind.h"

namespace vc::core {

enum class ExitReason : int32_t { Target = 0, Stop = 1 };

std::string_view ToString(ExitReason reason);

// One simulated round trip of the back-test. Times are UTC milliseconds since the Unix epoch;
// prices are the whole ticks of the simulation times the tick size.
struct ReplayTrade {
  double ZoneKey = 0;  // the entry plan's zone: identifies the order block
  core::Side Side = core::Side::Buy;
  int32_t Contracts = 0;
  int64_t PlacedAt = 0;   // when the entry order was placed
  int64_t EntryTime = 0;  // the trade that filled the entry
  int64_t ExitTime = 0;   // the trade that triggered the exit
  double Entry = 0;
  double Stop = 0;
  double Target = 0;
  double Exit = 0;
  ExitReason Reason = ExitReason::Target;
  double GrossTicks = 0;  // (exit − entry) in ticks, positive when the trade won
  double NetDollars = 0;  // after the commission of the round trip
  double MaxFavorableTicks = 0;
  double MaxAdverseTicks = 0;  // as a positive number

  bool operator==(const ReplayTrade&) const = default;
};

std::string ToString(const ReplayTrade& trade);

// The order counters of one back-test run.
struct ReplayCounters {
  int32_t OrdersPlaced = 0;
  int32_t OrdersFilled = 0;
  int32_t Expired = 0;                // unfilled for too many candles
  int32_t CancelledAtSessionEnd = 0;  // the trading hours ended
  int32_t CancelledForRoom = 0;       // cancelled to make room for a newer entry
  int32_t CancelledByHardStop = 0;    // the daily loss limit was reached
  int32_t BlockedByGuard = 0;         // placements refused, at most one per candle
  int32_t StillOpenAtEnd = 0;         // positions left after the last candle, not in the trades

  bool operator==(const ReplayCounters&) const = default;
};

std::string ToString(const ReplayCounters& counters);

}  // namespace vc::core
