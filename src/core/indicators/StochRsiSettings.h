#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "stoch_rsi" indicator; a new value holds the defaults.
struct StochRsiSettings {
  // RSI length in bars
  int32_t RsiPeriod = 14;
  // look-back, in bars, of the stochastic taken over the RSI values
  int32_t StochPeriod = 14;
  // length in bars of the simple average that smooths %K; 1 or less leaves it unsmoothed
  int32_t KSmooth = 3;
  // length in bars of the simple average of %K that gives %D
  int32_t DPeriod = 3;
  // %K line colour
  std::optional<std::string> KColor = "#ff58a6ff";
  // %D line colour
  std::optional<std::string> DColor = "#fff0883e";

  static const FieldTable<StochRsiSettings>& Table();
  bool operator==(const StochRsiSettings& other) const;
};

std::string ToString(const StochRsiSettings& settings);

}  // namespace vc::core
