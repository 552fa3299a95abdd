#pragma once

#include <QObject>

namespace vc::app {

// The process-wide switch that hides money amounts: it sets the money formatter's hidden flag
// and tells the windows that show money, which subscribe to Changed while they are shown.
class AmountPrivacy : public QObject {
  Q_OBJECT

 public:
  static AmountPrivacy& Instance();

  // Nothing when the flag already has the value; otherwise sets it and raises Changed on the
  // calling thread.
  static void Set(bool hidden);

 signals:
  void Changed(bool hidden);

 private:
  AmountPrivacy() = default;
};

}  // namespace vc::app
