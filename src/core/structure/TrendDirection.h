/*
 * Trend and confluence states as 32-bit integers, zero meaning neither side.
 */
#pragma once

#include <cstdint>

namespace vc::core {

enum class TrendDirection : int32_t { None = 0, Bullish = 1, Bearish = 2 };

enum class ConfluenceState : int32_t { Inactive = 0, BullishActive = 1, BearishActive = 2 };

}  // namespace vc::core
