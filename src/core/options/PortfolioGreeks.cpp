/*
 * Turns per-share greeks into signed position exposures and adds them up per underlying.
 * ByUnderlying groups the positions by their underlying text and hands each group to Summarize,
 * which calls ExposureOf for each position and sums the results. Positions without greeks add
 * nothing to the total but are still counted, so a reader can tell a partial total from a full
 * one.
 */
#include "core/options/PortfolioGreeks.h"

#include <map>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool PositionExposure::operator==(const PositionExposure& other) const {
  return SameDouble(DeltaUnits, other.DeltaUnits) && SameDouble(DollarDelta, other.DollarDelta) &&
         SameDouble(GammaUnits, other.GammaUnits) && SameDouble(DollarGamma, other.DollarGamma) &&
         SameDouble(Vega, other.Vega) && SameDouble(Theta, other.Theta) &&
         SameDouble(Value, other.Value);
}

std::string ToString(const PositionExposure& exposure) {
  return RecordText("PositionExposure")
      .Field("DeltaUnits", exposure.DeltaUnits)
      .Field("DollarDelta", exposure.DollarDelta)
      .Field("GammaUnits", exposure.GammaUnits)
      .Field("DollarGamma", exposure.DollarGamma)
      .Field("Vega", exposure.Vega)
      .Field("Theta", exposure.Theta)
      .Field("Value", exposure.Value)
      .Str();
}

std::string ToString(const UnderlyingExposure& exposure) {
  return RecordText("UnderlyingExposure")
      .Field("Underlying", exposure.Underlying)
      .Field("Positions", exposure.Positions)
      .Field("PositionsWithoutGreeks", exposure.PositionsWithoutGreeks)
      .Raw("Total", ToString(exposure.Total))
      .Str();
}

std::optional<PositionExposure> PortfolioGreeks::ExposureOf(const OptionPosition& position) {
  if (!position.Greeks) return std::nullopt;
  const OptionGreeks& greeks = *position.Greeks;
  // Units are negative for a short position, which flips the sign of each exposure below.
  const double units = static_cast<double>(position.Quantity) * position.Multiplier;
  const double spot = greeks.UnderlyingPrice;
  PositionExposure exposure;
  exposure.DeltaUnits = units * greeks.Delta;
  // Two contracts of multiplier 100 at delta 0.5 are 100 units; at a spot of 50 that is 5,000 in
  // money.
  exposure.DollarDelta = exposure.DeltaUnits * spot;
  exposure.GammaUnits = units * greeks.Gamma;
  // A 1 % move is spot / 100; GammaUnits times that is the change in delta units, and the other
  // spot turns it into money. With 8 gamma units at a spot of 50: 8 x 0.5 x 50 = 200.
  exposure.DollarGamma = exposure.GammaUnits * spot * spot / 100;
  exposure.Vega = units * greeks.Vega;
  exposure.Theta = units * greeks.Theta;
  exposure.Value = units * greeks.OptionPrice;
  return exposure;
}

// Does not check that the positions belong to the named underlying; the caller must group them
// first. An empty span gives counts and totals of 0.
UnderlyingExposure PortfolioGreeks::Summarize(const std::string& underlying,
                                              std::span<const OptionPosition> positions) {
  UnderlyingExposure summary;
  summary.Underlying = underlying;
  summary.Positions = static_cast<int32_t>(positions.size());
  int32_t with_greeks = 0;
  PositionExposure& total = summary.Total;
  for (const OptionPosition& position : positions) {
    const std::optional<PositionExposure> exposure = ExposureOf(position);
    if (!exposure) continue;
    ++with_greeks;
    total.DeltaUnits += exposure->DeltaUnits;
    total.DollarDelta += exposure->DollarDelta;
    total.GammaUnits += exposure->GammaUnits;
    total.DollarGamma += exposure->DollarGamma;
    total.Vega += exposure->Vega;
    total.Theta += exposure->Theta;
    total.Value += exposure->Value;
  }
  summary.PositionsWithoutGreeks = summary.Positions - with_greeks;
  return summary;
}

std::vector<UnderlyingExposure> PortfolioGreeks::ByUnderlying(
    std::span<const OptionPosition> positions) {
  // Byte order of UTF-8 is code-point order, so "SPX" sorts before "spx".
  std::map<std::string, std::vector<OptionPosition>> groups;
  // The positions are copied because Summarize needs each group as one contiguous span. Those with
  // an empty underlying form a group of their own, which sorts first.
  for (const OptionPosition& position : positions) groups[position.Underlying].push_back(position);
  std::vector<UnderlyingExposure> result;
  result.reserve(groups.size());
  for (const auto& [underlying, members] : groups) result.push_back(Summarize(underlying, members));
  return result;
}

}  // namespace vc::core
