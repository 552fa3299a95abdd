#pragma once

#include <cstdint>
#include <string_view>

#include "core/structure/TrendHistory.h"

namespace vc::core {

// Key candles: breakouts of the significant pivot levels; what the breakout search shares with
// the rest of the structure code.
class KeyCandleIndicator {
 public:
  static constexpr std::string_view IndicatorKey = "key_candle";

  // The trend filter of the breakouts: whether the trend history has the breakout's direction
  // at that candle. The history must outlive the filter.
  struct TrendAgreement {
    const TrendHistory* History = nullptr;

    bool operator()(int32_t candle_index, bool bullish) const {
      return History->Agrees(candle_index, bullish ? 1 : -1);
    }
  };
};

}  // namespace vc::core
