#pragma once

#include <cstdint>
#include <string>

#include "core/strategies/AutoStrategySettings.h"
#include "core/structure/StrongObSettings.h"
#include "core/util/DayStamp.h"

namespace vc::core {

// Everything one back-test run needs; a new value holds the defaults of the back-test window.
struct ReplaySettings {
  std::string TickFolder;
  std::string Instrument = "MES";
  CalendarDate From{std::chrono::year(2025), std::chrono::month(1), std::chrono::day(1)};
  CalendarDate To{std::chrono::year(2026), std::chrono::month(9), std::chrono::day(18)};
  int32_t TimeframeSeconds = 60;
  AutoStrategySettings Strategy;  // the simulation uses its normalised copy
  StrongObSettings Ob;
  double TickSize = 0.25;
  double PointValue = 5.0;
  double StartingCapital = 20'000.0;  // dollars, for the margin check
  double CommissionPerSideUsd = 0.8;  // per contract and side
  int32_t EntryThroughTicks = 1;      // ticks the market must trade beyond a limit entry
  int32_t TargetThroughTicks = 1;     // ticks the market must trade beyond a target
  int32_t StopSlippageTicks = 1;      // ticks a stop fills worse than its trigger

  bool operator==(const ReplaySettings&) const = default;
};

// Dates in the current locale's short form, numbers in its number form.
std::string ToString(const ReplaySettings& settings);

}  // namespace vc::core
