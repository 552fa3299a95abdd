#pragma once

#include <condition_variable>
#include <mutex>

namespace vc::core {

// Lets callbacks that other threads raise into an object run only while the object lives: its
// destructor closes the gate, which waits for the callbacks already running to return. A
// callback must not destroy the object it runs for.
class HandlerGate {
 public:
  // Runs the callback unless the gate is closed.
  template <typename Callback>
  void Run(Callback&& callback) {
    if (!Enter()) return;
    struct Leaving {
      HandlerGate& Gate;
      ~Leaving() { Gate.Leave(); }
    } leaving{*this};
    callback();
  }

  // Later callbacks are skipped; returns once none is running.
  void Close();

 private:
  bool Enter();
  void Leave();

  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
  bool open_ = true;
};

}  // namespace vc::core
