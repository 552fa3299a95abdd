#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/indicators/DeltaDivergenceSettings.h"
#include "core/indicators/Indicator.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// Two consecutive pivots of one day where price and the day's cumulative delta disagree.
struct DeltaDivergence {
  double FromTime = 0;
  double FromPrice = 0;
  double ToTime = 0;
  double ToPrice = 0;
  bool IsBullish = false;  // found between pivot lows
  bool IsHidden = false;
  bool operator==(const DeltaDivergence&) const = default;
};

std::string ToString(const DeltaDivergence& divergence);

// Lines between pivots of one trading day whose prices and cumulative deltas diverge.
class DeltaDivergenceIndicator : public IndicatorOf<DeltaDivergenceSettings> {
 public:
  // A price pivot with the day's cumulative delta at its candle; Session is the local day number.
  struct Pivot {
    int32_t Index = 0;
    double Time = 0;
    double Price = 0;
    double Delta = 0;
    int64_t Session = 0;
    bool operator==(const Pivot&) const = default;
  };
  // Per candle: the cumulative delta of its day and its local day number.
  struct SessionDelta {
    std::vector<double> Cumulative;
    std::vector<int64_t> Days;
  };

  std::string_view Key() const override { return "delta_divergence"; }
  std::string_view Title() const override { return "Divergencias de delta"; }

  using IndicatorOf::ComputeClosed;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const DeltaDivergenceSettings& settings) const override;

  static SessionDelta SessionCumulativeDelta(std::span<const FootprintCandle> candles,
                                             std::string_view timezone);
  // Pivot highs (highs true) or lows, ascending by index.
  static std::vector<Pivot> Pivots(std::span<const FootprintCandle> candles,
                                   const SessionDelta& delta,
                                   const DeltaDivergenceSettings& settings, bool highs);
  // Ascending by ToTime; at equal ToTime the bearish one first.
  static std::vector<DeltaDivergence> Compute(std::span<const FootprintCandle> candles,
                                              const DeltaDivergenceSettings& settings);
  static OverlayPtr BuildOverlay(const std::vector<DeltaDivergence>& divergences,
                                 const DeltaDivergenceSettings& settings);
};

std::string ToString(const DeltaDivergenceIndicator::Pivot& pivot);

}  // namespace vc::core
