#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/trading/SideAndKind.h"

namespace vc::core::NtfyCategories {

// The body of the push notice of one fill: "Compra 2 MES @ 5012.25 · SIMULADO", the price with
// as many decimals as the tick has, always with a decimal point.
std::string FillMessage(Side side, int32_t quantity, std::string_view symbol, double price,
                        double tick_size, std::string_view account);

}  // namespace vc::core::NtfyCategories
