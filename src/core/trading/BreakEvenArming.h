#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/trading/BreakEvenWatch.h"
#include "core/trading/SideAndKind.h"

namespace vc::core {

// A break-even trigger the user drops on the chart, for a planned entry or for the open position.
namespace BreakEvenArming {

// The trigger of a plan's "BE" leg: kept, or moved to the nearest price that leaves room for the
// offset, with the message that says so.
struct PlanTrigger {
  double Price = 0;
  std::optional<std::string> Message;
  bool operator==(const PlanTrigger&) const = default;
};

PlanTrigger ForPlanLeg(Side entry_side, double entry_price, double price, int32_t offset_ticks,
                       double tick_size);

// The watch armed for the open position and the message; without a watch the trigger was
// refused (it must lie in favour of the position).
struct PositionTrigger {
  std::optional<BreakEvenWatch> Watch;
  std::string Message;
  bool operator==(const PositionTrigger&) const = default;
};

// position must not be flat; price is on the tick grid.
PositionTrigger ForPosition(int32_t position, double average_price, double price,
                            int32_t offset_ticks, double tick_size);

}  // namespace BreakEvenArming

}  // namespace vc::core
