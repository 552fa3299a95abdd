#pragma once

#include <QDate>
#include <QFuture>
#include <chrono>
#include <functional>
#include <optional>

#include "core/marketdata/Instrument.h"
#include "ibkr/contracts/ResolvedContract.h"
#include "ibkr/twsapi/Contract.h"

namespace vc::ibkr {

class TwsGateway;

// Resolves an instrument to one IB contract: a stock to its first listed contract, a future to
// its front month by expiry with the roll margin.
class FrontContractResolver {
 public:
  using Today = std::function<QDate()>;
  using ContractRequest = std::function<void(int request_id, const Contract& contract)>;

  static constexpr std::chrono::seconds DefaultTimeout{10};

  // Asks the gateway for the instrument's contract details and chooses among them. Fails with
  // core::TimeoutError "IBKR no respondió con los contratos de ..." when the details do not end
  // within the time-out, with core::InvalidOperationError "IBKR no devolvió contratos para ...
  // en ..." when none was listed, or with the gateway's error when it is not connected. The
  // future never finishes on the gateway's reader thread; it needs no event loop.
  //
  // No today: the local date; no time-out: 10 s; no request: the gateway's contract-details
  // request. The gateway must outlive the wait.
  static QFuture<ResolvedContract> ResolveAsync(
      TwsGateway& gateway, const core::Instrument& instrument, Today today = {},
      std::optional<std::chrono::milliseconds> timeout = std::nullopt,
      ContractRequest request = {});

  // The contract details request for an instrument: symbol, type, exchange, currency and
  // primary exchange.
  static Contract ContractOf(const core::Instrument& instrument);
};

}  // namespace vc::ibkr
