#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "ifvg" indicator; a new value holds the defaults.
struct InverseFvgSettings {
  // smallest gap, ticks (the same test as in FvgSettings)
  int32_t MinGapTicks = 1;
  // candles after its formation during which a gap can still invert
  int32_t MaxAgeCandles = 200;
  // most candles that the crossing of the gap may take for it to invert
  int32_t MaxCrossingCandles = 2;
  // largest gap, multiple of the average high-to-low range of 14 earlier candles; 0 or less sets no
  // limit
  double MaxGapAtr = 0.6;
  // also keep the inverse gaps that price has crossed again
  bool ShowEnded = false;
  // also draw the gap from which each inverse gap arose
  bool ShowOriginFvg = true;

  static const FieldTable<InverseFvgSettings>& Table();
  bool operator==(const InverseFvgSettings& other) const;
};

std::string ToString(const InverseFvgSettings& settings);

}  // namespace vc::core
