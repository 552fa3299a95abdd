#pragma once

#include "core/trading/IbkrTradingPorts.h"
#include "core/trading/RithmicTradingPorts.h"

namespace vc::core {

// The broker neighbours the trading panels of every window reach. They belong to the application
// and outlive every window; any of them may be absent.
struct BrokerPorts {
  IIbkrTradingConnection* Ibkr = nullptr;
  IIbkrSessionOpener* IbkrSessions = nullptr;
  IRithmicTradingConnection* Rithmic = nullptr;
};

}  // namespace vc::core
