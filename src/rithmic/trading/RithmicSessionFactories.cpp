#include "rithmic/trading/RithmicSessionFactories.h"

#include "core/util/Errors.h"

namespace vc::rithmic {

RithmicSessionFactory RithmicSessionFactories::Default() {
  // Real-order sessions over the account's plants are not part of this version yet: asking for
  // one says so instead of trading through something half built.
  return [](RithmicSessionSetup) -> std::shared_ptr<IRithmicAccountSession> {
    throw core::InvalidOperationError(
        "Las órdenes reales con Rithmic todavía no están disponibles en esta versión de "
        "VelmorinCharts");
  };
}

}  // namespace vc::rithmic
