#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/options/ChainQuote.h"
#include "core/options/OptionRight.h"

namespace vc::core {

// One option contract of a strategy, bought (quantity above 0) or sold, with the price per share
// it would trade at.
struct StrategyLeg {
  std::string Underlying;
  std::string Expiry;  // the broker's "yyyyMMdd"
  std::string TradingClass;
  double Multiplier = 100;  // shares per contract
  OptionRight Right = OptionRight::Call;
  double Strike = 0;
  int32_t Quantity = 0;         // never 0 inside a strategy
  std::optional<double> Price;  // none while no quote is known
  std::string SecType;          // "OPT" or "FOP"
  std::string Exchange;
  std::string Currency;

  // The leg's identity inside a strategy: "SPX|SPXW|20251219|Put|5000" with the strike in the
  // user's number format. Quantity, price, exchange and currency are no part of it.
  std::string Key() const;
  bool IsBuy() const { return Quantity > 0; }
  // Price x quantity x multiplier: positive is money paid. None while unpriced.
  std::optional<double> Premium() const;

  bool operator==(const StrategyLeg& other) const;
};

std::string ToString(const StrategyLeg& leg);

namespace StrategyLegPricing {

// The price a new leg takes from a chain quote: the bid for a sale (quantity 0 or less), the ask
// for a purchase.
std::optional<double> MarketPrice(int32_t quantity, const std::optional<ChainQuoteView>& quote);

}  // namespace StrategyLegPricing

}  // namespace vc::core
