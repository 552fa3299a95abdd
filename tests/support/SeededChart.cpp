/*
 * Generates ES ticks from a fixed seed, feeds them to a chart engine and returns the snapshot it
 * flushes.
 */
#include "support/SeededChart.h"

#include <QFuture>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/SimulatedTickSource.h"

namespace vc::test {

core::ChartSnapshotPtr SeededEsSnapshot(int candles, double now) {
  const core::InstrumentPtr es = core::Instruments::Get("ES");
  core::SimulatedTickSource source(*es, 3);
  const std::vector<core::Tick> ticks =
      source.InitialTicks(core::Timeframes::M5, candles, now, 900);
  core::ChartEngine engine(es, core::Timeframes::M5, 0);
  constexpr size_t chunk = 5000;
  // Posts the ticks in order, each batch a copy of its own; 12000 ticks go as 5000, 5000 and 2000.
  for (size_t i = 0; i < ticks.size(); i += chunk) {
    const auto end = ticks.begin() + static_cast<std::ptrdiff_t>(std::min(i + chunk, ticks.size()));
    engine.PostTicks(std::make_shared<const std::vector<core::Tick>>(
        ticks.begin() + static_cast<std::ptrdiff_t>(i), end));
  }
  // Requested only after the last batch is posted; the wait blocks the calling thread.
  QFuture<core::ChartSnapshotPtr> flushed = engine.FlushAsync();
  flushed.waitForFinished();
  return flushed.result();
}

}  // namespace vc::test
