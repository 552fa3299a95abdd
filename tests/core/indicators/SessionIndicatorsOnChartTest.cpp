#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimulatedChartRun.h"
#include "core/indicators/BigTradesSettings.h"
#include "core/indicators/DeltaDivergenceSettings.h"
#include "core/indicators/IndicatorCatalog.h"

namespace vc::core {
namespace {

// The session indicators run in a chart engine on simulated trades, posted in chunks so that the
// live parts are computed along the way as a running chart computes them.
TEST(SessionIndicatorsOnChartTest, OverlaysArePublishedWithoutFailing) {
  ChartIndicators indicators;
  indicators.Selections.push_back(IndicatorCatalog::DefaultSelection("ziroduva"));
  indicators.Selections.push_back(IndicatorCatalog::DefaultSelection("delta_divergence"));
  indicators.Selections.push_back(IndicatorCatalog::DefaultSelection("big_trades"));
  // Low thresholds, so that the simulated trades surely draw bubbles.
  indicators.Selections[2].Settings = IndicatorSettings::Of(
      BigTradesSettings{.Multiplier = 1, .MinimumSize = 1, .WarmupTrades = 0});
  const test::SimulatedChartRun run = test::RunOnSimulatedTrades(indicators);
  const ChartSnapshotPtr& snapshot = run.Snapshot;

  ASSERT_EQ(snapshot->Overlays.size(), 3u);
  EXPECT_EQ(snapshot->Overlays[0].Key, "ziroduva");
  EXPECT_FALSE(snapshot->Overlays[0].Live->Segments.empty());  // at least the liquidity levels
  EXPECT_EQ(snapshot->Overlays[1].Key, "delta_divergence");
  EXPECT_EQ(snapshot->Overlays[2].Key, "big_trades");
  EXPECT_FALSE(snapshot->Overlays[2].Closed->Markers.empty());
  EXPECT_TRUE(run.Failures.empty());
}

}  // namespace
}  // namespace vc::core
