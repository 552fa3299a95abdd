/*
 * Polls a predicate while running the calling thread's Qt events, testing it before the clock so a
 * condition that already holds succeeds even with a zero bound.
 */
#include "support/FutureWait.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace vc::test {

bool RunEventsUntil(const std::function<bool()>& predicate, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace vc::test
