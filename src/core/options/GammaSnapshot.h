#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/options/GammaLevelComparison.h"
#include "core/options/GammaLevels.h"
#include "core/options/OptionChain.h"
#include "core/options/UnderlyingIndex.h"
#include "core/util/DayStamp.h"

namespace vc::core {

// One labelled horizontal line of the gamma overlay, in index points.
struct GammaLine {
  std::string Label;  // "Call Wall", or several labels joined by " & "
  double IndexLevel = 0;
  std::string Color;  // "#AARRGGBB"

  bool operator==(const GammaLine& other) const;
};

std::string ToString(const GammaLine& line);

// How far the future trades above the index: added to every index level to place it on the
// futures chart.
struct GammaBasis {
  double Points = 0;
  CalendarDate FutureExpiry{};  // expiry of the quarterly contract the basis refers to
  bool Expired = false;         // no time is left to that expiry

  bool operator==(const GammaBasis& other) const;
};

std::string ToString(const GammaBasis& basis);

// One published gamma state of an underlying. Replaced as a whole, never changed.
struct GammaSnapshot {
  UnderlyingIndex Underlying;
  OptionChain Chain;  // the index chain the levels come from
  std::optional<OptionChain> EtfChain;
  GammaLevels Levels;                                // for the settings' expiry horizon
  std::optional<std::string> EtfError;               // why the ETF chain is missing
  std::vector<StrikeExposure> ZeroDteStrikes;        // contracts expiring within one day
  std::optional<std::string> SourceLabel;            // which source the drawn levels come from
  std::optional<std::string> SourceNote;             // a warning about the source
  std::optional<std::vector<GammaLine>> ExtraLines;  // RuvuroTrade's further lines
  std::optional<double> MaxPain;                     // of the nearest expiry
  std::optional<std::vector<GammaLevelComparison>> Comparison;  // own against RuvuroTrade

  bool operator==(const GammaSnapshot& other) const;
};

std::string ToString(const GammaSnapshot& snapshot);

}  // namespace vc::core
