#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "macd" indicator; a new value holds the defaults.
struct MacdSettings {
  // length in bars of the fast exponential average
  int32_t Fast = 12;
  // length in bars of the slow exponential average; the MACD line is fast minus slow
  int32_t Slow = 26;
  // length in bars of the exponential average of the MACD line that gives the signal line
  int32_t Signal = 9;
  // MACD line colour
  std::optional<std::string> MacdColor = "#ff58a6ff";
  // signal line colour
  std::optional<std::string> SignalColor = "#fff0883e";
  // colour of the histogram bars (MACD minus signal) at or above zero
  std::optional<std::string> PositiveColor = "#802ea67a";
  // colour of the histogram bars below zero
  std::optional<std::string> NegativeColor = "#80e5534b";

  static const FieldTable<MacdSettings>& Table();
  bool operator==(const MacdSettings& other) const;
};

std::string ToString(const MacdSettings& settings);

}  // namespace vc::core
