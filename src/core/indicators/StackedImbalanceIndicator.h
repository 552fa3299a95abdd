#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/indicators/Indicator.h"
#include "core/indicators/StackedImbalanceSettings.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// A run of consecutive imbalanced levels of one side inside a closed candle, drawn as a line
// until a later candle trades through it.
struct StackedImbalance {
  int32_t Direction = 0;  // 1 a buy stack (support at its lowest level), -1 a sell stack
  double Price = 0;       // where the line is drawn
  int32_t Levels = 0;     // the run's length
  double StartTime = 0;   // open time of the candle that holds the run
  std::optional<double> TouchedTime;  // open time of the first later candle that reached Price

  bool operator==(const StackedImbalance&) const = default;
};

// Consecutive ticks Low..High, both included.
struct TickRun {
  int32_t Low = 0;
  int32_t High = 0;

  int64_t Length() const { return int64_t{High} - Low + 1; }
  bool operator==(const TickRun&) const = default;
};

// Finds, in every closed candle, runs of consecutive levels that are diagonal imbalances of one
// side, and draws each as a horizontal line from its candle until a later candle touches it. The
// forming candle neither makes nor touches lines.
class StackedImbalanceIndicator : public IndicatorOf<StackedImbalanceSettings> {
 public:
  static constexpr double UntouchedBars = 30;  // how far an untouched line runs past the last open
  static constexpr std::string_view BuyColor = "#a02ea67a";
  static constexpr std::string_view SellColor = "#a0d6584f";
  static constexpr double LineWidth = 0.75;

  std::string_view Key() const override { return "stacked"; }
  std::string_view Title() const override { return "Stacked Imbalances"; }

  using IndicatorOf::ComputeClosed;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const StackedImbalanceSettings& settings) const override;

  // The footprint's diagonal rule (ImbalanceRules) on the candle's levels.
  static bool IsBuyImbalance(const FootprintCandle& candle, int32_t tick, double ratio,
                             double min_volume);
  static bool IsSellImbalance(const FootprintCandle& candle, int32_t tick, double ratio,
                              double min_volume);
  // The ticks ascending, cut where a value is not the previous one plus one.
  static std::vector<TickRun> ContiguousRuns(std::vector<int32_t> ticks);
  // The candle's buy stacks, then its sell stacks, each side ascending by price.
  static std::vector<StackedImbalance> StacksOf(const FootprintCandle& candle,
                                                const StackedImbalanceSettings& settings);
  // The touched stacks in the order they were touched, then the untouched in creation order.
  static std::vector<StackedImbalance> Detect(std::span<const FootprintCandle> candles,
                                              const StackedImbalanceSettings& settings);
  static OverlayPtr BuildOverlay(const std::vector<StackedImbalance>& stacks, double last_open_time,
                                 double bar_seconds);
};

}  // namespace vc::core
