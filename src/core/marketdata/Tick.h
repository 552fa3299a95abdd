#pragma once

#include <optional>
#include <string>

#include "core/util/Rounding.h"

namespace vc::core {

// One trade as it arrives from a feed, with the best bid and ask known at that moment.
struct Tick {
  double Timestamp = 0;  // Unix seconds (UTC), fractional
  double Price = 0;      // as received, not yet snapped to the tick grid
  double Size = 0;
  std::optional<double> Bid;
  std::optional<double> Ask;

  bool operator==(const Tick& other) const {
    return SameDouble(Timestamp, other.Timestamp) && SameDouble(Price, other.Price) &&
           SameDouble(Size, other.Size) && SameOptionalDouble(Bid, other.Bid) &&
           SameOptionalDouble(Ask, other.Ask);
  }
};

std::string ToString(const Tick& tick);

// The volume traded at one price of a footprint candle.
struct PriceLevel {
  double SellVolume = 0;  // sellers hitting the bid
  double BuyVolume = 0;   // buyers lifting the ask

  double TotalVolume() const { return SellVolume + BuyVolume; }
  double Delta() const { return BuyVolume - SellVolume; }
  bool operator==(const PriceLevel&) const = default;
};

// One of the largest trades of a candle.
struct TopTrade {
  int32_t PriceTicks = 0;
  double Size = 0;
  bool IsBuy = false;

  bool operator==(const TopTrade& other) const {
    return PriceTicks == other.PriceTicks && SameDouble(Size, other.Size) && IsBuy == other.IsBuy;
  }
};

std::string ToString(const TopTrade& trade);

}  // namespace vc::core
