#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "stochastic" indicator; a new value holds the defaults.
struct StochasticSettings {
  // look-back of the raw stochastic, in bars
  int32_t KPeriod = 14;
  // length in bars of the simple average that smooths the raw stochastic into %K; 1 or less leaves
  // it unsmoothed
  int32_t KSmooth = 3;
  // length in bars of the simple average of %K that gives %D
  int32_t DPeriod = 3;
  // %K line colour
  std::optional<std::string> KColor = "#ff58a6ff";
  // %D line colour
  std::optional<std::string> DColor = "#fff0883e";

  static const FieldTable<StochasticSettings>& Table();
  bool operator==(const StochasticSettings& other) const;
};

std::string ToString(const StochasticSettings& settings);

}  // namespace vc::core
