/*
 * Derives risk, reward and market progress from the three prices of a position drawing. Of reads
 * the prices out of the drawing by point order, and ProgressIn then walks the candles from the
 * entry until one touches the target or stop. The comparisons go through SameDouble, field by
 * field.
 */
#include "core/drawings/PositionPlan.h"

#include <algorithm>
#include <cmath>
#include <ranges>

#include "core/drawings/DrawingKinds.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool PositionProgress::operator==(const PositionProgress& other) const {
  return SameDouble(FavorablePrice, other.FavorablePrice) &&
         SameDouble(AdversePrice, other.AdversePrice);
}

std::string ToString(const PositionProgress& progress) {
  return RecordText("PositionProgress")
      .Field("FavorablePrice", progress.FavorablePrice)
      .Field("AdversePrice", progress.AdversePrice)
      .Str();
}

double PositionPlan::RiskPoints() const { return std::fabs(Entry - Stop); }

double PositionPlan::RewardPoints() const { return std::fabs(Target - Entry); }

std::optional<double> PositionPlan::RewardToRisk() const {
  const double risk = RiskPoints();
  // Entry and stop at the same price would otherwise divide by zero.
  if (risk == 0) return std::nullopt;
  return RewardPoints() / risk;
}

std::optional<PositionPlan> PositionPlan::Of(const Drawing& drawing) {
  // Points is dereferenced before the kind is checked, so it must not be null for a drawing of any
  // kind.
  const std::vector<DrawingPoint>& points = *drawing.Points;
  if (!DrawingKinds::IsPosition(drawing.Kind) || points.size() < 3) return std::nullopt;
  return PositionPlan{points[0].Price, points[1].Price, points[2].Price};
}

double PositionPlan::Between(double value, double a, double b) {
  // std::clamp needs its lower bound first, hence the min and max; a short plan passes its entry
  // above its target.
  return std::clamp(value, std::min(a, b), std::max(a, b));
}

PositionProgress PositionPlan::ProgressIn(const CandleList& candles, double entry_time,
                                          double bar_seconds) const {
  const bool is_long = IsLong();
  const auto indices = std::views::iota(int32_t{0}, candles.Count());
  // Finds the first candle that ends after the entry time. With 60-second bars and an entry at
  // 130, the candle opened at 60 ends at 120 and is passed over; the one opened at 120 is the
  // first.
  const auto first = std::ranges::partition_point(
      indices, [&](int32_t i) { return !(candles[i].OpenTime + bar_seconds > entry_time); });
  double favorable = Entry;
  double adverse = Entry;
  for (int32_t i = first == indices.end() ? candles.Count() : *first; i < candles.Count(); ++i) {
    const FrozenCandle& candle = candles[i];
    if (is_long) {
      favorable = std::max(favorable, candle.High);
      adverse = std::min(adverse, candle.Low);
      // Tested after both extremes are updated, so the candle that ends the trade still counts on
      // both sides.
      if (candle.High >= Target || candle.Low <= Stop) break;
    } else {
      favorable = std::min(favorable, candle.Low);
      adverse = std::max(adverse, candle.High);
      if (candle.Low <= Target || candle.High >= Stop) break;
    }
  }
  // A candle may overshoot: with entry 5000 and target 5006, a high of 5010 is reported as 5006.
  return {Between(favorable, Entry, Target), Between(adverse, Stop, Entry)};
}

bool PositionPlan::operator==(const PositionPlan& other) const {
  return SameDouble(Entry, other.Entry) && SameDouble(Stop, other.Stop) &&
         SameDouble(Target, other.Target);
}

std::string ToString(const PositionPlan& plan) {
  return RecordText("PositionPlan")
      .Field("Entry", plan.Entry)
      .Field("Stop", plan.Stop)
      .Field("Target", plan.Target)
      .Field("RiskPoints", plan.RiskPoints())
      .Field("RewardPoints", plan.RewardPoints())
      .Field("RewardToRisk", plan.RewardToRisk())
      .Str();
}

}  // namespace vc::core
