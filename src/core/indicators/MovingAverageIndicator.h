#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/indicators/Averages.h"
#include "core/indicators/Indicator.h"
#include "core/indicators/MovingAverageSettings.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// A moving average of the closes drawn as a line over the candles, each step coloured by its
// direction or in one fixed colour. The concrete averages differ only in Compute.
class MovingAverageIndicator : public IndicatorOf<MovingAverageSettings> {
 public:
  // Periods and colours of the second, third, ... instance on one chart, cycling.
  static constexpr std::array<int32_t, 4> ExtraPeriods = {50, 200, 100, 10};
  static constexpr std::array<std::string_view, 4> ExtraColors = {"#fff2cc60", "#ffa371f7",
                                                                  "#ff39c5cf", "#ffdb6d28"};

  IndicatorSettings NewInstanceSettings(int instance_number) const override;
  std::string Describe(const IndicatorSettings& settings) const override;
  bool HasLivePart() const override { return true; }

  using IndicatorOf::ComputeClosed;
  using IndicatorOf::ComputeLive;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const MovingAverageSettings& settings) const override;
  OverlayPtr ComputeLive(const IndicatorInput& input,
                         const MovingAverageSettings& settings) const override;

  // The average series of the closes.
  virtual std::vector<double> Compute(Averages::Candles candles, int period) const = 0;
  // Whether each value depends on the last `period` closes only, so that the forming candle's
  // segment needs only the tail of the candles.
  virtual bool IsWindowed() const = 0;

  // The segments from .. to of the average's line.
  OverlayPtr Build(Averages::Candles candles, const MovingAverageSettings& settings, int64_t from,
                   int64_t to) const;
};

class EmaIndicator final : public MovingAverageIndicator {
 public:
  std::string_view Key() const override { return "ema"; }
  std::string_view Title() const override { return "EMA"; }
  std::vector<double> Compute(Averages::Candles candles, int period) const override {
    return Averages::Exponential(candles, period);
  }
  bool IsWindowed() const override { return false; }
};

class SmaIndicator final : public MovingAverageIndicator {
 public:
  std::string_view Key() const override { return "sma"; }
  std::string_view Title() const override { return "SMA"; }
  std::vector<double> Compute(Averages::Candles candles, int period) const override {
    return Averages::Simple(candles, period);
  }
  bool IsWindowed() const override { return true; }
};

}  // namespace vc::core
