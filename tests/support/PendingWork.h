#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>

namespace vc::test {

// Lets the work a finished test left behind end before the program exits: pool tasks that finish
// promises (and so run the continuations that release what they hold), then the deletions they
// posted. Without it, objects still waiting for such a task count as leaked at exit.
inline int AfterAllTests(int result) {
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return result;
}

}  // namespace vc::test
