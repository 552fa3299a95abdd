#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/trading/SideAndKind.h"

namespace vc::core {

// One consolidation range followed by the range scanner: built from the candle bodies after an
// impulse, validated once one side is touched often and long enough, then waiting for a break.
// Changed only by the scan that made it; read afterwards through shared pointers.
struct TrackedRange {
  core::Side Impulse = core::Side::Buy;                   // Buy after an upward impulse
  int32_t ImpulseEndIndex = 0;                            // the range is counted from this candle
  double ImpulseOrigin = 0;                               // open of the impulse's first candle
  double Top = std::numeric_limits<double>::quiet_NaN();  // body tops; NaN until set
  double Bottom = std::numeric_limits<double>::quiet_NaN();  // body bottoms; NaN until set
  int32_t TopTouches = 0;
  int32_t BottomTouches = 0;
  // The previous candle touched the edge: a run of touching candles is one touch.
  bool PreviousTopTouched = true;
  bool PreviousBottomTouched = true;
  bool ConfirmedTop = false;     // the top had enough touches at validation
  bool ConfirmedBottom = false;  // the same for the bottom
  int32_t ConfirmedIndex = -1;   // the validating candle; -1 while building
  int32_t EndIndex = -1;         // the candle that ended the range; -1 while alive
  std::string EndReason;
  int32_t BreakIndex = -1;  // a pending first close outside; -1 when none

  int32_t Touches() const { return TopTouches > BottomTouches ? TopTouches : BottomTouches; }
  // "3 toques abajo", "3 toques arriba" or "3 toques arriba y 4 abajo".
  std::string TouchesText() const;
  bool IsConfirmed() const { return ConfirmedIndex >= 0; }
  double Height() const { return Top - Bottom; }
  // "P" after an upward impulse, "B" after a downward one.
  std::string_view Letter() const { return Impulse == core::Side::Buy ? "P" : "B"; }
};

std::string ToString(const TrackedRange& range);

}  // namespace vc::core
