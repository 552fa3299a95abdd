#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/indicators/ActiveIndicators.h"
#include "core/marketdata/ChartEngine.h"

namespace vc::app {

class FootprintChartControl;
class IndicatorLegend;

// What the main chart and a side pane do alike with their indicator list.
namespace ChartIndicatorList {

inline constexpr std::string_view CrtKey = "crt";
inline constexpr std::string_view BarTimerKey = "bar_timer";
inline constexpr std::string_view StrongObKey = "strong_ob";

// Hands the list to the engine and the legend, and its crt settings (a hidden entry still drives
// the entry alerts and the statistics) and its visible trades-on-chart settings to the chart.
void Show(const core::ActiveIndicators& list, core::ChartEngine& engine, IndicatorLegend& legend,
          FootprintChartControl& chart);

// Saves the list to the file, which must not be written when it could not be read. What to tell
// the user when the list was not saved (logged too); nothing when it was.
std::optional<QString> Save(const core::ActiveIndicators& list, const std::string& path,
                            bool writable);

}  // namespace ChartIndicatorList

}  // namespace vc::app
