#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimulatedChartRun.h"
#include "core/indicators/BollingerSettings.h"
#include "core/indicators/IndicatorCatalog.h"
#include "core/indicators/OscillatorPanels.h"

namespace vc::core {
namespace {

// The averages and oscillators run in a chart engine on simulated trades, posted in chunks so
// that live parts are computed along the way as a running chart computes them.
TEST(AveragesAndOscillatorsOnChartTest, OverlaysAndPanelsArePublishedWithoutFailing) {
  const std::vector<std::string> keys = {"sma",        "ema",       "bollinger", "rsi",
                                         "stochastic", "stoch_rsi", "macd"};
  ChartIndicators indicators;
  for (const std::string& key : keys) {
    indicators.Selections.push_back(IndicatorCatalog::DefaultSelection(key));
  }
  BollingerSettings bollinger;
  bollinger.OnlyWhenRanging = false;  // drawn whatever the engine's HUD says
  indicators.Selections[2].Settings = IndicatorSettings::Of(bollinger);
  const test::SimulatedChartRun run = test::RunOnSimulatedTrades(indicators);
  const ChartSnapshotPtr& snapshot = run.Snapshot;

  ASSERT_EQ(snapshot->Overlays.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    const IndicatorOverlay& overlay = snapshot->Overlays[i];
    EXPECT_EQ(overlay.Key, keys[i]);
    const bool panel = i >= 3;
    EXPECT_EQ(overlay.Closed->Panels.size(), panel ? 1u : 0u);
    EXPECT_EQ(overlay.Closed->Segments.empty(), panel);
    EXPECT_FALSE(overlay.Live->IsEmpty());
  }
  const std::vector<OscillatorPanel> panels = OscillatorPanels::Collect(snapshot->Overlays);
  ASSERT_EQ(panels.size(), 4u);
  EXPECT_EQ(panels[0].Title, "RSI 14");
  EXPECT_EQ(panels[0].Series[0].Points.back().Time,
            snapshot->Candles[snapshot->Candles.Count() - 1].OpenTime);
  EXPECT_TRUE(run.Failures.empty());
}

}  // namespace
}  // namespace vc::core
