#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "bollinger" indicator; a new value holds the defaults.
struct BollingerSettings {
  // bars of the average and of the standard deviation; values below 2 act as 2
  int32_t Period = 20;
  // distance of the upper and lower bands from the average, in standard deviations
  double Multiplier = 2;
  // draw nothing while the chart's HUD reports a market that is not ranging (drawn as usual when
  // the input carries no HUD)
  bool OnlyWhenRanging = true;
  // also draw the middle line, the average itself
  bool ShowMiddle = true;
  // colour of the upper and lower bands
  std::optional<std::string> BandColor = "#ffffd600";
  // colour of the middle line
  std::optional<std::string> MiddleColor = "#ff9e9e9e";
  // width of the lines, pixels
  int32_t LineWidth = 1;

  static const FieldTable<BollingerSettings>& Table();
  bool operator==(const BollingerSettings& other) const;
};

std::string ToString(const BollingerSettings& settings);

}  // namespace vc::core
