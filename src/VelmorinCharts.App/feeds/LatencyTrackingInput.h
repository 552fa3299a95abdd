#pragma once

#include <functional>

#include "core/marketdata/IChartInput.h"
#include "core/marketdata/TickLatency.h"

namespace vc::app {

// Sits between a live feed driver and the window's chart group: samples how late each live
// trade arrives and forwards every call unchanged. Batches (simulated, replayed, back-filled)
// are never sampled, and a reset forgets the samples, so another instrument starts afresh.
class LatencyTrackingInput : public core::IChartInput {
 public:
  // From the local time (Unix seconds) to what must be added to it to read the trade's clock.
  using ClockShift = std::function<double(double now)>;

  // The next input and the latency are not owned and must outlive this input. Without a shift
  // the local clock is taken as it is; granularity is the resolution of the feed's trade times
  // in seconds.
  LatencyTrackingInput(core::IChartInput& next, core::TickLatency& latency, ClockShift clock_shift,
                       double granularity);

  void PostTick(const core::Tick& tick) override;
  void PostTicks(core::TickBatch ticks) override;
  void PostQuote(double bid, double ask) override;
  void PostHistory(std::vector<core::FootprintCandle> candles) override;
  void PostRecordedCandles(std::vector<core::FootprintCandle> candles) override;
  void PostMissingCandles(std::vector<core::FootprintCandle> candles) override;
  void Reset(core::InstrumentPtr instrument, const core::Timeframe& timeframe) override;
  std::vector<core::SideHistorySink> SideHistorySinks(
      const core::Timeframe& main_timeframe) override;
  std::vector<core::SideRecordedSink> SideRecordedSinks(
      const core::Timeframe& main_timeframe) override;

 private:
  void Record(const core::Tick& tick);

  core::IChartInput& next_;
  core::TickLatency& latency_;
  const ClockShift clock_shift_;
  const double granularity_;
};

}  // namespace vc::app
