#pragma once

#include <string>

#include "core/indicators/Overlay.h"

namespace vc::core {

// What a chart engine publishes for one indicator instance: the overlay of the closed candles
// and the one of the forming candle (Overlay::Empty() for indicators without a live part).
struct IndicatorOverlay {
  std::string Key;  // two instances of one indicator give two entries with the same key
  OverlayPtr Closed = Overlay::Empty();
  OverlayPtr Live = Overlay::Empty();

  bool operator==(const IndicatorOverlay& other) const {
    return Key == other.Key && *Closed == *other.Closed && *Live == *other.Live;
  }
};

}  // namespace vc::core
