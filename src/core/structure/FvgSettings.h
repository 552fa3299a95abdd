#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "fvg" indicator; a new value holds the defaults.
struct FvgSettings {
  // smallest gap, ticks (a gap counts when it exceeds this value less half a tick)
  int32_t MinGapTicks = 1;
  // also keep the gaps that price has filled since
  bool ShowFilled = true;

  static const FieldTable<FvgSettings>& Table();
  bool operator==(const FvgSettings& other) const;
};

std::string ToString(const FvgSettings& settings);

}  // namespace vc::core
