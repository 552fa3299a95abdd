#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <memory>
#include <type_traits>
#include <utility>

namespace vc::core {

// Another owner of a QObject, for what a thread other than the object's may be the last to let
// go of (the sinks a feed keeps, say): its last copy may go on any thread, and the reference it
// holds is then dropped on the object's own thread, by that thread's event loop, so the object
// is never destroyed anywhere else, provided that thread runs its event loop. The object itself
// carries the queued release: it cannot go before the release runs, as the release holds it.
template <typename T>
std::shared_ptr<T> ReleasedOnOwnThread(std::shared_ptr<T> object) {
  static_assert(std::is_base_of_v<QObject, T>);
  if (!object) return object;
  T* target = object.get();
  return std::shared_ptr<T>(target, [held = std::move(object)](T* released) mutable {
    if (QThread::currentThread() == released->thread()) {
      held.reset();
      return;
    }
    QMetaObject::invokeMethod(
        released, [held = std::move(held)]() mutable { held.reset(); }, Qt::QueuedConnection);
  });
}

}  // namespace vc::core
