#pragma once

#include <cstdint>
#include <string_view>

namespace vc::core {

enum class Side : int32_t { Buy = 0, Sell = 1 };

enum class OrderKind : int32_t { Limit = 0, Stop = 1, Market = 2 };

constexpr Side Opposite(Side side) { return side == Side::Buy ? Side::Sell : Side::Buy; }

// The side that closes a signed position (Sell for a long, Buy for a short); the position must
// not be flat.
constexpr Side ExitSideOf(int32_t position) { return position > 0 ? Side::Sell : Side::Buy; }

// +1 for a buy, -1 for a sell: the sign a fill of this side gives the position.
constexpr int32_t SignOf(Side side) { return side == Side::Buy ? 1 : -1; }

// "Buy" / "Sell".
std::string_view ToString(Side side);
// "Limit" / "Stop" / "Market".
std::string_view ToString(OrderKind kind);

}  // namespace vc::core
