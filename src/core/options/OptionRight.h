#pragma once

#include <cstdint>
#include <string_view>

namespace vc::core {

enum class OptionRight : int32_t { Call = 0, Put = 1 };

// "Call" or "Put".
std::string_view ToString(OptionRight right);

}  // namespace vc::core
