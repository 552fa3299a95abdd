/*
 * Turns the closed candles into a chart overlay of ranges, slanted patterns and the simulated fate
 * of their trade plans. ComputeClosed runs both scanners on the same candles, keeps the latest
 * ranges and patterns, and draws a plan only when its range or pattern is drawn. LevelsOf reduces
 * either kind of plan to one set of levels; AddPlan hands these to Trace, which replays the later
 * candles, and turns the outcome into lines and markers. Candle indices refer to the closed
 * candles throughout, so scanning and drawing must share that one list.
 */
#include "core/structure/RangesBreakoutsIndicator.h"

#include <cmath>
#include <vector>

#include "core/structure/PatternScanner.h"
#include "core/structure/RangeScanner.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

constexpr std::string_view kUpBorder = "#6626a69a";
constexpr std::string_view kDownBorder = "#66ef5350";
constexpr std::string_view kBuildingBorder = "#66aaaaaa";
constexpr std::string_view kPatternAmber = "#ffd29922";
constexpr std::string_view kExpiredGrey = "#ff9aa4b2";

// Accepts range plans and pattern plans alike because both have these members, so AddPlan and
// Trace need no variant per scanner. The braces fill PlanLevels by position, so the order must
// match its declaration.
template <typename Plan>
RangesBreakoutsIndicator::PlanLevels LevelsOf(const Plan& plan) {
  return {plan.IssuedIndex, plan.Kind, plan.Side, plan.Entry, plan.Stop, plan.Target};
}

// The last `count` items of a list, in list order.
template <typename T>
std::vector<const T*> LastOf(const std::vector<const T*>& items, int32_t count) {
  // A count of 0 or less keeps nothing, and a count beyond the size keeps the whole list: of 6
  // items a count of 4 keeps the last 4, of 3 items all 3. Without the limit the start iterator
  // would fall before the beginning.
  const size_t keep = count <= 0 ? 0 : std::min(items.size(), static_cast<size_t>(count));
  return std::vector<const T*>(items.end() - static_cast<std::ptrdiff_t>(keep), items.end());
}

// The switch has no default, so compilers can warn when a new kind lacks a label; the return after
// it covers values outside the enumerators.
std::string_view KindLabel(RangePlanKind kind) {
  switch (kind) {
    case RangePlanKind::FalseBreakout:
      return "Falsa ruptura";
    case RangePlanKind::BreakoutRetest:
      return "Ruptura (retest)";
    case RangePlanKind::RangeTrade:
      return "Rango";
  }
  return "";
}

}  // namespace

OverlayPtr RangesBreakoutsIndicator::ComputeClosed(const IndicatorInput& input,
                                                   const RangeStrategySettings& settings) const {
  // Views only as many leading candles as are closed, so a candle still forming cannot affect the
  // scans or the traced orders.
  const std::span<const FootprintCandle> closed(input.Candles().data(), input.Closed().Count());
  // Must come before closed.back() below, which is undefined on an empty list.
  if (closed.empty()) return Overlay::Empty();
  const double tick = input.TickSize();
  const double seconds = input.Timeframe().Seconds;
  // The close time of the last closed candle, used as the right end of orders still pending or
  // open. A last candle opening at 1800 with 900 seconds gives 2700.
  const double default_end = closed.back().OpenTime + seconds;
  OverlayBuilder builder;

  const RangeScan ranges = RangeScanner::Scan(closed, settings, tick);
  std::vector<const TrackedRange*> validated;
  for (const auto& range : ranges.Ranges) {
    // Plain pointers suffice because the scan result, which holds the ranges, lives until the end
    // of the method.
    if (IsConfirmedRange(range->ConfirmedIndex)) validated.push_back(range.get());
  }
  std::vector<const TrackedRange*> drawn = LastOf(validated, settings.ShowLastRanges);
  if (!ranges.Ranges.empty()) {
    const TrackedRange& last = *ranges.Ranges.back();
    // Only the newest range can be drawn while unconfirmed, and only if it has not ended and both
    // edges are known. It is added after the cut to ShowLastRanges, so a setting of 4 can show 5
    // zones.
    if (!last.IsConfirmed() && last.EndIndex == -1 && !std::isnan(last.Top) &&
        !std::isnan(last.Bottom)) {
      drawn.push_back(&last);
    }
  }
  for (const TrackedRange* range : drawn) {
    const bool building = !range->IsConfirmed();
    const bool up = range->Impulse == Side::Buy;
    const std::string letter(range->Letter());
    // A range that has not ended gets no EndTime. The building colours take precedence over the
    // impulse direction, and the building label counts the touches on each side separately.
    builder.Add(Zone{
        .StartTime = closed[static_cast<size_t>(range->ImpulseEndIndex)].OpenTime,
        .EndTime = range->EndIndex >= 0 ? std::optional<double>(
                                              closed[static_cast<size_t>(range->EndIndex)].OpenTime)
                                        : std::nullopt,
        .Bottom = range->Bottom,
        .Top = range->Top,
        .FillColor = std::string(building ? BuildingFill
                                 : up     ? UpFill
                                          : DownFill),
        .BorderColor = std::string(building ? kBuildingBorder
                                   : up     ? kUpBorder
                                            : kDownBorder),
        .Label = building ? letter + " en formación · " + std::to_string(range->TopTouches) +
                                " arriba, " + std::to_string(range->BottomTouches) + " abajo"
                          : letter + " · " + range->TouchesText()});
  }
  const std::span<const TrackedRange* const> drawn_ranges(drawn);
  // Skips plans of ranges left out above, so no order lines appear without their zone.
  for (const RangePlan& plan : ranges.Plans) {
    if (BelongsToDrawn(plan.Range.get(), drawn_ranges)) {
      AddPlan(builder, LevelsOf(plan), closed, tick, seconds, default_end);
    }
  }

  const PatternScan patterns = PatternScanner::Scan(closed, settings, tick);
  std::vector<const TrendPattern*> found;
  for (const auto& pattern : patterns.Patterns) found.push_back(pattern.get());
  const std::vector<const TrendPattern*> drawn_patterns = LastOf(found, settings.ShowLastRanges);
  for (const TrendPattern* pattern : drawn_patterns) AddPattern(builder, *pattern, closed, seconds);
  for (const PatternPlan& plan : patterns.Plans) {
    if (BelongsToDrawn(plan.Pattern.get(), std::span<const TrendPattern* const>(drawn_patterns))) {
      AddPlan(builder, LevelsOf(plan), closed, tick, seconds, default_end);
    }
  }
  return builder.Build();
}

