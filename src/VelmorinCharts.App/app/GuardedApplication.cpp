#include "app/GuardedApplication.h"

#include <QThread>

#include "core/util/UncaughtExceptions.h"

namespace vc::app {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // Events of objects living in other threads with an event loop pass here too.
    const bool ui_thread = QThread::currentThread() == thread();
    core::AppLog::Uncaught(
        ui_thread ? core::UncaughtWhere::UiThread : core::UncaughtWhere::OtherThread,
        std::current_exception());
    return false;
  }
}

}  // namespace vc::app
