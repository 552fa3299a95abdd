#pragma once

#include <string>
#include <string_view>

#include "core/indicators/Indicator.h"
#include "core/structure/ElliottAnalysis.h"
#include "core/structure/ElliottSettings.h"

namespace vc::core {

// Elliott waves of the closed candles: complete impulses labelled 1 to 5, their corrections A to
// C, and the wave still forming, dashed, with a badge naming it. One instance per chart.
// Stateless: every call counts the whole list again.
class ElliottIndicator : public IndicatorOf<ElliottSettings> {
 public:
  static constexpr double LabelOffsetPixels = 12;

  std::string_view Key() const override { return "elliott"; }
  std::string_view Title() const override { return "Ondas de Elliott"; }
  bool AllowsSeveral() const override { return false; }
  // The pivot sensitivity in the user's locale: "(3 ATR)", "(2,5 ATR)".
  std::string Describe(const IndicatorSettings& settings) const override;

  using IndicatorOf<ElliottSettings>::ComputeClosed;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const ElliottSettings& settings) const override;

  // The group's legs, dashed while in progress or toward the running pivot, and its labels
  // above highs and below lows, in the colour of its kind.
  static void AddGroup(OverlayBuilder& builder, const ElliottGroup& group,
                       const ElliottSettings& settings);
};

}  // namespace vc::core
