/*
 * Serves panels from a gateway handed in on each call; the object itself keeps just the shared
 * order fan-out and the contract wait, both fixed at construction. Resolving a contract and
 * refreshing positions need the concrete TWS gateway and share one checked downcast, while
 * creating a session works through the interface alone. Resolution errors arrive in the returned
 * future, whereas a refresh throws to its caller.
 */
#include "VelmorinCharts.App/brokers/IbkrSessionOpener.h"

#include <exception>
#include <utility>

#include "core/trading/SessionFutures.h"
#include "core/trading/TradingSession.h"
#include "core/util/Errors.h"
#include "ibkr/contracts/FrontContractResolver.h"
#include "ibkr/gateway/TwsGateway.h"

namespace vc::app {
namespace {

// The cast gives null for an empty pointer as well as for another gateway type, so both end in the
// same error. The result shares ownership with the argument.
std::shared_ptr<ibkr::TwsGateway> TwsOf(const std::shared_ptr<core::IIbGateway>& gateway) {
  auto tws = std::dynamic_pointer_cast<ibkr::TwsGateway>(gateway);
  if (!tws) throw core::InvalidOperationError("Sin conexión con el IB Gateway");
  return tws;
}

}  // namespace

IbkrSessionOpener::IbkrSessionOpener(std::shared_ptr<core::IbOrderFanOut> fan_out,
                                     std::chrono::milliseconds contract_wait)
    : fan_out_(std::move(fan_out)), contract_wait_(contract_wait) {}

QFuture<core::ResolvedContract> IbkrSessionOpener::ResolveContractAsync(
    const std::shared_ptr<core::IIbGateway>& gateway, core::InstrumentPtr instrument) {
  // Turns a missing instrument or an unusable gateway into a failed future, leaving callers one
  // error path.
  try {
    if (!instrument) throw core::ArgumentError("Falta el instrumento del contrato");
    std::shared_ptr<ibkr::TwsGateway> tws = TwsOf(gateway);
    // The gateway must outlive the wait: the continuation keeps it.
    return ibkr::FrontContractResolver::ResolveAsync(*tws, *instrument, {}, contract_wait_)
        .then([tws](const ibkr::ResolvedContract& contract) {
          return core::ResolvedContract{.ConId = contract.ConId,
                                        .LocalSymbol = contract.LocalSymbol};
        });
  } catch (...) {
    return core::FailedFuture<core::ResolvedContract>(std::current_exception());
  }
}

std::shared_ptr<core::ITradingSession> IbkrSessionOpener::CreateSession(
    const std::shared_ptr<core::IIbGateway>& gateway, const std::string& account, int32_t client_id,
    int64_t con_id, core::InstrumentPtr instrument, int32_t max_quantity) {
  return std::make_shared<core::TradingSession>(gateway, fan_out_, account, client_id, con_id,
                                                std::move(instrument), max_quantity);
}

void IbkrSessionOpener::RefreshPositions(const std::shared_ptr<core::IIbGateway>& gateway) {
  TwsOf(gateway)->RefreshPositions();
}

}  // namespace vc::app
