#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/util/Rounding.h"

namespace vc::core {

// Plain OHLC in, Heikin-Ashi OHLC out.
struct HeikinAshiBar {
  double Open = 0;
  double High = 0;
  double Low = 0;
  double Close = 0;

  bool IsBullish() const { return Close >= Open; }
  bool operator==(const HeikinAshiBar& o) const {
    return SameDouble(Open, o.Open) && SameDouble(High, o.High) && SameDouble(Low, o.Low) &&
           SameDouble(Close, o.Close);
  }
};

std::string ToString(const HeikinAshiBar& bar);

struct HeikinAshi {
  // Index for index, oldest first.
  static std::vector<HeikinAshiBar> Compute(std::span<const HeikinAshiBar> bars);
};

}  // namespace vc::core
