#pragma once

#include <QApplication>

namespace vc::app {

// The Qt application object that keeps a failing event handler from ending the program: the
// exception is logged as uncaught and the event counts as handled.
class GuardedApplication : public QApplication {
  Q_OBJECT

 public:
  GuardedApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vc::app
