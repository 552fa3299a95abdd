/*
 * Counts running callbacks under one mutex, so that Close first refuses new ones and then waits
 * until the count is zero.
 */
#include "core/util/HandlerGate.h"

namespace vc::core {

bool HandlerGate::Enter() {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  ++running_;
  return true;
}

void HandlerGate::Leave() {
  std::lock_guard lock(mutex_);
  if (--running_ == 0) idle_.notify_all();
}

void HandlerGate::Close() {
  std::unique_lock lock(mutex_);
  open_ = false;
  idle_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace vc::core
