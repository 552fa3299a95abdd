#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace vc::test {

// Holds a thread at a named step of the code under test until the test lets it go on, so a test
// replays one interleaving exactly instead of hoping a stress loop hits a window a few
// instructions wide. The code under test reports each step through its test hook; a step nobody
// asked to hold passes straight through, counted.
template <typename Step>
class StepPauses {
 public:
  // How long WaitUntilHeld waits: a guard against a hung test, not a timing assertion.
  static constexpr std::chrono::seconds kGuard{10};

  // The next thread to reach `step` (only `thread` when given) stops there until Resume.
  void PauseAt(Step step, std::optional<std::thread::id> thread = std::nullopt) {
    std::lock_guard lock(mutex_);
    Point& point = points_[step];
    point.Armed = true;
    point.Thread = thread;
  }

  // How often any thread has reached the step.
  int Times(Step step) {
    std::lock_guard lock(mutex_);
    return points_[step].Times;
  }

  // Called by the hook of the code under test on the thread that reached the step.
  void Reached(Step step) {
    std::unique_lock lock(mutex_);
    Point& point = points_[step];
    point.Times += 1;
    if (!point.Armed || (point.Thread && *point.Thread != std::this_thread::get_id())) return;
    point.Armed = false;
    point.Held = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return point.Released; });
    point.Held = false;
    point.Released = false;
    changed_.notify_all();
  }

  // True once a thread is held at the step; false when the guard passed first.
  bool WaitUntilHeld(Step step) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kGuard, [&] { return points_[step].Held; });
  }

  // Lets the thread held at the step go on and waits until it has left the step.
  void Resume(Step step) {
    std::unique_lock lock(mutex_);
    Point& point = points_[step];
    if (!point.Held) return;
    point.Released = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !point.Held; });
  }

 private:
  struct Point {
    bool Armed = false;
    std::optional<std::thread::id> Thread;
    bool Held = false;
    bool Released = false;
    int Times = 0;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Step, Point> points_;
};

}  // namespace vc::test
