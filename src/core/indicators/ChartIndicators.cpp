/*
 * Turns a chart's list of indicator selections into the CRT switches plus the list itself, and
 * compares two such results.
 */
#include "core/indicators/ChartIndicators.h"

#include <algorithm>

#include "core/structure/CrtSettings.h"
#include "core/util/Rounding.h"

namespace vc::core {

ChartIndicators ChartIndicators::From(std::vector<IndicatorSelection> selections) {
  ChartIndicators result;
  // The search stops at the first "crt" entry. If that entry holds no CrtSettings, CRT stays off
  // with its default values.
  auto crt = std::find_if(selections.begin(), selections.end(),
                          [](const IndicatorSelection& s) { return s.Key == "crt"; });
  if (crt != selections.end()) {
    if (const CrtSettings* settings = crt->Settings.As<CrtSettings>()) {
      result.CrtEnabled = true;
      result.CrtRiskReward = settings->RiskRewardRatio;
      result.CrtLookbackBars = settings->LookbackBars;
      result.CrtTrendOnly = settings->TrendOnly;
    }
  }
  // Moved last, because crt and the settings pointer refer into this vector.
  result.Selections = std::move(selections);
  return result;
}

bool ChartIndicators::operator==(const ChartIndicators& other) const {
  return CrtEnabled == other.CrtEnabled && SameDouble(CrtRiskReward, other.CrtRiskReward) &&
         CrtLookbackBars == other.CrtLookbackBars && CrtTrendOnly == other.CrtTrendOnly &&
         Selections == other.Selections;
}

}  // namespace vc::core
