#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "vwap" indicator; a new value holds the defaults.
struct VwapSettings {
  // period after which the VWAP starts again: "day", "week" or "month", compared exactly (case
  // included); any other text acts as "day"
  std::optional<std::string> Anchor = "day";
  // colour of the line
  std::optional<std::string> Color = "#fff0883e";
  // width of the line, pixels
  int32_t LineWidth = 2;

  static const FieldTable<VwapSettings>& Table();
  bool operator==(const VwapSettings& other) const;
};

std::string ToString(const VwapSettings& settings);

}  // namespace vc::core
