#pragma once

#include "rithmic/trading/IRithmicAccountSession.h"

namespace vc::rithmic {

// The sessions an account builds when it is given no factory of its own.
class RithmicSessionFactories {
 public:
  RithmicSessionFactories() = delete;

  static RithmicSessionFactory Default();
};

}  // namespace vc::rithmic
