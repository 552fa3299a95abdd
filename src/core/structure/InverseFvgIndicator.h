#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/indicators/Indicator.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/IPriceBar.h"
#include "core/structure/FairValueGap.h"
#include "core/structure/InverseFvgSettings.h"

namespace vc::core {

// Inverse fair value gaps: a fair value gap that a few consecutive counter candles cross and
// close beyond turns into a zone of the opposite meaning, drawn until a close back through it.
// Stateless: every call rescans the list it is given.
class InverseFvgIndicator : public IndicatorOf<InverseFvgSettings> {
 public:
  static constexpr int32_t AtrPeriod = 14;  // candles in the mean range of the size test
  static constexpr std::string_view BullFill = "#332ea67a";
  static constexpr std::string_view BullBorder = "#e62ea67a";
  static constexpr std::string_view BearFill = "#33d6584f";
  static constexpr std::string_view BearBorder = "#e6d6584f";

  std::string_view Key() const override { return "ifvg"; }
  std::string_view Title() const override { return "iFVG"; }

  using IndicatorOf<InverseFvgSettings>::ComputeClosed;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const InverseFvgSettings& settings) const override;

  // The inverse gaps that ended, in the order they ended, then those still holding in the order
  // they were made; without ShowEnded only those still holding. Reads OpenTime, Open, High, Low
  // and Close.
  static std::vector<InverseFairValueGap> Detect(std::span<const FootprintCandle> candles,
                                                 double tick_size,
                                                 const InverseFvgSettings& settings);
  // Per gap, in order: the origin gap up to the inversion when asked, then the inverse zone.
  static OverlayPtr BuildOverlay(std::span<const InverseFairValueGap> gaps, bool show_origin_fvg);

  // Whether a gap completed by candle i is small enough to take: always with max_gap_atr 0 or
  // less (the test is off) or before candle 16; otherwise the gap may be at most max_gap_atr
  // times the mean range (High - Low) of the 14 candles i - 16 to i - 3, the candles before
  // the gap's first one.
  template <PriceBarList List>
  static bool IsSmallEnough(const List& candles, double max_gap_atr, int32_t i, double gap) {
    if (max_gap_atr <= 0 || i < AtrPeriod + 2) return true;
    double sum = 0;
    for (int32_t k = i - AtrPeriod - 2; k <= i - 3; ++k) {
      const auto& candle = candles[static_cast<size_t>(k)];
      sum += candle.High - candle.Low;
    }
    return gap <= sum / AtrPeriod * max_gap_atr;
  }
};

}  // namespace vc::core
