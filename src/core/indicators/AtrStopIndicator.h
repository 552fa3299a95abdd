#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/indicators/AtrStopSettings.h"
#include "core/indicators/Averages.h"
#include "core/indicators/Indicator.h"

namespace vc::core {

// A trailing stop a multiple of Wilder's average true range from the closes: below them while
// long, above them while short. It only moves in the trade's favour and turns when a close
// crosses it strictly.
class AtrStopIndicator final : public IndicatorOf<AtrStopSettings> {
 public:
  std::string_view Key() const override { return "atr_stop"; }
  std::string_view Title() const override { return "ATR Stop-loss"; }
  std::string Describe(const IndicatorSettings& settings) const override;
  bool HasLivePart() const override { return true; }

  using IndicatorOf::ComputeClosed;
  using IndicatorOf::ComputeLive;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const AtrStopSettings& settings) const override;
  OverlayPtr ComputeLive(const IndicatorInput& input,
                         const AtrStopSettings& settings) const override;

  struct Stops {
    std::vector<double> Stop;  // NaN where undefined
    std::vector<bool> Long;    // true while the stop is below the price
  };
  // Wilder's average true range, NaN before index period - 1.
  static std::vector<double> Atr(Averages::Candles candles, int period);
  static Stops Compute(Averages::Candles candles, int period, double multiplier);
  // The stop segments from .. to; the line breaks where the stop turns.
  static OverlayPtr Build(Averages::Candles candles, const AtrStopSettings& settings, int64_t from,
                          int64_t to);
};

}  // namespace vc::core
