/*
 * Maps chart styles to their stored names and back, with Candles as the fallback both ways.
 */
#include "core/settings/ChartStyle.h"

#include <charconv>

namespace vc::core {

std::string_view ChartStyleName(ChartStyle style) {
  switch (style) {
    case ChartStyle::Line:
      return "Line";
    case ChartStyle::HeikinAshi:
      return "HeikinAshi";
    case ChartStyle::Candles:
      break;
  }
  return "Candles";
}

ChartStyle ParseChartStyle(std::string_view text) {
  for (ChartStyle style : {ChartStyle::Candles, ChartStyle::Line, ChartStyle::HeikinAshi}) {
    if (text == ChartStyleName(style)) return style;
  }
  int number = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be consumed: "2" gives HeikinAshi, while "2x" and "3" fall through to
  // Candles. The upper bound must follow any member added to the enum.
  if (error == std::errc() && end == text.data() + text.size() && number >= 0 && number <= 2) {
    return static_cast<ChartStyle>(number);
  }
  return ChartStyle::Candles;
}

}  // namespace vc::core
