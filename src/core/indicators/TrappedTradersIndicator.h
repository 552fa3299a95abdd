#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>

#include "core/indicators/Indicator.h"
#include "core/indicators/TrappedTradersSettings.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// A candle whose wick beyond the close was traded mostly in the candle's own direction.
struct TrappedCandle {
  bool Longs = false;   // trapped longs (a rising candle); false for trapped shorts
  int32_t Percent = 0;  // the directional share of the wick's volume, whole percent
  double High = 0;
  double Low = 0;

  bool operator==(const TrappedCandle&) const = default;
};

// Marks trapped longs (a rising candle whose upper wick was mostly bought at the ask) and trapped
// shorts (a falling candle whose lower wick was mostly sold at the bid): the aggressors of the
// wick are left on the wrong side of the close.
class TrappedTradersIndicator : public IndicatorOf<TrappedTradersSettings> {
 public:
  using Findings = std::map<double, TrappedCandle>;  // by candle open time

  std::string_view Key() const override { return "trapped_traders"; }
  std::string_view Title() const override { return "L/C Atrapados"; }
  bool HasLivePart() const override { return true; }

  using IndicatorOf::ComputeClosed;
  using IndicatorOf::ComputeLive;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const TrappedTradersSettings& settings) const override;
  OverlayPtr ComputeLive(const IndicatorInput& input,
                         const TrappedTradersSettings& settings) const override;

  static std::optional<TrappedCandle> Detect(const FootprintCandle& candle,
                                             const TrappedTradersSettings& settings);
  // Every candle of the list, the first one included.
  static Findings Analyze(std::span<const FootprintCandle> candles,
                          const TrappedTradersSettings& settings);
  static OverlayPtr BuildOverlay(const Findings& found, double tick_size,
                                 const TrappedTradersSettings& settings);
};

}  // namespace vc::core
