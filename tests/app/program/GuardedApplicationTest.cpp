/*
 * Checks that an exception thrown by an event handler is logged and does not end the event loop,
 * both on the interface thread and on a worker thread. Each thread gets an object that throws on a
 * user event; a chain of queued calls then passes through the worker and back before it quits the
 * loop. The log is read after it has been shut down.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <stdexcept>

#include "app/GuardedApplication.h"
#include "core/util/AppLog.h"
#include "support/LogFileReader.h"

namespace vc::app {
namespace {

using core::AppLog;
using vc::test::CountLinesWith;
using vc::test::ReadLogLines;

// Throws its message when it receives a QEvent::User; other events, such as the one for a thread
// change, go to QObject as usual.
class ThrowingObject : public QObject {
 public:
  explicit ThrowingObject(std::string message) : message_(std::move(message)) {}

  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error(message_);
    return QObject::event(event);
  }

 private:
  std::string message_;
};

TEST(GuardedApplication, AFailingEventHandlerIsLoggedAndTheLoopGoesOn) {
  QTemporaryDir dir;
  const std::string log = AppLog::Configure(dir.filePath("logs").toStdString());
  // The test program itself must run on a GuardedApplication, as its event delivery is what
  // catches the exceptions.
  ASSERT_NE(qobject_cast<GuardedApplication*>(QCoreApplication::instance()), nullptr);
  QCoreApplication& application = *QCoreApplication::instance();

  ThrowingObject on_ui_thread("manejador roto");
  QThread worker;
  // The thread's name appears in the log line checked below.
  worker.setObjectName("trabajador");
  ThrowingObject on_worker("manejador del trabajador roto");
  // From here on the object's events are delivered on the worker thread.
  on_worker.moveToThread(&worker);
  worker.start();

  // Both events are only queued here. The one for this thread is delivered once exec runs.
  QCoreApplication::postEvent(&on_ui_thread, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&on_worker, new QEvent(QEvent::User));
  // The worker's failure is handled on its own thread; quit the loop once it has been seen.
  bool survived = false;
  // Runs once the loop has started. The queued call comes after the throwing event in the worker's
  // queue, so it proves that the worker survived; its answer, queued back to this thread, proves
  // the same here and ends the loop.
  QTimer::singleShot(0, &application, [&] {
    QMetaObject::invokeMethod(
        &on_worker,
        [&] {
          QMetaObject::invokeMethod(&application, [&] {
            survived = true;
            QCoreApplication::quit();
          });
        },
        Qt::QueuedConnection);
  });
  EXPECT_EQ(application.exec(), 0);
  // The thread must have finished before the objects are destroyed at the end of the scope.
  worker.quit();
  worker.wait();
  AppLog::Shutdown();

  EXPECT_TRUE(survived);
  const auto lines = ReadLogLines(log);
  // Exactly one line each: a failure is neither lost nor reported twice.
  EXPECT_EQ(CountLinesWith(lines, "] Excepcion no capturada en hilo de la interfaz"), 1);
  EXPECT_EQ(CountLinesWith(lines,
                           " CRITICAL [trabajador] Excepcion no capturada en hilo sin "
                           "controlar"),
            1);
  EXPECT_EQ(CountLinesWith(lines, "std::runtime_error: manejador roto"), 1);
  EXPECT_EQ(CountLinesWith(lines, "std::runtime_error: manejador del trabajador roto"), 1);
}

}  // namespace
}  // namespace vc::app
