#pragma once

#include "rithmic/trading/IRithmicAccountSession.h"

namespace vc::rithmic {

// The sessions an account builds when it is given no factory of its own: real-order
// RithmicTradingSession objects over the account's plants.
class RithmicSessionFactories {
 public:
  RithmicSessionFactories() = delete;

  static RithmicSessionFactory Default();
};

}  // namespace vc::rithmic
