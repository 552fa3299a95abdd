#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/trading/SideAndKind.h"

namespace vc::core {

class Bracket;

// The break-even rule armed for the open position: once the market reaches TriggerPrice the
// stop moves OffsetTicks beyond the entry.
struct BreakEvenWatch {
  core::Side EntrySide = core::Side::Buy;
  double TriggerPrice = 0;
  int32_t OffsetTicks = 0;
  bool WaitsForStop = false;  // the plan also had a stop leg

  // A buy entry's trigger is reached by the bid, a sell entry's by the ask.
  bool IsReached(std::optional<double> bid, std::optional<double> ask) const;

  bool operator==(const BreakEvenWatch& other) const;
};

std::string ToString(const BreakEvenWatch& watch);

namespace BreakEvenWatchFactory {

// The watch a filled plan arms; none without a break-even price.
std::optional<BreakEvenWatch> WatchFromPlan(const Bracket& plan);

}  // namespace BreakEvenWatchFactory

}  // namespace vc::core
