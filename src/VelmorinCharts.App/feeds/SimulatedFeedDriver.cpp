#include "VelmorinCharts.App/feeds/SimulatedFeedDriver.h"

#include <QDateTime>
#include <algorithm>
#include <condition_variable>

#include "core/util/AppLog.h"

namespace vc::app {

SimulatedFeedDriver::SimulatedFeedDriver(core::IChartInput& input,
                                         const core::InstrumentPtr& instrument,
                                         std::optional<int32_t> seed)
    : input_(input),
      source_(std::make_unique<core::SimulatedTickSource>(*instrument, seed)),
      quote_spread_(instrument->TickSize) {}

SimulatedFeedDriver::~SimulatedFeedDriver() {
  Stop();
  std::lock_guard gate(timer_gate_);
  for (std::jthread& thread : retired_) {
    if (thread.get_id() == std::this_thread::get_id()) thread.detach();
  }
}

double SimulatedFeedDriver::NowSeconds() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void SimulatedFeedDriver::Start(const core::Timeframe& timeframe) {
  const double now = NowSeconds();
  {
    std::lock_guard lock(lock_);
    const std::vector<core::Tick> ticks =
        source_->InitialTicks(timeframe, OpeningCandles, now, OpeningTicksPerCandle);
    for (size_t first = 0; first < ticks.size(); first += ChunkTicks) {
      const size_t last = std::min(first + ChunkTicks, ticks.size());
      input_.PostTicks(std::make_shared<const std::vector<core::Tick>>(
          ticks.begin() + static_cast<std::ptrdiff_t>(first),
          ticks.begin() + static_cast<std::ptrdiff_t>(last)));
    }
  }
  std::lock_guard gate(timer_gate_);
  // A second timer would emit twice as often and could never be stopped: keep the running one.
  if (timer_.joinable()) return;
  timer_ = std::jthread([this](std::stop_token stop) { RunTimer(std::move(stop)); });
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

void SimulatedFeedDriver::Stop() {
  std::vector<std::jthread> finished;
  {
    std::lock_guard gate(timer_gate_);
    if (timer_.joinable()) {
      timer_.request_stop();
      retired_.push_back(std::move(timer_));
    }
    // Join every stopped timer but the one running this call: it ends once its burst returns.
    for (auto it = retired_.begin(); it != retired_.end();) {
      if (it->get_id() == std::this_thread::get_id()) {
        ++it;
      } else {
        finished.push_back(std::move(*it));
        it = retired_.erase(it);
      }
    }
  }
  for (std::jthread& thread : finished) thread.join();
}

void SimulatedFeedDriver::RunTimer(std::stop_token stop) {
  core::AppLog::SetCurrentThreadName("feed simulado");
  std::mutex sleep_gate;
  std::condition_variable_any sleeper;
  auto next = std::chrono::steady_clock::now() + BurstInterval;
  std::unique_lock sleeping(sleep_gate);
  for (;;) {
    sleeper.wait_until(sleeping, stop, next, [] { return false; });
    if (stop.stop_requested()) return;
    next += BurstInterval;
    // After a stall, go on from now instead of firing the missed bursts back to back.
    const auto now = std::chrono::steady_clock::now();
    if (next <= now) next = now + BurstInterval;
    try {
      EmitBurst(stop);
    } catch (...) {
      core::AppLog::Uncaught("feed simulado", std::current_exception());
    }
  }
}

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
  const double last = burst.back().Price;
  input_.PostTicks(std::make_shared<const std::vector<core::Tick>>(std::move(burst)));
  // The input may have stopped this driver: nothing more after that.
  if (stop.stop_requested()) return;
  input_.PostQuote(last, last + spread);
}

}  // namespace vc::app
