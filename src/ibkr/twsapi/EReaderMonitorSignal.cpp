/*
 * Keeps a wake-up in signaled_ until a wait consumes it, so a signal issued before the wait is not
 * lost; several signals may merge into one.
 */
#include "ibkr/twsapi/EReaderMonitorSignal.h"

namespace vc::ibkr {

void EReaderMonitorSignal::issueSignal() {
  {
    std::lock_guard lock(mutex_);
    signaled_ = true;
  }
  condition_.notify_all();
}

void EReaderMonitorSignal::waitForSignal() {
  std::unique_lock lock(mutex_);
  if (wait_bound_) {
    condition_.wait_for(lock, *wait_bound_, [this] { return signaled_; });
  } else {
    condition_.wait(lock, [this] { return signaled_; });
  }
  signaled_ = false;
}

}  // namespace vc::ibkr
