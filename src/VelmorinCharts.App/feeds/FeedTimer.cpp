/*
 * Runs a step on its own thread at a fixed interval; Arm and Stop change the threads under one
 * mutex, while joins happen outside it and a stop request ends the sleep at once.
 */
#include "VelmorinCharts.App/feeds/FeedTimer.h"

#include <condition_variable>
#include <exception>
#include <utility>

#include "core/util/AppLog.h"

namespace vc::app {

FeedTimer::FeedTimer(std::string name, std::chrono::milliseconds interval, Step step)
    : name_(std::move(name)), interval_(interval), step_(std::move(step)) {}

FeedTimer::~FeedTimer() {
  Stop();
  std::lock_guard gate(gate_);
  // After Stop the list can hold only the thread running this destructor, and a jthread destroyed
  // on its own thread would try to join itself.
  for (std::jthread& thread : retired_) {
    if (thread.get_id() == std::this_thread::get_id()) thread.detach();
  }
}

void FeedTimer::Arm() {
  std::lock_guard gate(gate_);
  if (thread_.joinable()) return;
  thread_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
}

void FeedTimer::Stop() {
  std::vector<std::jthread> finished;
  {
    std::lock_guard gate(gate_);
    if (thread_.joinable()) {
      thread_.request_stop();
      retired_.push_back(std::move(thread_));
    }
    // Join every stopped thread but the one running this call: it ends once its step returns.
    for (auto it = retired_.begin(); it != retired_.end();) {
      if (it->get_id() == std::this_thread::get_id()) {
        ++it;
      } else {
        finished.push_back(std::move(*it));
        it = retired_.erase(it);
      }
    }
  }
  // Joined without the mutex, so a step still running can call Arm or Stop without blocking this
  // join.
  for (std::jthread& thread : finished) thread.join();
}

void FeedTimer::Run(std::stop_token stop) {
  core::AppLog::SetCurrentThreadName(name_);
  std::mutex sleep_gate;
  std::condition_variable_any sleeper;
  auto next = std::chrono::steady_clock::now() + interval_;
  std::unique_lock sleeping(sleep_gate);
  for (;;) {
    sleeper.wait_until(sleeping, stop, next, [] { return false; });
    if (stop.stop_requested()) return;
    next += interval_;
    const auto now = std::chrono::steady_clock::now();
    // With an interval of 100 ms, a step that runs from 100 to 350 is followed by one at 350; next
    // would then be 300, already past, so it becomes 450.
    if (next <= now) next = now + interval_;
    try {
      step_(stop);
    } catch (...) {
      core::AppLog::Uncaught(name_, std::current_exception());
    }
  }
}

}  // namespace vc::app
