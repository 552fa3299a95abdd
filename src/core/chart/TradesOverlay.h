#pragma once

#include <vector>

#include "core/journal/TradeMarks.h"
#include "core/journal/TradesOnChartSettings.h"

namespace vc::core {

// The trade marks of one frame and the settings they are drawn with, handed to the renderer.
// Immutable; equal when the settings are equal and the marks equal element by element.
struct TradesOverlay {
  std::vector<TradeMark> Marks;
  TradesOnChartSettings Settings;

  bool operator==(const TradesOverlay& other) const {
    return Settings == other.Settings && Marks == other.Marks;
  }
};

}  // namespace vc::core
