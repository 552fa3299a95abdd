#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/options/StrategyLeg.h"

namespace vc::core {

// The legs the user assembles before ordering them, in insertion order. No two legs share a Key
// and none has quantity 0. UI thread only; not locked.
class OptionStrategy {
 public:
  const std::vector<StrategyLeg>& Legs() const { return legs_; }

  // Merges the leg into the one with the same Key (quantities add up, a sum of 0 removes it, a
  // new price replaces the old one), else appends it; a new leg of quantity 0 is ignored.
  void Add(const StrategyLeg& leg);
  // How many legs were removed.
  int32_t Remove(std::string_view key);
  void Clear() { legs_.clear(); }
  // Quantity 0 removes the leg.
  void SetQuantity(std::string_view key, int32_t quantity);
  // A none price changes nothing.
  void SetPrice(std::string_view key, std::optional<double> price);

  // Sum of the legs' premiums, unpriced legs counting 0; positive is a net debit.
  double NetPremium() const;
  bool HasUnpricedLegs() const;

 private:
  std::vector<StrategyLeg>::iterator Find(std::string_view key);

  std::vector<StrategyLeg> legs_;
};

}  // namespace vc::core
