#pragma once

#include <QObject>

class QSocketNotifier;

namespace vc::app {

// Turns SIGTERM, SIGINT and SIGHUP into a clean end of the event loop, so the program still
// releases its marker and writes the closing line of its log. Install it before anything that
// may take long: a signal that arrives before the event loop runs waits for it, unless something
// processes events before the loop starts (showing a window may); Requested then tells the
// caller not to start the loop at all.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Sets the signal handlers (once per process), leaving alone a signal that is ignored as the
  // process starts; false when that was not possible.
  static bool Install();
  // Starts listening; needs the application object. On a signal it logs, raises Received and
  // ends the loop. Null when Install failed.
  static TerminationSignals* Listen(QObject* parent);
  // Whether a signal has been handled: the program is to end.
  static bool Requested();

 signals:
  // A termination signal arrived; handlers run before the loop is told to end.
  void Received();

 private:
  explicit TerminationSignals(QObject* parent);
  void OnSignal();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vc::app
