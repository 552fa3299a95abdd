#pragma once

#include <QFuture>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/marketdata/Instrument.h"
#include "core/trading/ITradingSession.h"
#include "rithmic/protocol/RithmicMessage.h"
#include "rithmic/trading/RithmicAccountIdentity.h"
#include "rithmic/trading/RithmicSessionTiming.h"

namespace vc::rithmic {

class RithmicPlant;

// A trading session of one account and one contract, as its account drives it: the account
// starts it, hands it every message of its two plants on their read loops, asks it to reread its
// working orders after a reconnection, and switches it off or disposes of it.
class IRithmicAccountSession {
 public:
  virtual ~IRithmicAccountSession() = default;

  // The position first, then the working orders.
  virtual QFuture<void> StartAsync(std::stop_token cancellation) = 0;
  virtual QFuture<void> DisposeAsync() = 0;
  // What disposal starts with: disarms and cancels the background work, waiting for nothing.
  virtual void SwitchOff() = 0;
  // On the order plant's read loop.
  virtual void OnOrderPlantMessage(const RithmicMessage& message) = 0;
  // On the PnL plant's read loop.
  virtual void OnPnlPlantMessage(const RithmicMessage& message) = 0;
  // Asks for a reread of the working orders soon.
  virtual void RequestRefresh() = 0;
  // The same session as the trading panel sees it.
  virtual core::ITradingSession& AsTradingSession() = 0;
};

// What a session is built from.
struct RithmicSessionSetup {
  std::shared_ptr<RithmicPlant> OrderPlant;
  std::shared_ptr<RithmicPlant> PnlPlant;
  std::shared_ptr<const RithmicAccountIdentity> Identity;
  std::string TradingSymbol;  // the contract at the broker, such as a front-month code
  core::InstrumentPtr Instrument;
  int32_t MaxQuantity = 0;
  std::optional<RithmicSessionTiming> Timing;  // none: the session's defaults
};

// Builds a session, not started. May throw.
using RithmicSessionFactory =
    std::function<std::shared_ptr<IRithmicAccountSession>(RithmicSessionSetup setup)>;

}  // namespace vc::rithmic
