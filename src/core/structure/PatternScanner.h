#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

// Trend-line patterns of the ranges strategy: the pivots and the fitted lines they are made of.
class PatternScanner {
 public:
  struct Pivot {
    int32_t Index = 0;  // candle index of the pivot
    double Price = 0;

    bool operator==(const Pivot& other) const;
  };

  struct Line {
    Pivot First;       // the anchor pivot
    double Slope = 0;  // price change per candle
    int32_t Touches = 0;
    int32_t LastTouch = 0;  // candle index of the last touch

    // The line's price at a candle position, fractional positions allowed.
    double PriceAt(double x) const { return First.Price + (x - First.Index) * Slope; }

    bool operator==(const Line& other) const;
  };
};

std::string ToString(const PatternScanner::Pivot& pivot);
std::string ToString(const PatternScanner::Line& line);

}  // namespace vc::core
