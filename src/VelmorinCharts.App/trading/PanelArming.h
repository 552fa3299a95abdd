#pragma once

#include <QAbstractButton>
#include <QFuture>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "VelmorinCharts.App/trading/ActionRunner.h"
#include "core/trading/ITradingSession.h"

namespace vc::app {

// The arming switch of one trading panel ("Envío de órdenes"). Arming a broker account asks once
// for the acceptance of the real-order risk and every time for a confirmation; a paper session
// arms without questions. The panel also remembers whether the user wants to be armed, so that
// every session it opens later is armed at once (a broker account only once the risk notice is
// accepted). UI thread only.
class PanelArming : public QObject {
  Q_OBJECT

 public:
  // What the switch reads of its panel at the moment it acts.
  struct Hooks {
    std::function<std::shared_ptr<core::ITradingSession>()> Session;
    std::function<std::string()> ContractLabel;
    std::function<bool()> IsRealAccount;
    std::function<void(const QString&)> ShowMessage;
    std::function<void()> Refresh;
  };

  PanelArming(QAbstractButton* toggle, ActionRunner* runner, Hooks hooks,
              QObject* parent = nullptr);

  bool Wanted() const { return wanted_; }
  void SetWanted(bool wanted) { wanted_ = wanted; }

  // The user clicked the toggle, which already shows the state asked for.
  QFuture<void> ToggleArmedAsync();
  // A session just became the panel's: arm it when wanted, asking nothing.
  void ArmIfWanted(const std::shared_ptr<core::ITradingSession>& session);

 private:
  QFuture<void> AskThenArm(const std::shared_ptr<core::ITradingSession>& session);
  QFuture<void> Switch(const std::shared_ptr<core::ITradingSession>& session, bool armed);
  // Leaves the toggle unchecked; a failure of the questions themselves is shown.
  void Decline(const std::exception_ptr& failure = nullptr);
  void ArmAsync(const std::shared_ptr<core::ITradingSession>& session);

  QAbstractButton* toggle_;
  ActionRunner* runner_;
  Hooks hooks_;
  bool wanted_ = true;
};

}  // namespace vc::app
