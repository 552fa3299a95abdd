#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/trading/RithmicTradingPorts.h"
#include "rithmic/marketdata/RithmicDataHub.h"
#include "rithmic/trading/RithmicTradingAccount.h"

namespace vc::app {

class RithmicConnection;

// The open Rithmic account as the trading panels see it. Failures of the Rithmic client reach
// them as RithmicClientError with the same text; the others pass unchanged.
class RithmicAccountPort final : public core::IRithmicTradingAccount {
 public:
  explicit RithmicAccountPort(std::shared_ptr<rithmic::RithmicTradingAccount> account);

  std::string AccountId() const override;
  std::optional<bool> IsPaper() const override;
  QFuture<std::shared_ptr<core::ITradingSession>> CreateSessionAsync(
      core::InstrumentPtr instrument, const std::string& trading_symbol,
      int32_t max_quantity) override;
  // A session the account no longer lists (it was disposed meanwhile) is only disposed of.
  QFuture<void> CloseSessionAsync(std::shared_ptr<core::ITradingSession> session) override;

 private:
  const std::shared_ptr<rithmic::RithmicTradingAccount> account_;
};

// The open market-data hub as the trading panels see it, with the same translation of failures.
class RithmicDataHubPort final : public core::IRithmicDataHub {
 public:
  explicit RithmicDataHubPort(std::shared_ptr<rithmic::RithmicDataHub> hub);

  QFuture<std::optional<std::string>> ResolveFrontMonthAsync(
      core::InstrumentPtr instrument) override;

 private:
  const std::shared_ptr<rithmic::RithmicDataHub> hub_;
};

// The Rithmic connection as the trading panels see it. Changed follows the connection's, on the
// same thread. While a panel holds the account or the hub it got, asking again gives the same
// object, so a panel can tell whether its account is still the open one.
class RithmicTradingPort final : public core::IRithmicTradingConnection {
  Q_OBJECT

 public:
  explicit RithmicTradingPort(const RithmicConnection& connection);

  core::BrokerConnectionState State() const override;
  std::shared_ptr<core::IRithmicTradingAccount> Account() const override;
  std::shared_ptr<core::IRithmicDataHub> DataHub() const override;
  std::string ConnectionName() const override;

 private:
  const RithmicConnection& connection_;
  mutable std::mutex mutex_;  // the last ports handed out
  mutable std::weak_ptr<rithmic::RithmicTradingAccount> account_of_port_;
  mutable std::weak_ptr<RithmicAccountPort> account_port_;
  mutable std::weak_ptr<rithmic::RithmicDataHub> hub_of_port_;
  mutable std::weak_ptr<RithmicDataHubPort> hub_port_;
};

}  // namespace vc::app
