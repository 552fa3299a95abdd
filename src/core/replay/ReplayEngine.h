#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "core/replay/CandleSeries.h"
#include "core/replay/ReplayProgress.h"
#include "core/replay/ReplayResult.h"
#include "core/replay/ReplaySettings.h"
#include "core/replay/ReplaySimulation.h"
#include "core/replay/SignalSet.h"
#include "core/replay/WorkerPool.h"

namespace vc::core {

// Back-tests the Strong OB strategy over tick tape days: builds the candles of the range, finds
// the signals of every candle and simulates. It keeps the candles and signals of the last run
// and reuses them while the range, timeframe, tick size and day files stay the same (and, for
// the signals, the order-block settings), so a change of the strategy rules only simulates
// again. One run at a time: its owner does not start a second while one is going.
class ReplayEngine {
 public:
  explicit ReplayEngine(WorkerPool pool = WorkerPool()) : pool_(pool) {}

  // Throws InvalidOperationError "No hay ticks en ese rango de fechas" for a range without
  // candles, OperationCanceledError on a stop request (what was completed stays cached), and
  // the file system's errors.
  ReplayResult Run(const ReplaySettings& settings, const ReplayProgressSink& progress,
                   std::stop_token stop);

  // One simulation on inputs the caller already has, without the cache; Elapsed is zero.
  static ReplayResult Simulate(const CandleSeries& series, const SignalSet& signal_set,
                               const ReplaySettings& settings, ReplayDayLoader day_of,
                               const ReplayProgressSink& progress, std::stop_token stop);

 private:
  WorkerPool pool_;
  std::unique_ptr<const CandleSeries> series_;
  std::string series_key_;
  std::unique_ptr<const SignalSet> signals_;
};

}  // namespace vc::core
