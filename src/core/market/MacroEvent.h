#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vc::core {

// One event of the economic calendar.
struct MacroEvent {
  std::string Title;
  std::string Currency;
  double Time = 0;     // seconds since the Unix epoch
  std::string Impact;  // "High", "Medium", "Low" or "Holiday"
  std::string Forecast;
  std::string Previous;

  bool operator==(const MacroEvent& other) const = default;
};

std::string ToString(const MacroEvent& event);

// A list of events shared by the frames that show it; never changed once made.
using MacroEventList = std::shared_ptr<const std::vector<MacroEvent>>;

}  // namespace vc::core
