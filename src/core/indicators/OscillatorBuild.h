#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/indicators/Averages.h"
#include "core/indicators/Overlay.h"

namespace vc::core {

// Turns a value series into a panel series of points at the candles' open times.
class OscillatorBuild {
 public:
  // The non-NaN values of indices max(from, 0) .. min(to, last index), in order.
  static PanelSeries Series(std::string name, std::string color, Averages::Candles candles,
                            std::span<const double> values, int64_t from, int64_t to, double width);

  static std::vector<double> Closes(Averages::Candles candles);
  static std::vector<double> Highs(Averages::Candles candles);
  static std::vector<double> Lows(Averages::Candles candles);
};

}  // namespace vc::core
