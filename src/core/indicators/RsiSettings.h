#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "rsi" indicator; a new value holds the defaults.
struct RsiSettings {
  // RSI length in bars; the panel is titled "RSI " followed by this number
  int32_t Period = 14;
  // upper guide line, in RSI points on the panel's fixed 0 to 100 scale
  int32_t Overbought = 70;
  // lower guide line, in RSI points; a third guide is always drawn at 50
  int32_t Oversold = 30;
  // RSI line colour
  std::optional<std::string> Color = "#ffb084f5";

  static const FieldTable<RsiSettings>& Table();
  bool operator==(const RsiSettings& other) const;
};

std::string ToString(const RsiSettings& settings);

}  // namespace vc::core
