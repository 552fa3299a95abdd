#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/indicators/MacdSettings.h"
#include "core/indicators/OscillatorIndicator.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// MACD of the closes: the fast minus the slow exponential average, its signal line and the
// histogram of their difference.
class MacdIndicator final : public OscillatorIndicator<MacdSettings, MacdIndicator> {
 public:
  std::string_view Key() const override { return "macd"; }
  std::string_view Title() const override { return "MACD"; }

  struct Lines {
    std::vector<double> Macd;
    std::vector<double> Signal;
    std::vector<double> Histogram;
  };
  static Lines Compute(std::span<const double> closes, int fast, int slow, int signal);

  // The panel over all candles with the points from .. to; empty when to < 0.
  static OverlayPtr Build(Averages::Candles candles, const MacdSettings& settings, int64_t from,
                          int64_t to);
};

}  // namespace vc::core
