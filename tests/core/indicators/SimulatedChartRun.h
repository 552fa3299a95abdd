#pragma once

#include <QFuture>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/SimulatedTickSource.h"
#include "support/SeededChart.h"

namespace vc::core::test {

// What an engine published for a set of indicators over simulated trades.
struct SimulatedChartRun {
  ChartSnapshotPtr Snapshot;
  std::vector<std::string> Failures;  // instance ids that reported IndicatorFailed
};

// Runs the indicators in an ES M1 engine over two hours of simulated trades, posted in chunks so
// that the live parts are computed along the way as a running chart computes them.
inline SimulatedChartRun RunOnSimulatedTrades(const ChartIndicators& indicators) {
  const InstrumentPtr es = Instruments::Get("ES");
  ChartEngine engine(es, Timeframes::M1, 0);
  std::mutex gate;
  SimulatedChartRun run;
  QObject::connect(&engine, &ChartEngine::IndicatorFailed,
                   [&](std::string instance_id, std::exception_ptr) {
                     std::lock_guard lock(gate);
                     run.Failures.push_back(instance_id);
                   });
  engine.SetIndicators(indicators);

  SimulatedTickSource source(*es, 5);
  const std::vector<Tick> ticks =
      source.InitialTicks(Timeframes::M1, 120, vc::test::SeededNow, 200);
  constexpr size_t kChunk = 5'000;
  for (size_t i = 0; i < ticks.size(); i += kChunk) {
    const auto first = ticks.begin() + static_cast<std::ptrdiff_t>(i);
    const auto last =
        ticks.begin() + static_cast<std::ptrdiff_t>(std::min(i + kChunk, ticks.size()));
    engine.PostTicks(std::make_shared<const std::vector<Tick>>(first, last));
    QFuture<ChartSnapshotPtr> flushed = engine.FlushAsync();
    flushed.waitForFinished();
    run.Snapshot = flushed.result();
  }
  engine.Dispose();
  return run;
}

}  // namespace vc::core::test
