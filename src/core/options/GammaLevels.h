#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vc::core {

// One price bucket of the exposure table: the dollar gamma of its calls and of its puts.
struct StrikeExposure {
  double Strike = 0;   // bucket price in index points
  double CallGex = 0;  // never negative
  double PutGex = 0;   // never negative

  double NetGex() const { return CallGex - PutGex; }
  double GrossGex() const { return CallGex + PutGex; }

  bool operator==(const StrikeExposure& other) const;
};

std::string ToString(const StrikeExposure& exposure);

// One point of the total-GEX profile: a hypothetical index price and the total signed dollar
// gamma there.
struct ProfilePoint {
  double Price = 0;
  double TotalGex = 0;

  bool operator==(const ProfilePoint& other) const;
};

std::string ToString(const ProfilePoint& point);

// The result of one gamma computation. Every price is in index points.
struct GammaLevels {
  double Spot = 0;      // the index spot the computation used
  double TotalGex = 0;  // sum of NetGex over Strikes, in dollars
  std::optional<double> CallWall;
  std::optional<double> PutWall;
  std::optional<double> AbsoluteGamma;  // strike with the largest GrossGex
  std::optional<double> ZeroGamma;      // where NetGex changes sign, nearest to spot
  std::vector<double> LargeGamma;       // at most 2, largest absolute net exposure first
  std::vector<StrikeExposure> Strikes;  // ascending by Strike
  int32_t ContractsUsed = 0;
  std::optional<double> GammaFlip;    // where the profile changes sign, nearest to spot
  std::vector<ProfilePoint> Profile;  // ascending by price

  bool operator==(const GammaLevels& other) const;
};

std::string ToString(const GammaLevels& levels);

enum class GammaRegime : int32_t { Unknown = 0, Positive = 1, Negative = 2 };

std::string_view ToString(GammaRegime regime);

}  // namespace vc::core
