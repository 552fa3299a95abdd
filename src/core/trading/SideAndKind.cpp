/*
 * Gives sides and order kinds their fixed English names.
 */
#include "core/trading/SideAndKind.h"

namespace vc::core {

std::string_view ToString(Side side) { return side == Side::Buy ? "Buy" : "Sell"; }

std::string_view ToString(OrderKind kind) {
  switch (kind) {
    case OrderKind::Limit:
      return "Limit";
    case OrderKind::Stop:
      return "Stop";
    case OrderKind::Market:
      return "Market";
  }
  // Reached only by a value outside the enumerators.
  return "Unknown";
}

}  // namespace vc::core
