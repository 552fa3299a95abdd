#pragma once

#include <vector>

#include "core/marketdata/Timeframe.h"

namespace vc::core {

// The depths offered by the history-days selectors of a chart and its side panes.
class HistoryDaysChoices {
 public:
  // The timeframe's options plus the current depth when it is not one of them, ascending.
  static std::vector<int> For(const Timeframe& timeframe, int current);
};

}  // namespace vc::core
