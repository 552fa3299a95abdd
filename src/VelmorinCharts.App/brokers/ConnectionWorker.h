#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/util/MpscQueue.h"

namespace vc::app {

// One dedicated thread for a connection facade: it runs the jobs posted to it, one at a time in
// the order they came, and a few periodic ticks between them, each first one period after the
// start and then every period. A job may wait long (a connect attempt); the ticks then wait
// behind it. Nothing here needs a Qt event loop. An exception a job or tick throws is logged as
// uncaught and the thread goes on.
class ConnectionWorker {
 public:
  struct Periodic {
    std::chrono::milliseconds Period;
    std::function<void()> Tick;
  };

  ConnectionWorker(std::string thread_name, std::vector<Periodic> periodic);
  // Stops, as Stop does. Never from one of its own jobs or ticks.
  ~ConnectionWorker();
  ConnectionWorker(const ConnectionWorker&) = delete;
  ConnectionWorker& operator=(const ConnectionWorker&) = delete;

  // Any thread. False, with nothing queued, once stopped.
  bool Post(std::function<void()> job);
  // Refuses later posts and ticks no more; the jobs already queued still run. Waits for the thread
  // unless called from it (it then ends after the running job).
  void Stop();

 private:
  using Clock = std::chrono::steady_clock;

  void Run(const std::string& thread_name);
  void TickWhenDue(std::vector<Clock::time_point>& due);

  const std::vector<Periodic> periodic_;
  core::MpscQueue<std::function<void()>> jobs_;
  std::thread thread_;  // last: started once the members above exist
};

}  // namespace vc::app
