#pragma once

#include <cstdint>
#include <string_view>

namespace vc::core {

// What a range or pattern plan trades.
enum class RangePlanKind : int32_t {
  FalseBreakout = 0,   // back into the range after one close outside
  RangeTrade = 1,      // one edge of a validated range towards the other
  BreakoutRetest = 2,  // the retest of an edge after a valid breakout
};

// "FalseBreakout", "RangeTrade" or "BreakoutRetest".
std::string_view ToString(RangePlanKind kind);

}  // namespace vc::core