// Draws one plan from issue to outcome. IssuedIndex must lie inside the candle list, as it is
// looked up unchecked.
void RangesBreakoutsIndicator::AddPlan(OverlayBuilder& builder, const PlanLevels& levels,
                                       std::span<const FootprintCandle> candles, double tick_size,
                                       double candle_seconds, double default_end) {
  const Outcome outcome = Trace(levels, candles, tick_size);
  const auto open_of = [&candles](int32_t index) {
    return candles[static_cast<size_t>(index)].OpenTime;
  };
  // The order starts at the close of the issuing candle, matching Trace, which first looks at the
  // next one.
  const double start = open_of(levels.IssuedIndex) + candle_seconds;
  // A closed trade ends at the close of its exit candle, an expired order at the open of the
  // candle that found it too old, since it was no longer live there. With 900-second candles and
  // an open of 1800, that is 2700 against 1800.
  const double end = outcome.ClosedIndex >= 0    ? open_of(outcome.ClosedIndex) + candle_seconds
                     : outcome.ExpiredIndex >= 0 ? open_of(outcome.ExpiredIndex)
                                                 : default_end;
  const bool buy = levels.Side == Side::Buy;
  builder.Add(Segment{start, levels.Entry, end, levels.Entry, std::string(Blue), 1.5, false,
                      std::string(KindLabel(levels.Kind)) + " · " + (buy ? "compra" : "venta")});
  builder.Add(Segment{start, levels.Stop, end, levels.Stop, std::string(Red), 1, true, "Stop"});
  builder.Add(
      Segment{start, levels.Target, end, levels.Target, std::string(Green), 1, true, "Objetivo"});
  if (outcome.FilledIndex >= 0) {
    builder.Add(Marker{.Time = open_of(outcome.FilledIndex),
                       .Price = levels.Entry,
                       .Kind = "arrow",
                       .Color = std::string(Blue),
                       .Text = "",
                       .Direction = buy ? 1 : -1,
                       .Size = 5});
  }
  // Trace never sets both ClosedIndex and ExpiredIndex, so an order gets at most one closing tag;
  // a pending order or open trade gets none.
  if (outcome.ClosedIndex >= 0) {
    builder.Add(Marker{.Time = open_of(outcome.ClosedIndex),
                       .Price = outcome.Won ? levels.Target : levels.Stop,
                       .Kind = "tag",
                       .Color = std::string(outcome.Won ? Green : Red),
                       .Text = outcome.Won ? "Objetivo" : "Stop",
                       .Direction = 1,
                       .Size = 5});
  } else if (outcome.ExpiredIndex >= 0) {
    builder.Add(Marker{.Time = open_of(outcome.ExpiredIndex),
                       .Price = levels.Entry,
                       .Kind = "tag",
                       .Color = std::string(kExpiredGrey),
                       .Text = "Caducada",
                       .Direction = 1,
                       .Size = 5});
  }
}

