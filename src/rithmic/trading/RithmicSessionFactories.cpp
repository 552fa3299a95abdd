/*
 * Supplies a factory without state that moves each setup into a new trading session and returns it
 * through the account session interface.
 */
#include "rithmic/trading/RithmicSessionFactories.h"

#include "rithmic/trading/RithmicTradingSession.h"

namespace vc::rithmic {

RithmicSessionFactory RithmicSessionFactories::Default() {
  return [](RithmicSessionSetup setup) -> std::shared_ptr<IRithmicAccountSession> {
    return RithmicTradingSession::Create(std::move(setup));
  };
}

}  // namespace vc::rithmic
