#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/strategies/EntryPlan.h"
#include "core/structure/RangePlanKind.h"
#include "core/structure/TrendPattern.h"
#include "core/trading/SideAndKind.h"

namespace vc::core {

// A trade plan of the pattern scanner: a false breakout or a breakout retest.
struct PatternPlan {
  int32_t IssuedIndex = 0;
  RangePlanKind Kind = RangePlanKind::FalseBreakout;
  core::Side Side = core::Side::Buy;
  double Entry = 0;
  double Stop = 0;
  double Target = 0;
  std::shared_ptr<const TrendPattern> Pattern;  // compared by identity
  std::string Note;                             // Spanish explanation

  // The open time of the pattern's first candle plus 0.3 (false breakout) or 0.4, plus 0.01
  // (buy) or 0.02 (sell): apart from the range zones of the same start time.
  double ZoneKey(std::span<const FootprintCandle> candles) const;
  EntryPlan ToEntryPlan(std::span<const FootprintCandle> candles) const;

  bool operator==(const PatternPlan& other) const;
};

// What one pattern scan found: the patterns in the order found and the plans in the order issued.
struct PatternScan {
  std::vector<std::shared_ptr<const TrendPattern>> Patterns;
  std::vector<PatternPlan> Plans;

  bool operator==(const PatternScan&) const = default;
};

std::string ToString(const PatternPlan& plan);

}  // namespace vc::core
