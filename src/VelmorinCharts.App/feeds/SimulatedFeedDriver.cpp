/*
 * Feeds a chart input with simulated trades. Start posts an opening history and then arms a timer,
 * whose thread calls EmitBurst for each later batch and its quote. The source and the spread are
 * shared by that thread and the callers of Start and Restart, so after construction both are
 * touched only under lock_. Restart has to stop the timer before it swaps the source and resets
 * the input, or a burst of the old instrument could land in the new chart.
 */
#include "VelmorinCharts.App/feeds/SimulatedFeedDriver.h"

#include <QDateTime>
#include <algorithm>

namespace vc::app {

SimulatedFeedDriver::SimulatedFeedDriver(core::IChartInput& input,
                                         const core::InstrumentPtr& instrument,
                                         std::optional<int32_t> seed)
    : input_(input),
      source_(std::make_unique<core::SimulatedTickSource>(*instrument, seed)),
      quote_spread_(instrument->TickSize),
      timer_("feed simulado", BurstInterval,
             [this](const std::stop_token& stop) { EmitBurst(stop); }) {}

SimulatedFeedDriver::~SimulatedFeedDriver() { Stop(); }

double SimulatedFeedDriver::NowSeconds() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void SimulatedFeedDriver::Start(const core::Timeframe& timeframe) {
  const double now = NowSeconds();
  {
    std::lock_guard lock(lock_);
    const std::vector<core::Tick> ticks =
        source_->InitialTicks(timeframe, OpeningCandles, now, OpeningTicksPerCandle);
    // 200 candles of 900 trades make 180,000 trades, posted as 36 chunks of 5,000; min cuts a last
    // chunk that is not full.
    for (size_t first = 0; first < ticks.size(); first += ChunkTicks) {
      const size_t last = std::min(first + ChunkTicks, ticks.size());
      input_.PostTicks(std::make_shared<const std::vector<core::Tick>>(
          ticks.begin() + static_cast<std::ptrdiff_t>(first),
          ticks.begin() + static_cast<std::ptrdiff_t>(last)));
    }
  }
  // Armed after the history is posted, so the first burst comes behind it.
  timer_.Arm();
}

void SimulatedFeedDriver::Restart(const core::InstrumentPtr& instrument,
                                  const core::Timeframe& timeframe, std::optional<int32_t> seed) {
  Stop();
  {
    std::lock_guard lock(lock_);
    source_ = std::make_unique<core::SimulatedTickSource>(*instrument, seed);
    quote_spread_ = instrument->TickSize;
  }
  input_.Reset(instrument, timeframe);
  Start(timeframe);
}

void SimulatedFeedDriver::Stop() { timer_.Stop(); }

void SimulatedFeedDriver::EmitBurst(const std::stop_token& stop) {
  const double now = NowSeconds();
  std::vector<core::Tick> burst;
  double spread = 0;
  {
    std::lock_guard lock(lock_);
    burst = source_->Burst(now);
    spread = quote_spread_;
  }
  if (burst.empty() || stop.stop_requested()) return;
  // Read before the move below takes the trades out of burst.
  const double last = burst.back().Price;
  input_.PostTicks(std::make_shared<const std::vector<core::Tick>>(std::move(burst)));
  // The input may have stopped this driver: nothing more after that.
  if (stop.stop_requested()) return;
  // The quote starts at the last trade and is one tick size wide: 5000.25 with a tick of 0.25
  // gives 5000.25 and 5000.50.
  input_.PostQuote(last, last + spread);
}

}  // namespace vc::app
