#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/util/DayStamp.h"

namespace vc::core {

// RuvuroTrade's secondary levels of one expiry: label ("C2", "Ab1", "D+"...) → strike.
using RuvuroLevelMap = std::map<std::string, double>;

// One expiry of a RuvuroTrade answer. Prices are points of the symbol RuvuroTrade was asked for.
struct RuvuroExpiry {
  CalendarDate Expiry{};
  int32_t DaysToExpiry = 0;
  std::optional<double> PutWall;    // "P1"
  std::optional<double> ZeroGamma;  // "HVL", the pivot
  std::optional<double> CallWall;   // "C1"
  std::optional<double> Spot;
  std::optional<double> SnapshotAt;  // Unix seconds
  // Compared by identity: one answer's map is shared, never copied.
  std::shared_ptr<const RuvuroLevelMap> Secondary;

  // Secondary, or an empty map when there is none.
  const RuvuroLevelMap& SecondaryLevels() const;

  bool operator==(const RuvuroExpiry& other) const;
};

std::string ToString(const RuvuroExpiry& expiry);

}  // namespace vc::core
