#pragma once

#include "core/indicators/Indicator.h"
#include "core/indicators/ZiroduvaSettings.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// Levels of the earlier overnight, RTH and weekly sessions and the nearest resting liquidity,
// all drawn from the full list with the forming candle.
class ZiroduvaIndicator : public IndicatorOf<ZiroduvaSettings> {
 public:
  std::string_view Key() const override { return "ziroduva"; }
  std::string_view Title() const override { return "Ziroduva"; }
  bool HasLivePart() const override { return true; }
  enum LiveRefresh LiveRefresh() const override { return LiveRefresh::WhenLiveRangeChanges; }

  using IndicatorOf::ComputeLive;
  OverlayPtr ComputeLive(const IndicatorInput& input,
                         const ZiroduvaSettings& settings) const override;
};

}  // namespace vc::core
