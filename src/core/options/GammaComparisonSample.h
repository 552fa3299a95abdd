#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/util/DayStamp.h"

namespace vc::core {

// One row of the comparison log: one level of one RuvuroTrade snapshot beside the own level.
struct GammaComparisonSample {
  double SnapshotAt = 0;  // Unix seconds
  std::string Symbol;     // the underlying's index name ("SPX")
  CalendarDate Expiry{};
  std::string Label;
  std::optional<double> Own;
  std::optional<double> Ruvuro;
  double Tolerance = 0;  // the underlying's strike step when the row was written

  // Ruvuro − Own when both are present.
  std::optional<double> Difference() const;

  bool operator==(const GammaComparisonSample& other) const;
};

std::string ToString(const GammaComparisonSample& sample);

// How one level compared over many samples: those with both values.
struct GammaComparisonSummary {
  std::string Label;
  int32_t Samples = 0;
  int32_t Identical = 0;        // absolute difference below 0.01
  int32_t WithinTolerance = 0;  // absolute difference at most the sample's tolerance + 0.01
  double MeanAbsoluteDifference = 0;
  double MedianAbsoluteDifference = 0;
  double MaxAbsoluteDifference = 0;

  bool operator==(const GammaComparisonSummary& other) const;
};

std::string ToString(const GammaComparisonSummary& summary);

}  // namespace vc::core
