#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/strategies/EntryPlan.h"
#include "core/structure/RangePlanKind.h"
#include "core/structure/TrackedRange.h"
#include "core/trading/SideAndKind.h"

namespace vc::core {

// A trade plan of the range scanner, issued at the close of one candle.
struct RangePlan {
  int32_t IssuedIndex = 0;
  RangePlanKind Kind = RangePlanKind::FalseBreakout;
  core::Side Side = core::Side::Buy;
  double Entry = 0;
  double Stop = 0;
  double Target = 0;
  std::shared_ptr<const TrackedRange> Range;  // compared by identity
  std::string Note;                           // Spanish explanation

  // Keeps the zones of one range apart by kind and side: the open time of the range's first
  // candle plus 0.1 (false breakout) or 0.2, plus 0.01 (buy) or 0.02 (sell).
  double ZoneKey(std::span<const FootprintCandle> candles) const;
  EntryPlan ToEntryPlan(std::span<const FootprintCandle> candles) const;

  bool operator==(const RangePlan& other) const;
};

// What one range scan found: the ranges in the order they started and the plans in the order
// they were issued.
struct RangeScan {
  std::vector<std::shared_ptr<const TrackedRange>> Ranges;
  std::vector<RangePlan> Plans;

  bool operator==(const RangeScan&) const = default;
};

std::string ToString(const RangePlan& plan);
std::string ToString(const RangeScan& scan);

}  // namespace vc::core
