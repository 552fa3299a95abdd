#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/trading/SideAndKind.h"

namespace vc::core {

// The rules that keep a break-even trigger and its stop offset consistent: the stop must land
// short of the trigger, or it would be crossed the moment it is placed.
namespace BreakEvenRules {

// The largest offset a trigger this many ticks from the entry allows: one tick less, 0 below 2.
int32_t MaxOffsetTicks(int32_t trigger_ticks);
int32_t MinTriggerTicks(int32_t offset_ticks);

// The conflict text of the two boxes, none while the trigger is off (0 or less) or they agree.
std::optional<std::string> OffsetError(int32_t trigger_ticks, int32_t offset_ticks);

// Whole ticks between the entry and the trigger, halves away from zero.
int32_t TriggerDistanceTicks(double entry_price, double trigger_price, double tick_size);

// The trigger, or the nearest allowed one: at least offset + 1 ticks in favour of the entry.
double ClampTriggerPrice(Side entry_side, double entry_price, double trigger_price,
                         int32_t offset_ticks, double tick_size);

}  // namespace BreakEvenRules

}  // namespace vc::core
