#pragma once

#include <QFuture>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/trading/IIbGateway.h"
#include "core/trading/RithmicTradingPorts.h"

namespace vc::app {

// Closes one member session of a copy group the way its kind requires.
using SessionCloser = std::function<QFuture<void>()>;

// What an opening knows of the session it hands the panel.
struct SessionOrigin {
  std::string ContractLabel;                // shown after the account
  std::string Symbol;                       // the trade symbol the session serves
  std::weak_ptr<core::IIbGateway> Gateway;  // an IBKR session's gateway
  std::shared_ptr<core::IRithmicTradingAccount> RithmicAccount;  // a Rithmic session's account
  std::optional<bool> GroupIsReal;  // a copy-group session: whether any member trades real money
  std::vector<SessionCloser> MemberClosers;  // a copy-group session: its members, in order
};

// Runs each closer once the one before has ended, on the context's thread. A closer that fails is
// logged and the next one still runs: the future returned never fails.
QFuture<void> CloseInOrder(std::vector<SessionCloser> closers, QObject* context);

}  // namespace vc::app
