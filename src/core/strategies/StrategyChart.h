#pragma once

#include <functional>
#include <string>

#include "core/marketdata/ChartSnapshot.h"
#include "core/structure/StrongObSettings.h"
#include "core/trading/IStrategyTradingPort.h"

namespace vc::core {

// What an automatic strategy sees of its chart, handed out by the chart window while the chart
// can trade. The functions read the chart's current state at each call.
struct StrategyChart {
  std::string Label;  // the chart's symbol
  std::function<ChartSnapshotPtr()> Snapshot;
  // The detection parameters of the chart's Strong OB indicator, or its defaults.
  std::function<vc::core::StrongObSettings()> StrongObSettings;
  IStrategyTradingPort* Trading = nullptr;  // the chart's trading panel, or none
  // Copies detection parameters into the chart's Strong OB indicator; false without one.
  std::function<bool(const vc::core::StrongObSettings&)> ApplyStrongOb;
};

}  // namespace vc::core
