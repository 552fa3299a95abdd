#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vc::app {

// The timer thread of a feed that posts by itself: it runs a step every interval until stopped
// and, after a stall, goes on from now instead of running the missed steps back to back. Stop
// joins it, except when Stop runs inside a step: that thread then ends once its step returns and
// a later Stop joins it. Never destroy a timer from inside its own step.
class FeedTimer {
 public:
  // Gets the thread's stop token, requested once the timer is stopped.
  using Step = std::function<void(const std::stop_token&)>;

  // Starts nothing. The name is the thread's in the run log and in the report of a step that
  // throws.
  FeedTimer(std::string name, std::chrono::milliseconds interval, Step step);
  // Stops.
  ~FeedTimer();
  FeedTimer(const FeedTimer&) = delete;
  FeedTimer& operator=(const FeedTimer&) = delete;

  // Starts the thread unless one runs: a second one would step twice as often and could never
  // be stopped.
  void Arm();
  // Stops the thread and waits for a running step to end; nothing while stopped.
  void Stop();

 private:
  void Run(std::stop_token stop);

  const std::string name_;
  const std::chrono::milliseconds interval_;
  const Step step_;
  std::mutex gate_;  // guards the threads
  std::jthread thread_;
  // Threads stopped from their own step: they end by themselves and are joined later.
  std::vector<std::jthread> retired_;
};

}  // namespace vc::app
