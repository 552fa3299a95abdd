#pragma once

#include <string_view>

namespace vc::rithmic {

// The plant a connection logs into; the value is the login's infra_type.
enum class RithmicPlantKind { Ticker = 1, Order = 2, History = 3, Pnl = 4 };

constexpr std::string_view PlantKindName(RithmicPlantKind kind) {
  switch (kind) {
    case RithmicPlantKind::Ticker:
      return "Ticker";
    case RithmicPlantKind::Order:
      return "Order";
    case RithmicPlantKind::History:
      return "History";
    case RithmicPlantKind::Pnl:
      return "Pnl";
  }
  return "?";
}

}  // namespace vc::rithmic
