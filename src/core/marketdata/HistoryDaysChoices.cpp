/*
 * Builds the list of selectable history depths: options 5, 10 and 30 with a current depth of 7
 * give 5, 7, 10, 30.
 */
#include "core/marketdata/HistoryDaysChoices.h"

#include <algorithm>

namespace vc::core {

std::vector<int> HistoryDaysChoices::For(const Timeframe& timeframe, int current) {
  std::vector<int> days(timeframe.HistoryDaysOptions.begin(), timeframe.HistoryDaysOptions.end());
  if (std::find(days.begin(), days.end(), current) == days.end()) days.push_back(current);
  std::sort(days.begin(), days.end());
  return days;
}

}  // namespace vc::core
