/*
 * Runs four footprint indicators with their default settings in a chart engine and checks that
 * each draws something on closed candles and that none reports a failure. The indicators are set
 * first, then the ticks are posted, and the snapshot is read only once the flush has finished.
 */
#include <gtest/gtest.h>

#include <QFuture>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/indicators/IndicatorCatalog.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/SimulatedTickSource.h"

namespace vc::core {
namespace {

// The footprint signals run in a chart engine on simulated trades as a chart runs them.
TEST(FootprintSignalsOnChartTest, TheFourSignalsDrawOnTheSimulatedFeedWithoutFailing) {
  const InstrumentPtr es = Instruments::Get("ES");
  ChartEngine engine(es, Timeframes::M5, 0);
  // The handler is connected without a context object, so it runs on whichever thread emits the
  // signal. The mutex guards the list it shares with the test.
  std::mutex gate;
  std::vector<std::string> failures;
  QObject::connect(&engine, &ChartEngine::IndicatorFailed,
                   [&](std::string instance_id, std::exception_ptr) {
                     std::lock_guard lock(gate);
                     failures.push_back(instance_id);
                   });
  const std::vector<std::string> keys = {"absorption", "trapped_traders", "ease", "stacked"};
  ChartIndicators indicators;
  for (const std::string& key : keys) {
    indicators.Selections.push_back(IndicatorCatalog::DefaultSelection(key));
  }
  engine.SetIndicators(indicators);

  SimulatedTickSource source(*es, 3);
  engine.PostTicks(std::make_shared<const std::vector<Tick>>(
      source.InitialTicks(Timeframes::M5, 300, 1'736'953'200, 900)));
  QFuture<ChartSnapshotPtr> flushed = engine.FlushAsync();
  flushed.waitForFinished();
  const ChartSnapshotPtr snapshot = flushed.result();

  // Overlays are expected in the order of the selections, so the loop can match them to the keys
  // by index.
  ASSERT_EQ(snapshot->Overlays.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    const IndicatorOverlay& overlay = snapshot->Overlays[i];
    EXPECT_EQ(overlay.Key, keys[i]);
    EXPECT_FALSE(overlay.Closed->IsEmpty());
  }
  // The handler refers to gate and failures, which are declared after the engine and destroyed
  // before it, so the engine is disposed while both still exist.
  engine.Dispose();
  std::lock_guard lock(gate);
  EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace vc::core
