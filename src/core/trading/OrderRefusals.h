#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vc::core {

// The refusals every session applies before an order action reaches its broker, in the order
// they are checked: the armed switch first, then the quantity of a placement.
namespace OrderRefusals {

inline constexpr std::string_view PaperDisarmed = "Operativa desactivada";
inline constexpr std::string_view RealDisarmed = "Operativa real desactivada";
inline constexpr std::string_view NoQuoteToClose = "Sin cotización: no se puede cerrar la posición";

// "Cantidad no permitida: el máximo por orden es " and the maximum.
std::string QuantityNotAllowed(int32_t max_quantity);

// The refusal of any order action, or none.
std::optional<std::string> ForAction(bool armed, std::string_view disarmed_text);

// The refusal of a placement, or none: quantities from 1 to max_quantity are allowed.
std::optional<std::string> ForPlace(bool armed, std::string_view disarmed_text, int32_t quantity,
                                    int32_t max_quantity);

}  // namespace OrderRefusals

}  // namespace vc::core
