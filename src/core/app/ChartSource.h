#pragma once

#include <cstdint>
#include <string_view>

namespace vc::core {

// Where a chart window's data comes from; a trading panel that follows its chart picks the
// destination of the same kind.
enum class ChartSource : int32_t { Simulated = 0, Ibkr = 1, Rithmic = 2 };

constexpr std::string_view ToString(ChartSource source) {
  switch (source) {
    case ChartSource::Ibkr:
      return "Ibkr";
    case ChartSource::Rithmic:
      return "Rithmic";
    case ChartSource::Simulated:
      break;
  }
  return "Simulated";
}

}  // namespace vc::core
