#pragma once

#include <cstdint>
#include <vector>

#include "core/indicators/IndicatorSelection.h"

namespace vc::core {

// What a chart asks its engine to compute: the CRT switches and the visible indicator instances.
struct ChartIndicators {
  bool CrtEnabled = false;
  double CrtRiskReward = 1.5;
  int32_t CrtLookbackBars = 100;
  bool CrtTrendOnly = false;                   // filter the setups by the chart's trend history
  std::vector<IndicatorSelection> Selections;  // in chart order

  // From the chart's visible selections, in list order: the first "crt" selection that carries
  // CRT settings switches CRT on with them; it also stays among the selections.
  static ChartIndicators From(std::vector<IndicatorSelection> selections);

  bool operator==(const ChartIndicators& other) const;
};

}  // namespace vc::core
