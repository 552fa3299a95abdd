#include <gtest/gtest.h>

#include <QFuture>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/indicators/BollingerSettings.h"
#include "core/indicators/IndicatorCatalog.h"
#include "core/indicators/OscillatorPanels.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/SimulatedTickSource.h"
#include "support/SeededChart.h"

namespace vc::core {
namespace {

// The averages and oscillators run in a chart engine on simulated trades, posted in chunks so
// that live parts are computed along the way as a running chart computes them.
TEST(AveragesAndOscillatorsOnChartTest, OverlaysAndPanelsArePublishedWithoutFailing) {
  const InstrumentPtr es = Instruments::Get("ES");
  ChartEngine engine(es, Timeframes::M1, 0);
  std::mutex gate;
  std::vector<std::string> failures;
  QObject::connect(&engine, &ChartEngine::IndicatorFailed,
                   [&](std::string instance_id, std::exception_ptr) {
                     std::lock_guard lock(gate);
                     failures.push_back(instance_id);
                   });
  const std::vector<std::string> keys = {"sma",        "ema",       "bollinger", "rsi",
                                         "stochastic", "stoch_rsi", "macd"};
  ChartIndicators indicators;
  for (const std::string& key : keys) {
    indicators.Selections.push_back(IndicatorCatalog::DefaultSelection(key));
  }
  BollingerSettings bollinger;
  bollinger.OnlyWhenRanging = false;  // drawn whatever the engine's HUD says
  indicators.Selections[2].Settings = IndicatorSettings::Of(bollinger);
  engine.SetIndicators(indicators);

  SimulatedTickSource source(*es, 5);
  const std::vector<Tick> ticks = source.InitialTicks(Timeframes::M1, 120, test::SeededNow, 200);
  constexpr size_t kChunk = 5'000;
  ChartSnapshotPtr snapshot;
  for (size_t i = 0; i < ticks.size(); i += kChunk) {
    const auto first = ticks.begin() + static_cast<std::ptrdiff_t>(i);
    const auto last =
        ticks.begin() + static_cast<std::ptrdiff_t>(std::min(i + kChunk, ticks.size()));
    engine.PostTicks(std::make_shared<const std::vector<Tick>>(first, last));
    QFuture<ChartSnapshotPtr> flushed = engine.FlushAsync();
    flushed.waitForFinished();
    snapshot = flushed.result();
  }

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
  engine.Dispose();
  std::lock_guard lock(gate);
  EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace vc::core
