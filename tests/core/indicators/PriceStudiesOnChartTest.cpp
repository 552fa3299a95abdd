#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimulatedChartRun.h"
#include "core/indicators/IndicatorCatalog.h"

namespace vc::core {
namespace {

// The stop, range, SAR, VWAP and timer entries run in a chart engine on simulated trades, posted
// in chunks so that live parts are computed along the way.
TEST(PriceStudiesOnChartTest, OverlaysArePublishedWithoutFailing) {
  const std::vector<std::string> keys = {"atr_stop", "psar", "vwap", "adr", "bar_timer"};
  ChartIndicators indicators;
  for (const std::string& key : keys) {
    indicators.Selections.push_back(IndicatorCatalog::DefaultSelection(key));
  }
  const test::SimulatedChartRun run = test::RunOnSimulatedTrades(indicators);
  const ChartSnapshotPtr& snapshot = run.Snapshot;

  ASSERT_EQ(snapshot->Overlays.size(), keys.size());
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(keys[i]);
    EXPECT_EQ(snapshot->Overlays[i].Key, keys[i]);
    EXPECT_FALSE(snapshot->Overlays[i].Closed->IsEmpty());
    EXPECT_FALSE(snapshot->Overlays[i].Live->IsEmpty());
  }
  EXPECT_TRUE(run.Failures.empty());
}

}  // namespace
}  // namespace vc::core
