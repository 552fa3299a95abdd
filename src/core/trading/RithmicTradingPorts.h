#pragma once

#include <QFuture>
#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/marketdata/Instrument.h"
#include "core/trading/BrokerConnectionState.h"
#include "core/trading/ITradingSession.h"

namespace vc::core {

// A failure of the Rithmic client as trading sees it: its message is shown to the user.
class RithmicClientError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The open Rithmic trading account and the sessions it runs. Futures fail with RithmicClientError
// for failures of the client.
class IRithmicTradingAccount {
 public:
  virtual ~IRithmicTradingAccount() = default;

  virtual std::string AccountId() const = 0;
  // Whether every trade route of the account is a simulated one; none until the account's
  // identity has been read.
  virtual std::optional<bool> IsPaper() const = 0;
  // Creates and starts a session for the instrument's trading symbol with that per-order maximum;
  // fails with "La cuenta <id> de Rithmic no está conectada" while the account is not connected.
  virtual QFuture<std::shared_ptr<ITradingSession>> CreateSessionAsync(
      InstrumentPtr instrument, const std::string& trading_symbol, int32_t max_quantity) = 0;
  // Removes the session from the account and disposes of it.
  virtual QFuture<void> CloseSessionAsync(std::shared_ptr<ITradingSession> session) = 0;
};

// The open Rithmic market-data hub, for the contract orders go to.
class IRithmicDataHub {
 public:
  virtual ~IRithmicDataHub() = default;

  // The broker's front-month trading symbol for the instrument's root and exchange, none when it
  // knows none; fails with InvalidOperationError while its contract service is not open.
  virtual QFuture<std::optional<std::string>> ResolveFrontMonthAsync(InstrumentPtr instrument) = 0;
};

// The process-wide Rithmic connection as the trading panels see it. Getters may be called from
// any thread; Changed is raised on the thread that made the change, so receivers connect it
// queued.
class IRithmicTradingConnection : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual BrokerConnectionState State() const = 0;
  // The open trading account, or none.
  virtual std::shared_ptr<IRithmicTradingAccount> Account() const = 0;
  // The open data hub, or none.
  virtual std::shared_ptr<IRithmicDataHub> DataHub() const = 0;
  // The name of the saved connection in use.
  virtual std::string ConnectionName() const = 0;

 signals:
  void Changed();
};

}  // namespace vc::core
