/*
 * Passes every call on to the next input and, for trades posted singly, first records the shifted
 * local time beside the trade's own.
 */
#include "VelmorinCharts.App/feeds/LatencyTrackingInput.h"

#include <QDateTime>
#include <utility>

namespace vc::app {

// An empty shift is replaced by one that adds zero, since calling an empty std::function in Record
// would throw.
LatencyTrackingInput::LatencyTrackingInput(core::IChartInput& next, core::TickLatency& latency,
                                           ClockShift clock_shift, double granularity)
    : next_(next),
      latency_(latency),
      clock_shift_(clock_shift ? std::move(clock_shift) : ClockShift([](double) { return 0.0; })),
      granularity_(granularity) {}

void LatencyTrackingInput::Record(const core::Tick& tick) {
  const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  // A trade stamped 1000.0 that arrives at 1000.3 with a shift of -0.1 is recorded as 1000.2
  // against 1000.0.
  latency_.Record(now + clock_shift_(now), tick.Timestamp, granularity_);
}

void LatencyTrackingInput::PostTick(const core::Tick& tick) {
  // Sampled before forwarding, so the time the next input takes is not counted as delay.
  Record(tick);
  next_.PostTick(tick);
}

void LatencyTrackingInput::PostTicks(core::TickBatch ticks) { next_.PostTicks(std::move(ticks)); }

void LatencyTrackingInput::PostQuote(double bid, double ask) { next_.PostQuote(bid, ask); }

void LatencyTrackingInput::PostHistory(std::vector<core::FootprintCandle> candles) {
  next_.PostHistory(std::move(candles));
}

void LatencyTrackingInput::PostRecordedCandles(std::vector<core::FootprintCandle> candles) {
  next_.PostRecordedCandles(std::move(candles));
}

void LatencyTrackingInput::PostMissingCandles(std::vector<core::FootprintCandle> candles) {
  next_.PostMissingCandles(std::move(candles));
}

void LatencyTrackingInput::Reset(core::InstrumentPtr instrument, const core::Timeframe& timeframe) {
  latency_.Clear();
  next_.Reset(std::move(instrument), timeframe);
}

std::vector<core::SideHistorySink> LatencyTrackingInput::SideHistorySinks(
    const core::Timeframe& main_timeframe) {
  // These are the next input's own sinks, so candles sent through them bypass this object.
  return next_.SideHistorySinks(main_timeframe);
}

std::vector<core::SideRecordedSink> LatencyTrackingInput::SideRecordedSinks(
    const core::Timeframe& main_timeframe) {
  return next_.SideRecordedSinks(main_timeframe);
}

}  // namespace vc::app
