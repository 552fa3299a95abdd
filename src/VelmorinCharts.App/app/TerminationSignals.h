#pragma once

#include <QObject>

class QSocketNotifier;

namespace vc::app {

// Turns SIGTERM, SIGINT and SIGHUP into a clean end of the event loop, so the program still
// releases its marker and writes the closing line of its log. Install it before anything that
// may take long: a signal that arrives before the event loop runs waits for it.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Sets the signal handlers (once per process); false when that was not possible.
  static bool Install();
  // Starts listening; needs the application object. On a signal it logs and quits the loop.
  static void Listen(QObject* parent);

 private:
  explicit TerminationSignals(QObject* parent);
  void OnSignal();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vc::app
