#pragma once

#include <memory>
#include <string>

#include "core/trading/IbkrTradingPorts.h"

namespace vc::app {

class IbkrConnection;

// The IBKR connection as the trading panels read it: its state, main gateway, account and
// endpoint. Changed follows the connection's Changed on the same thread.
class IbkrTradingPort final : public core::IIbkrTradingConnection {
  Q_OBJECT

 public:
  explicit IbkrTradingPort(const IbkrConnection& connection) : connection_(connection) {}

  core::BrokerConnectionState State() const override;
  std::shared_ptr<core::IIbGateway> Gateway() const override;
  std::string Account() const override;
  core::IbkrEndpoint Settings() const override;

 private:
  const IbkrConnection& connection_;
};

}  // namespace vc::app
