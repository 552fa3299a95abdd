#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/indicators/Indicator.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/structure/RangePlanKind.h"
#include "core/structure/RangeStrategySettings.h"
#include "core/structure/TrendPattern.h"
#include "core/trading/SideAndKind.h"

namespace vc::core {

// What the ranges strategy sees, as the chart shows it: the latest ranges as boxes, the latest
// trend-line patterns as two lines, and the entry, stop and target of their plans with the fill
// and the outcome simulated on the closed candles. Stateless: every call rescans the candles.
class RangesBreakoutsIndicator : public IndicatorOf<RangeStrategySettings> {
 public:
  static constexpr std::string_view IndicatorKey = "rangos_rupturas";
  static constexpr int32_t OrderValidCandles = 20;  // candles a plan's limit order waits
  static constexpr std::string_view Blue = "#ff4da3ff";
  static constexpr std::string_view Red = "#ffef5350";
  static constexpr std::string_view Green = "#ff26a69a";
  static constexpr std::string_view UpFill = "#2226a69a";
  static constexpr std::string_view DownFill = "#22ef5350";
  static constexpr std::string_view BuildingFill = "#18aaaaaa";

  // The levels of a range plan or a pattern plan, as one drawing routine serves both.
  struct PlanLevels {
    int32_t IssuedIndex = 0;  // candle index at which the plan was issued
    RangePlanKind Kind = RangePlanKind::FalseBreakout;
    core::Side Side = core::Side::Buy;
    double Entry = 0;
    double Stop = 0;
    double Target = 0;

    bool operator==(const PlanLevels& other) const;
  };

  // The simulated fate of a plan; candle indexes, -1 when absent.
  struct Outcome {
    int32_t FilledIndex = -1;
    int32_t ClosedIndex = -1;  // where the stop or the target was reached
    bool Won = false;
    int32_t ExpiredIndex = -1;  // where the plan expired unfilled

    bool operator==(const Outcome&) const = default;
  };

  std::string_view Key() const override { return IndicatorKey; }
  std::string_view Title() const override { return "Rangos y rupturas"; }

  using IndicatorOf<RangeStrategySettings>::ComputeClosed;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const RangeStrategySettings& settings) const override;

  // Walks the candles after the plan's issue: the entry fills one tick through it within
  // OrderValidCandles candles, then from the next candle on the stop needs a touch and the
  // target one tick through; a candle reaching both is a loss.
  static Outcome Trace(const PlanLevels& levels, std::span<const FootprintCandle> candles,
                       double tick_size);
  // The plan's three lines from the end of its issuing candle to its outcome, its expiry or
  // default_end, with the fill arrow and the outcome tag.
  static void AddPlan(OverlayBuilder& builder, const PlanLevels& levels,
                      std::span<const FootprintCandle> candles, double tick_size,
                      double candle_seconds, double default_end);
  // The pattern's two lines up to its end, or to the newest candle while it is alive.
  static void AddPattern(OverlayBuilder& builder, const TrendPattern& pattern,
                         std::span<const FootprintCandle> candles, double candle_seconds);

  // A range is drawn once confirmed, its confirmation index 0 or more.
  static bool IsConfirmedRange(int32_t confirmed_index) { return confirmed_index >= 0; }
  // A plan is drawn when its range or pattern is one of those chosen for drawing (the same
  // object, not an equal one).
  template <typename Owner>
  static bool BelongsToDrawn(const Owner* owner, std::span<const Owner* const> drawn) {
    return std::find(drawn.begin(), drawn.end(), owner) != drawn.end();
  }
};

std::string ToString(const RangesBreakoutsIndicator::PlanLevels& levels);
std::string ToString(const RangesBreakoutsIndicator::Outcome& outcome);

}  // namespace vc::core
