#include <gtest/gtest.h>

#include <QFuture>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/indicators/IndicatorCatalog.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/SimulatedTickSource.h"
#include "support/SeededChart.h"

namespace vc::core {
namespace {

// The stop, range, SAR, VWAP and timer entries run in a chart engine on simulated trades, posted
// in chunks so that live parts are computed along the way.
TEST(PriceStudiesOnChartTest, OverlaysArePublishedWithoutFailing) {
  const InstrumentPtr es = Instruments::Get("ES");
  ChartEngine engine(es, Timeframes::M1, 0);
  std::mutex gate;
  std::vector<std::string> failures;
  QObject::connect(&engine, &ChartEngine::IndicatorFailed,
                   [&](std::string instance_id, std::exception_ptr) {
                     std::lock_guard lock(gate);
                     failures.push_back(instance_id);
                   });
  const std::vector<std::string> keys = {"atr_stop", "psar", "vwap", "adr", "bar_timer"};
  ChartIndicators indicators;
  for (const std::string& key : keys) {
    indicators.Selections.push_back(IndicatorCatalog::DefaultSelection(key));
  }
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
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(keys[i]);
    EXPECT_EQ(snapshot->Overlays[i].Key, keys[i]);
    EXPECT_FALSE(snapshot->Overlays[i].Closed->IsEmpty());
    EXPECT_FALSE(snapshot->Overlays[i].Live->IsEmpty());
  }
  engine.Dispose();
  std::lock_guard lock(gate);
  EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace vc::core
