#pragma once

#include <optional>
#include <string>

#include "core/chart/CrosshairInfo.h"
#include "core/chart/FootprintLayout.h"
#include "core/marketdata/CandleList.h"

namespace vc::core {

// The crosshair of a chart frame, from a pointer position or from another chart's time and
// price. Pure functions; any thread.
class Crosshair {
 public:
  // The crosshair at a pointer over the price area; absent over the price axis, the panels below
  // the plot or outside the control. X and Y stay the pointer's; the price is that of the row.
  static std::optional<CrosshairInfo> At(const FootprintLayout& layout, double x, double y);

  // The time of the column under x: a candle's open time, or whole bar lengths before the first
  // or after the last candle. Absent with no candles or no column pitch.
  static std::optional<double> TimeAt(const CandleList& candles, double bar_seconds,
                                      const FootprintLayout& layout, double x);

  // The time-axis text of a crosshair time: local "HH:mm" for bars shorter than a day, else
  // "dd/MM/yyyy".
  static std::string TimeText(double time, int bar_seconds);

  // The crosshair of a time and price mirrored from a linked chart: at the centre of the time's
  // candle body and of the price's row (the price rounded to the tick, halves to even). Absent
  // with no candles or when the point falls outside the price area.
  static std::optional<CrosshairInfo> FromTimeAndPrice(const CandleList& candles,
                                                       double bar_seconds,
                                                       const FootprintLayout& layout, double time,
                                                       double price);
};

}  // namespace vc::core
