/*
 * Builds the option legs that the strategy tests share, fixing everything but right, strike,
 * quantity, price and exchange, so that two legs differ only where a test says so.
 */
#pragma once

#include <optional>
#include <string>

#include "core/options/StrategyLeg.h"

namespace vc::core {

// An SPX option leg of the strategy tests.
inline StrategyLeg Leg(OptionRight right, double strike, int32_t quantity,
                       std::optional<double> price, std::string exchange = "SMART") {
  // With a multiplier of 100, a price of 3.5 means a premium of 350.
  return StrategyLeg{.Underlying = "SPX",
                     .Expiry = "20251219",
                     .TradingClass = "SPXW",
                     .Multiplier = 100,
                     .Right = right,
                     .Strike = strike,
                     .Quantity = quantity,
                     .Price = price,
                     .SecType = "OPT",
                     .Exchange = std::move(exchange),
                     .Currency = "USD"};
}

}  // namespace vc::core
