#pragma once

#include <cstdint>

#include "core/trading/SideAndKind.h"

namespace vc::core {

// The position of one account and contract, built fill by fill: the one position arithmetic of
// the paper broker, the strategy ledger and the broker routers. Starts flat; the fields may also
// be set directly (a router starting from the broker's reported position).
struct PositionBook {
  int32_t Position = 0;       // signed contracts, positive long
  double AveragePrice = 0;    // average entry price; 0 when flat
  double RealizedPoints = 0;  // realized price points times contracts

  bool IsFlat() const { return Position == 0; }

  // Applies one fill. A fill against the position realizes the closed part at the average; a fill
  // that reverses the position opens the rest at the fill price.
  void Apply(Side side, int32_t quantity, double price);

  bool operator==(const PositionBook&) const = default;
};

}  // namespace vc::core
