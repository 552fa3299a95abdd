#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vc::core {

// The content of the CRT statistics box of a frame: its lines, the first being the title, and
// the colour of the result line (the third): true green, false red, absent the text colour.
struct CrtStatsHud {
  std::vector<std::string> Lines;
  std::optional<bool> Positive;

  bool operator==(const CrtStatsHud&) const = default;
};

std::string ToString(const CrtStatsHud& hud);

}  // namespace vc::core
