#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "elliott" indicator; a new value holds the defaults.
struct ElliottSettings {
  // reversal, multiple of the ATR, that confirms a wave pivot
  double AtrMultiple = 3;
  // also draw the wave still in progress
  bool ShowInProgress = true;
  // colour of impulse waves
  std::optional<std::string> ImpulseColor = "#ff4da3ff";
  // colour of corrective waves
  std::optional<std::string> CorrectionColor = "#fff0883e";
  // colour of the wave in progress
  std::optional<std::string> InProgressColor = "#ffb0b0b0";
  // width of the wave lines
  int32_t LineWidth = 2;

  static const FieldTable<ElliottSettings>& Table();
  bool operator==(const ElliottSettings& other) const;
};

std::string ToString(const ElliottSettings& settings);

}  // namespace vc::core
