#pragma once

#include <QFuture>
#include <functional>
#include <mutex>
#include <vector>

namespace vc::app {

// The tear-down of the feed bindings a driver left, run on the thread pool: a binding can end
// on a broker's own thread, which must not wait for the recorder's last write nor let go of the
// last hold on its own gateway. Each tear-down starts once the one before it has ended, so the
// next binding can wait for the recordings of all earlier ones to be saved.
class BindingRetirements {
 public:
  // Queues the tear-down behind the earlier ones; it must not throw.
  void Add(std::function<void()> tear_down);
  // Finishes once every tear-down queued so far has ended.
  QFuture<void> Done() const;
  // Blocks until then. Call it without holding anything a tear-down waits for.
  void WaitAll() const;

 private:
  mutable std::mutex lock_;
  QFuture<void> last_;
  bool any_ = false;
};

}  // namespace vc::app
