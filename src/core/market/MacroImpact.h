#pragma once

#include <string_view>

namespace vc::core {

// The impact classes of calendar events and the colour each is shown in.
class MacroImpact {
 public:
  static constexpr std::string_view High = "High";
  static constexpr std::string_view Medium = "Medium";
  static constexpr std::string_view Low = "Low";
  static constexpr std::string_view Holiday = "Holiday";

  // "#f85149" for High, "#d29922" for Medium, "#58a6ff" for Holiday and "#8b949e" for any
  // other text, Low included.
  static std::string_view ColorOf(std::string_view impact);
};

}  // namespace vc::core
