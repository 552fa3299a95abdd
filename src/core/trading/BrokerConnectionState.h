#pragma once

#include <cstdint>

namespace vc::core {

// Where a broker connection stands, as the trading panel reads it.
enum class BrokerConnectionState : int32_t { Disconnected = 0, Connecting = 1, Connected = 2 };

}  // namespace vc::core
