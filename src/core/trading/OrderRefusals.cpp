#include "core/trading/OrderRefusals.h"

namespace vc::core {

std::string OrderRefusals::QuantityNotAllowed(int32_t max_quantity) {
  return "Cantidad no permitida: el máximo por orden es " + std::to_string(max_quantity);
}

std::optional<std::string> OrderRefusals::ForAction(bool armed, std::string_view disarmed_text) {
  if (!armed) return std::string(disarmed_text);
  return std::nullopt;
}

std::optional<std::string> OrderRefusals::ForPlace(bool armed, std::string_view disarmed_text,
                                                   int32_t quantity, int32_t max_quantity) {
  if (auto refusal = ForAction(armed, disarmed_text)) return refusal;
  if (quantity < 1 || quantity > max_quantity) return QuantityNotAllowed(max_quantity);
  return std::nullopt;
}

}  // namespace vc::core
