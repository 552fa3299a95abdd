#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "VelmorinCharts.App/feeds/FeedTimer.h"
#include "core/marketdata/IChartInput.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/replay/TickDay.h"
#include "core/replay/TickTape.h"

namespace vc::app {

struct ReplayFeedOptions {
  // False: nothing steps by itself and the caller calls Step (tests).
  bool RunTimer = true;
  // The stopwatch: a steady clock in milliseconds; std::chrono::steady_clock when empty.
  std::function<double()> Milliseconds;
};

// Plays the recorded tick days of a tick tape into a chart as if they were live, at a chosen
// speed, with pause, a step to the next candle, rewind and a change of timeframe. A timer thread
// steps it every 30 ms; each step runs under the driver's lock, posting included, so steps never
// overlap and the controls wait for a running one. Stop joins the timer thread, except when it
// runs on that thread (from a TicksPlayed handler): the timer then ends once its step returns.
class ReplayFeedDriver : public QObject {
  Q_OBJECT

 public:
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  static constexpr size_t ChunkTicks = 5000;
  static constexpr int64_t FastestStepTicks = 120000;
  static constexpr int WarmUpDays = 3;
  static constexpr std::chrono::milliseconds StepInterval{30};

  // The input and the tape are not owned; both must outlive the driver.
  ReplayFeedDriver(core::IChartInput& input, const core::TickTape& tape,
                   core::InstrumentPtr instrument, ReplayFeedOptions options = {});
  // Stops. Never destroy a driver from inside its own TicksPlayed handler.
  ~ReplayFeedDriver() override;
  ReplayFeedDriver(const ReplayFeedDriver&) = delete;
  ReplayFeedDriver& operator=(const ReplayFeedDriver&) = delete;

  // Resets the chart, posts the warm-up (up to three earlier days and the day's trades before
  // `from`, without quote or TicksPlayed) and arms the timer, paused at `from`. Without `to`
  // the replay has no end.
  void Start(const core::Timeframe& timeframe, Time from, std::optional<Time> to);
  // Nothing once the replay is finished.
  void Play();
  void Pause();
  // Replay milliseconds per real millisecond; infinity plays 120,000 trades per step.
  void SetSpeed(double speed);
  // Pauses and plays up to the next boundary of the timeframe after the position, inclusive.
  void StepCandle(const core::Timeframe& timeframe);
  // Starts again from the first start, paused.
  void Rewind();
  // Starts again at the position in another timeframe; Rewind still goes to the first start.
  void ChangeTimeframe(const core::Timeframe& timeframe);
  // Disarms the timer and waits for a running step; nothing while stopped.
  void Stop();
  void Dispose() { Stop(); }
  // One timer step: plays what the time since the last step covers at the speed.
  void Step();

  // Read without the lock from any thread.
  Time Position() const { return Time(std::chrono::milliseconds(position_.load())); }
  bool IsPlaying() const { return playing_.load(); }
  bool IsFinished() const { return finished_.load(); }
  // The end; the latest representable time for an open end.
  Time To() const { return Time(std::chrono::milliseconds(end_.load())); }

 signals:
  // Each non-empty batch of played trades, after it and its quote were posted; raised on the
  // stepping thread with the lock held, so handlers must post to the UI thread themselves.
  void TicksPlayed(vc::core::TickBatch ticks);

 private:
  void ArmTimer();
  double Now() const;
  std::optional<core::TickDay> TryRead(core::CalendarDate day) const;
  // The first readable day after `day`, at its first trade; finished when none.
  void LoadNextDay(core::CalendarDate day);
  core::Tick TickAt(const core::TickDay& day, int32_t index) const;
  void AppendTicks(std::vector<core::Tick>& to, const core::TickDay& day, int32_t first,
                   int32_t last) const;
  void EmitUntil(int64_t target);
  void EmitBudget(int64_t budget);
  void Post(const std::vector<core::Tick>& ticks, bool played);

  core::IChartInput& input_;
  const core::TickTape& tape_;
  core::InstrumentPtr instrument_;
  ReplayFeedOptions options_;

  std::recursive_mutex lock_;  // guards everything below but the atomics
  double stopwatch_start_ = 0;
  std::optional<core::TickDay> day_;
  int32_t index_ = 0;
  const core::Timeframe* timeframe_ = &core::Timeframes::Default;
  int64_t start_ = 0;
  double speed_ = 1.0;
  std::atomic<int64_t> position_{0};
  std::atomic<int64_t> end_{INT64_MAX};
  std::atomic<bool> playing_{false};
  std::atomic<bool> finished_{false};

  FeedTimer timer_;  // last: it steps the driver until stopped
};

}  // namespace vc::app
