#pragma once

#include <QObject>
#include <QString>

namespace vc::app {

// Carries a back-test's progress reports from the pool threads that make them to the window
// through a queued connection. It lives on the user-interface thread and is deleted there
// (deleteLater) by whoever drops it last, so a run outliving its window leaves nothing behind.
class ReplayProgressRelay : public QObject {
  Q_OBJECT

 signals:
  void Reported(const QString& message, double fraction);
};

}  // namespace vc::app
