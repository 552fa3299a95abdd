#pragma once

#include "core/indicators/Indicator.h"
#include "core/journal/TradesOnChartSettings.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// The catalog entry that shows the trade journal's closed trades on a chart: one instance per
// chart, holding the mark settings. It computes nothing; the chart lays the marks out from the
// journal's trades and the renderer draws them.
class TradesOnChartIndicator : public IndicatorOf<TradesOnChartSettings> {
 public:
  static constexpr std::string_view IndicatorKey = "trades_on_chart";

  std::string_view Key() const override { return IndicatorKey; }
  std::string_view Title() const override { return "Trades on Chart"; }
  bool AllowsSeveral() const override { return false; }
};

}  // namespace vc::core