void RangesBreakoutsIndicator::AddPattern(OverlayBuilder& builder, const TrendPattern& pattern,
                                          std::span<const FootprintCandle> candles, double) {
  // A pattern that has not ended runs to the last candle, so the list must not be empty. Times and
  // line prices are both taken at the same two indices, which keeps the drawn lines on the
  // pattern's own.
  const int32_t last =
      pattern.EndIndex >= 0 ? pattern.EndIndex : static_cast<int32_t>(candles.size()) - 1;
  const double start_time = candles[static_cast<size_t>(pattern.StartIndex)].OpenTime;
  const double end_time = candles[static_cast<size_t>(last)].OpenTime;
  const bool amber = pattern.Shape == PatternShape::RisingWedge ||
                     pattern.Shape == PatternShape::FallingWedge ||
                     pattern.Shape == PatternShape::AscendingTriangle ||
                     pattern.Shape == PatternShape::DescendingTriangle;
  const std::string color(amber ? kPatternAmber : Blue);
  builder.Add(Segment{start_time, pattern.Upper(pattern.StartIndex), end_time, pattern.Upper(last),
                      color, 1.5, false,
                      std::string(pattern.Name()) + " · " + pattern.TouchesText()});
  // The label is left blank because the upper line already carries the name and touches.
  builder.Add(Segment{start_time, pattern.Lower(pattern.StartIndex), end_time, pattern.Lower(last),
                      color, 1.5, false, ""});
}

bool RangesBreakoutsIndicator::PlanLevels::operator==(const PlanLevels& other) const {
  return IssuedIndex == other.IssuedIndex && Kind == other.Kind && Side == other.Side &&
         SameDouble(Entry, other.Entry) && SameDouble(Stop, other.Stop) &&
         SameDouble(Target, other.Target);
}

// Replays the order candle by candle: it waits for a fill or expiry, then for stop or target.
// Exits are tested from the candle after the fill.
RangesBreakoutsIndicator::Outcome RangesBreakoutsIndicator::Trace(
    const PlanLevels& levels, std::span<const FootprintCandle> candles, double tick_size) {
  const bool buy = levels.Side == core::Side::Buy;
  int32_t filled = -1;
  const auto count = static_cast<int64_t>(candles.size());
  // Counting in 64 bits keeps IssuedIndex + 1 from overflowing, and a negative start is moved to
  // candle 0.
  for (int64_t i = std::max<int64_t>(0, static_cast<int64_t>(levels.IssuedIndex) + 1); i < count;
       ++i) {
    const FootprintCandle& candle = candles[static_cast<size_t>(i)];
    const auto index = static_cast<int32_t>(i);
    if (filled >= 0) {
      // The stop is tested first: a candle reaching both levels is a loss.
      if (buy ? candle.Low <= levels.Stop : candle.High >= levels.Stop) {
        return Outcome{filled, index, false, -1};
      }
      // The target needs a price one tick beyond it, while touching the stop is enough: with a
      // target of 110 and a tick of 0.25, a buy wins at a high of 110.25, not 110.
      if (buy ? candle.High >= levels.Target + tick_size
              : candle.Low <= levels.Target - tick_size) {
        return Outcome{filled, index, true, -1};
      }
      continue;
    }
    // Tested before the fill, so the candle that exceeds the limit cannot fill the order. Were
    // OrderValidCandles 5, an order issued at 10 could fill on 11 to 15 and would expire on 16.
    if (i - levels.IssuedIndex > OrderValidCandles) return Outcome{-1, -1, false, index};
    // A mere touch does not fill: a buy at 100 with a tick of 0.25 needs a low of 99.75 or less.
    if (buy ? candle.Low <= levels.Entry - tick_size : candle.High >= levels.Entry + tick_size) {
      filled = index;
    }
  }
  // The candles ran out: the order is still pending if filled is -1, otherwise the trade is open.
  return Outcome{filled, -1, false, -1};
}

std::string ToString(const RangesBreakoutsIndicator::PlanLevels& levels) {
  return RecordText("PlanLevels")
      .Field("IssuedIndex", levels.IssuedIndex)
      .Field("Kind", ToString(levels.Kind))
      .Field("Side", ToString(levels.Side))
      .Field("Entry", levels.Entry)
      .Field("Stop", levels.Stop)
      .Field("Target", levels.Target)
      .Str();
}

// Won is also false for open, pending and expired orders, so it means a loss only when ClosedIndex
// is 0 or more.
std::string ToString(const RangesBreakoutsIndicator::Outcome& outcome) {
  return RecordText("Outcome")
      .Field("FilledIndex", outcome.FilledIndex)
      .Field("ClosedIndex", outcome.ClosedIndex)
      .Field("Won", outcome.Won)
      .Field("ExpiredIndex", outcome.ExpiredIndex)
      .Str();
}

}  // namespace vc::core
