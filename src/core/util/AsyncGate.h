#pragma once

#include <QFuture>
#include <QPromise>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace vc::core {

// A gate that one holder passes at a time, handed on in the order it was asked for. Nobody
// blocks: entering gives a future that finishes when the caller holds the gate, and the holder
// calls Leave when done, however its work ended. Any thread may enter and leave.
class AsyncGate {
 public:
  AsyncGate() = default;
  AsyncGate(const AsyncGate&) = delete;
  AsyncGate& operator=(const AsyncGate&) = delete;

  // Finishes when the caller holds the gate (at once when it is free). Fails with
  // OperationCanceledError, without ever holding it, when the token is stopped first.
  QFuture<void> EnterAsync(std::stop_token token = {});
  // Hands the gate to the next waiter, or frees it.
  void Leave();

 private:
  using StopCallback = std::stop_callback<std::function<void()>>;

  struct Waiter {
    uint64_t Ticket = 0;
    QPromise<void> Promise;
    std::unique_ptr<StopCallback> OnStop;
  };

  void Cancel(uint64_t ticket);

  std::mutex mutex_;
  bool held_ = false;
  uint64_t last_ticket_ = 0;
  std::deque<std::shared_ptr<Waiter>> waiting_;
};

}  // namespace vc::core
