#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/marketdata/ChartSnapshot.h"
#include "core/marketdata/Timeframe.h"
#include "core/strategies/HedgeBar.h"

namespace vc::core {

// The hedge's bars of one timeframe, rebuilt from the chart panes' closed candles.
struct HedgeBars {
  // The bars of `timeframe` built from time-ordered finer or equal bars. A bucket is appended
  // once a source bar ends it, or incomplete when a later bucket starts; the bucket still forming
  // at the end is left out.
  static std::vector<HedgeBar> Aggregate(std::span<const HedgeBar> bars,
                                         const Timeframe& timeframe);
  // The bars of the timeframe with that code from the pane (main chart first, then the side
  // panes) whose closed candles give the most of them, the earlier pane on a tie. Only panes
  // not longer than the target take part; none when no pane does or the code is unknown.
  static std::optional<std::vector<HedgeBar>> BarsFor(std::span<const ChartSnapshotPtr> panes,
                                                      std::string_view code);
  // The closed candles of a pane's snapshot.
  static int32_t ClosedCandles(const ChartSnapshot& pane) { return pane.Candles.ClosedCount(); }
};

}  // namespace vc::core
