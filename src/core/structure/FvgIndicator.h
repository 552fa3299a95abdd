#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/indicators/Indicator.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/structure/FairValueGap.h"
#include "core/structure/FvgSettings.h"

namespace vc::core {

// Fair value gaps of the closed candles, drawn as boxes from the middle candle until a candle
// trades through the whole gap. Stateless: every call rescans the list it is given.
class FvgIndicator : public IndicatorOf<FvgSettings> {
 public:
  static constexpr std::string_view BullFill = "#3d2ea67a";
  static constexpr std::string_view BullBorder = "#8c2ea67a";
  static constexpr std::string_view BearFill = "#3dd6584f";
  static constexpr std::string_view BearBorder = "#8cd6584f";

  std::string_view Key() const override { return "fvg"; }
  std::string_view Title() const override { return "FVG"; }

  using IndicatorOf<FvgSettings>::ComputeClosed;
  OverlayPtr ComputeClosed(const IndicatorInput& input, const FvgSettings& settings) const override;

  // The filled gaps in the order they were filled, then the open ones in the order they were
  // found; without ShowFilled only the open ones. Reads OpenTime, High and Low.
  static std::vector<FairValueGap> Detect(std::span<const FootprintCandle> candles,
                                          double tick_size, const FvgSettings& settings);
  // One zone per gap, in order; an open gap runs to the right edge.
  static OverlayPtr BuildOverlay(std::span<const FairValueGap> gaps);
};

}  // namespace vc::core
