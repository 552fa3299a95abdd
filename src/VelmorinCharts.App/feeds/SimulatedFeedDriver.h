#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "VelmorinCharts.App/feeds/FeedTimer.h"
#include "core/marketdata/IChartInput.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/SimulatedTickSource.h"
#include "core/marketdata/Timeframe.h"

namespace vc::app {

// The feed of a chart window without a broker: random-walk trades that fill 200 candles at once,
// then every 40 ms a burst of new trades followed by a quote, posted straight into the window's
// chart input. The burst timer is a thread of its own; Stop joins it, so no trade is posted
// after Stop returns, and a Stop from inside the feed's own callback ends the timer without
// waiting for itself.
class SimulatedFeedDriver {
 public:
  static constexpr int OpeningCandles = 200;
  static constexpr int OpeningTicksPerCandle = 900;
  static constexpr size_t ChunkTicks = 5000;
  static constexpr std::chrono::milliseconds BurstInterval{40};

  // The input is not owned and must outlive the driver. Without a seed the trades differ per run.
  SimulatedFeedDriver(core::IChartInput& input, const core::InstrumentPtr& instrument,
                      std::optional<int32_t> seed);
  // Stops. Never destroy a driver from inside its own callback.
  ~SimulatedFeedDriver();
  SimulatedFeedDriver(const SimulatedFeedDriver&) = delete;
  SimulatedFeedDriver& operator=(const SimulatedFeedDriver&) = delete;

  // Posts the opening trades (200 candles of 900 trades ending now, in chunks of at most 5000)
  // and starts the burst timer unless it already runs. Does not reset the input.
  void Start(const core::Timeframe& timeframe);
  // Stops, takes a new source for the instrument, resets the input and starts again.
  void Restart(const core::InstrumentPtr& instrument, const core::Timeframe& timeframe,
               std::optional<int32_t> seed);
  // Stops the timer and waits for a running burst to end; does nothing while stopped.
  void Stop();
  void Dispose() { Stop(); }

 private:
  void EmitBurst(const std::stop_token& stop);
  static double NowSeconds();

  core::IChartInput& input_;
  std::recursive_mutex lock_;  // guards the source and the spread
  std::unique_ptr<core::SimulatedTickSource> source_;
  double quote_spread_;
  FeedTimer timer_;  // last: it posts through the driver until stopped
};

}  // namespace vc::app
