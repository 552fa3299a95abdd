#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vc::core {

// The sloped consolidation shapes the pattern scanner trades.
enum class PatternShape : int32_t {
  Pennant = 0,
  RisingWedge = 1,
  FallingWedge = 2,
  SymmetricalTriangle = 3,
  AscendingTriangle = 4,
  DescendingTriangle = 5,
};

// The Spanish name of a shape: "Banderín", "Cuña ascendente", ...
std::string_view NameOf(PatternShape shape);
// "Pennant", "RisingWedge", ...
std::string_view ToString(PatternShape shape);

// One pattern found by the pattern scanner: two straight lines over the candle bodies, followed
// until they break, meet or expire. Changed only by the scan that found it; read afterwards
// through shared pointers.
struct TrendPattern {
  PatternShape Shape = PatternShape::Pennant;
  int32_t StartIndex = 0;      // the earlier of the two lines' first pivots
  int32_t ConfirmedIndex = 0;  // the candle at which the pattern was found
  double UpperAtStart = 0;
  double UpperSlope = 0;  // price change per candle
  double LowerAtStart = 0;
  double LowerSlope = 0;
  int32_t UpperTouches = 0;
  int32_t LowerTouches = 0;
  bool ConfirmedUpper = false;
  bool ConfirmedLower = false;
  std::optional<double> VertexIndex;  // fractional candle index where converging lines meet
  int32_t EndIndex = -1;              // the candle that ended the pattern; -1 while alive
  std::string EndReason;
  int32_t BreakIndex = -1;  // a pending first close beyond a line; -1 when none
  bool BrokeAbove = false;  // that close was above the upper line

  double Upper(double x) const { return UpperAtStart + (x - StartIndex) * UpperSlope; }
  double Lower(double x) const { return LowerAtStart + (x - StartIndex) * LowerSlope; }
  double HeightAtStart() const { return UpperAtStart - LowerAtStart; }
  std::string_view Name() const { return NameOf(Shape); }
  // "3 toques arriba y 4 abajo".
  std::string TouchesText() const;
};

std::string ToString(const TrendPattern& pattern);

}  // namespace vc::core
