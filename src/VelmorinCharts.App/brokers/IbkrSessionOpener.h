#pragma once

#include <QFuture>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/trading/IbOrderFanOut.h"
#include "core/trading/IbkrTradingPorts.h"

namespace vc::app {

// Opens the IBKR trading sessions of the panels on a gateway of the IBKR connection: it resolves
// the front contract, creates a TradingSession on the connection's order fan-out and asks the
// gateway again for the account's positions. A gateway that is not a TWS gateway is refused as
// one without connection. Any thread; the futures complete off the gateway's reader thread.
class IbkrSessionOpener final : public core::IIbkrSessionOpener {
 public:
  IbkrSessionOpener(std::shared_ptr<core::IbOrderFanOut> fan_out,
                    std::chrono::milliseconds contract_wait);

  QFuture<core::ResolvedContract> ResolveContractAsync(
      const std::shared_ptr<core::IIbGateway>& gateway, core::InstrumentPtr instrument) override;
  std::shared_ptr<core::ITradingSession> CreateSession(
      const std::shared_ptr<core::IIbGateway>& gateway, const std::string& account,
      int32_t client_id, int64_t con_id, core::InstrumentPtr instrument,
      int32_t max_quantity) override;
  void RefreshPositions(const std::shared_ptr<core::IIbGateway>& gateway) override;

 private:
  const std::shared_ptr<core::IbOrderFanOut> fan_out_;
  const std::chrono::milliseconds contract_wait_;
};

}  // namespace vc::app
