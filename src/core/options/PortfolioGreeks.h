#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/options/OptionPosition.h"

namespace vc::core {

// The signed exposure of one position or of a sum of positions, in money of the underlying's
// currency (no conversion).
struct PositionExposure {
  double DeltaUnits = 0;   // share-equivalent delta
  double DollarDelta = 0;  // delta in money
  double GammaUnits = 0;   // share-equivalent gamma
  double DollarGamma = 0;  // change of the dollar delta for a 1 % move
  double Vega = 0;         // money per volatility point
  double Theta = 0;        // money per day
  double Value = 0;        // model value of the position

  bool operator==(const PositionExposure& other) const;
};

std::string ToString(const PositionExposure& exposure);

struct UnderlyingExposure {
  std::string Underlying;
  int32_t Positions = 0;
  int32_t PositionsWithoutGreeks = 0;
  PositionExposure Total;  // over the positions that have greeks

  bool operator==(const UnderlyingExposure& other) const = default;
};

std::string ToString(const UnderlyingExposure& exposure);

namespace PortfolioGreeks {

// None while the position has no greeks.
std::optional<PositionExposure> ExposureOf(const OptionPosition& position);

// One entry per underlying (exact text), in ordinal order of the underlying.
std::vector<UnderlyingExposure> ByUnderlying(std::span<const OptionPosition> positions);

UnderlyingExposure Summarize(const std::string& underlying,
                             std::span<const OptionPosition> positions);

}  // namespace PortfolioGreeks

}  // namespace vc::core
