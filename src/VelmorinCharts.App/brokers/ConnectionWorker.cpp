/*
 * Runs posted jobs and periodic ticks on one thread, sleeping in the queue until a job arrives or
 * the nearest tick is due.
 */
#include "VelmorinCharts.App/brokers/ConnectionWorker.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/util/AppLog.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

ConnectionWorker::ConnectionWorker(std::string thread_name, std::vector<Periodic> periodic)
    : periodic_(std::move(periodic)),
      thread_([this, name = std::move(thread_name)] { Run(name); }) {}

ConnectionWorker::~ConnectionWorker() { Stop(); }

bool ConnectionWorker::Post(std::function<void()> job) { return jobs_.TryWrite(std::move(job)); }

void ConnectionWorker::Stop() {
  jobs_.Complete();
  // A thread that joined itself would deadlock or throw, so a call from a job only closes the
  // queue.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void ConnectionWorker::Run(const std::string& thread_name) {
  core::AppLog::SetCurrentThreadName(thread_name);
  std::vector<Clock::time_point> due;
  for (const Periodic& periodic : periodic_) due.push_back(Clock::now() + periodic.Period);
  std::function<void()> job;
  for (;;) {
    std::optional<std::chrono::nanoseconds> until_tick;
    if (!due.empty()) {
      // An overdue tick gives a negative span, which is raised to zero so the wait does not block.
      until_tick = std::max<Clock::duration>(
          *std::min_element(due.begin(), due.end()) - Clock::now(), Clock::duration::zero());
    }
    if (jobs_.WaitToRead(until_tick) == core::QueueWait::Completed) return;
    while (jobs_.TryRead(job)) {
      core::RunCatching(core::UncaughtWhere::OtherThread, job);
      // Frees what the job captured now, not when the next job replaces it.
      job = nullptr;
    }
    if (!jobs_.IsCompleted()) TickWhenDue(due);
  }
}

void ConnectionWorker::TickWhenDue(std::vector<Clock::time_point>& due) {
  for (size_t i = 0; i < periodic_.size(); ++i) {
    const Clock::time_point now = Clock::now();
    if (now < due[i]) continue;
    // Counted from now, not from the missed time: with a 5 s period and a 12 s delay, one tick
    // runs instead of a burst.
    due[i] = now + periodic_[i].Period;
    core::RunCatching(core::UncaughtWhere::OtherThread, periodic_[i].Tick);
  }
}

}  // namespace vc::app
