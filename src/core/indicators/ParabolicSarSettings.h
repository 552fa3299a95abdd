#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "psar" indicator; a new value holds the defaults.
struct ParabolicSarSettings {
  // acceleration factor at the start of each trend
  double Start = 0.02;
  // step by which the acceleration factor grows
  double Increment = 0.02;
  // largest acceleration factor
  double Maximum = 0.2;
  // colour of the dots while the trend is up
  std::optional<std::string> UpColor = "#ff2ea67a";
  // colour of the dots while the trend is down
  std::optional<std::string> DownColor = "#ffe5534b";
  // size of the dots, pixels
  int32_t DotSize = 2;

  static const FieldTable<ParabolicSarSettings>& Table();
  bool operator==(const ParabolicSarSettings& other) const;
};

std::string ToString(const ParabolicSarSettings& settings);

}  // namespace vc::core
