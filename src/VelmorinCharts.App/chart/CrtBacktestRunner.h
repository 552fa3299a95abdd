#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/marketdata/ChartSnapshot.h"
#include "core/structure/CrtBacktestResult.h"
#include "core/structure/CrtSettings.h"
#include "storage/TickStore.h"

namespace vc::app {

// The CRT statistics of one chart, back-tested on the recorded ticks in the background: always
// for the newest state of the chart and never twice for the same state. One worker on the
// thread pool at a time serves only the newest request that arrived during its run. The worker
// holds the runner, so a run that outlives the chart's control touches nothing freed.
// Request runs on the UI thread; Result may be read on any thread.
class CrtBacktestRunner : public std::enable_shared_from_this<CrtBacktestRunner> {
 public:
  // One run: the back-test of the snapshot's candles. Failures throw.
  using Backtest = std::function<core::CrtBacktestResult(const core::ChartSnapshot& snapshot,
                                                         const core::CrtSettings& settings,
                                                         const storage::TickStore& store)>;
  // Called on the worker after every finished run, also one that failed, outside the lock.
  using CompletedHandler = std::function<void()>;

  // `backtest` replaces the real back-test (Run), for tests.
  static std::shared_ptr<CrtBacktestRunner> Create(CompletedHandler completed,
                                                   Backtest backtest = &Run);

  // Starts a run for the snapshot unless its key is the last one accepted. A snapshot of two
  // candles or fewer, or without instrument or timeframe, is not back-tested. Another chart
  // (symbol or timeframe) drops the result at once.
  void Request(const core::ChartSnapshotPtr& snapshot, const core::CrtSettings& settings,
               std::shared_ptr<const storage::TickStore> store);
  // The newest finished back-test of the chart last requested; none before its first run ends.
  std::optional<core::CrtBacktestResult> Result() const;

  // What makes two requests the same run: symbol and timeframe, the open time of the last
  // closed candle, the high and low of the forming one, and the settings of the back-test. A
  // trade inside the forming candle's range leaves it unchanged.
  static std::string KeyOf(const core::ChartSnapshot& snapshot, const core::CrtSettings& settings);
  // The real back-test over the snapshot's candles, each replayed from the recorded ticks when
  // they cover it.
  static core::CrtBacktestResult Run(const core::ChartSnapshot& snapshot,
                                     const core::CrtSettings& settings,
                                     const storage::TickStore& store);

 private:
  struct PendingRequest {
    core::ChartSnapshotPtr Snapshot;
    core::CrtSettings Settings;
    std::shared_ptr<const storage::TickStore> Store;
    std::string ChartKey;
  };

  CrtBacktestRunner(CompletedHandler completed, Backtest backtest);
  void Work();

  const CompletedHandler completed_;
  const Backtest backtest_;
  mutable std::mutex lock_;
  std::string last_key_;
  std::string last_chart_key_;
  std::optional<core::CrtBacktestResult> result_;
  bool running_ = false;
  std::optional<PendingRequest> pending_;
};

}  // namespace vc::app
