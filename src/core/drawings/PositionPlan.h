#pragma once

#include <optional>
#include <string>

#include "core/drawings/Drawing.h"
#include "core/marketdata/CandleList.h"

namespace vc::core {

// How far the market has gone for and against a plan since its entry time.
struct PositionProgress {
  double FavorablePrice = 0;  // farthest in the plan's favour, between Entry and Target
  double AdversePrice = 0;    // farthest against it, between Stop and Entry

  bool operator==(const PositionProgress& other) const;
};

std::string ToString(const PositionProgress& progress);

// The three prices of a position drawing (entry, stop, target) and their figures. The direction
// comes from the prices alone: long when the target lies above the entry, short otherwise,
// whatever the drawing's kind.
struct PositionPlan {
  double Entry = 0;
  double Stop = 0;
  double Target = 0;

  double RiskPoints() const;    // |Entry - Stop|
  double RewardPoints() const;  // |Target - Entry|
  // RewardPoints / RiskPoints; none when there is no risk.
  std::optional<double> RewardToRisk() const;
  bool IsLong() const { return Target > Entry; }

  // The plan of a Long or Short drawing with at least three points; none otherwise.
  static std::optional<PositionPlan> Of(const Drawing& drawing);
  // `value` kept within the interval between a and b, given in either order.
  static double Between(double value, double a, double b);

  // The excursions from the candle holding `entry_time` (all of it, also before that time), or
  // the first one after it, until the candle that reaches the target or the stop. Both prices
  // are the entry when the entry time lies after the last candle. `candles` in time order; the
  // first candle is found by binary search.
  PositionProgress ProgressIn(const CandleList& candles, double entry_time,
                              double bar_seconds) const;

  bool operator==(const PositionPlan& other) const;
};

std::string ToString(const PositionPlan& plan);

}  // namespace vc::core
