#pragma once

#include <string>
#include <vector>

namespace vc::core {

// One text of the HUD with its colour ("#rrggbb") and size (1.0 normal, 1.5 for trend arrows).
struct HudCell {
  std::string Text;
  std::string Color;
  double SizeFactor = 1.0;

  bool operator==(const HudCell&) const = default;
};

// One HUD line: its label, then segments of cells drawn left to right with a gap between them.
struct HudRow {
  std::string Label;
  std::vector<std::vector<HudCell>> Segments;

  bool operator==(const HudRow&) const = default;
};

std::string ToString(const HudCell& cell);
std::string ToString(const HudRow& row);

}  // namespace vc::core
