#include <gtest/gtest.h>

#include <QFuture>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/indicators/BigTradesSettings.h"
#include "core/indicators/DeltaDivergenceSettings.h"
#include "core/indicators/IndicatorCatalog.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/SimulatedTickSource.h"
#include "support/SeededChart.h"

namespace vc::core {
namespace {

// The session indicators run in a chart engine on simulated trades, posted in chunks so that the
// live parts are computed along the way as a running chart computes them.
TEST(SessionIndicatorsOnChartTest, OverlaysArePublishedWithoutFailing) {
  const InstrumentPtr es = Instruments::Get("ES");
  ChartEngine engine(es, Timeframes::M1, 0);
  std::mutex gate;
  std::vector<std::string> failures;
  QObject::connect(&engine, &ChartEngine::IndicatorFailed,
                   [&](std::string instance_id, std::exception_ptr) {
                     std::lock_guard lock(gate);
                     failures.push_back(instance_id);
                   });
  ChartIndicators indicators;
  indicators.Selections.push_back(IndicatorCatalog::DefaultSelection("ziroduva"));
  indicators.Selections.push_back(IndicatorCatalog::DefaultSelection("delta_divergence"));
  indicators.Selections.push_back(IndicatorCatalog::DefaultSelection("big_trades"));
  // Low thresholds, so that the simulated trades surely draw bubbles.
  indicators.Selections[2].Settings = IndicatorSettings::Of(
      BigTradesSettings{.Multiplier = 1, .MinimumSize = 1, .WarmupTrades = 0});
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

  ASSERT_EQ(snapshot->Overlays.size(), 3u);
  EXPECT_EQ(snapshot->Overlays[0].Key, "ziroduva");
  EXPECT_FALSE(snapshot->Overlays[0].Live->Segments.empty());  // at least the liquidity levels
  EXPECT_EQ(snapshot->Overlays[1].Key, "delta_divergence");
  EXPECT_EQ(snapshot->Overlays[2].Key, "big_trades");
  EXPECT_FALSE(snapshot->Overlays[2].Closed->Markers.empty());
  engine.Dispose();
  std::lock_guard lock(gate);
  EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace vc::core
