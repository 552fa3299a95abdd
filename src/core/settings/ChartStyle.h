#pragma once

#include <string>
#include <string_view>

namespace vc::core {

// How the candles of every chart of a window are drawn; stored by member name.
enum class ChartStyle {
  Candles = 0,
  Line = 1,
  HeikinAshi = 2,
};

// "Candles", "Line" or "HeikinAshi".
std::string_view ChartStyleName(ChartStyle style);

// The style of a stored text: a member name (exact, case-sensitive) or the decimal number of a
// member. Anything else, a number outside the members included, gives Candles, so a file from
// another version never hands the renderer a style it cannot draw.
ChartStyle ParseChartStyle(std::string_view text);

}  // namespace vc::core
