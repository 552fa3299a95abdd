#pragma once

#include <QTimeZone>
#include <optional>
#include <string>
#include <vector>

#include "core/chart/OverlayProjection.h"
#include "core/journal/ClosedTrade.h"
#include "core/journal/TradesOnChartSettings.h"

namespace vc::core {

// One closed trade placed on a chart: its entry and exit in pixels, y at the middle of the
// price's row.
struct TradeMark {
  ClosedTrade Trade;
  double EntryX = 0;
  double EntryY = 0;
  double ExitX = 0;
  double ExitY = 0;

  bool operator==(const TradeMark& other) const;
};

std::string ToString(const TradeMark& mark);

// Where the journal's trades stand on a chart, which one is under the pointer and what its
// tooltip says. Pure functions over immutable values, any thread.
class TradeMarks {
 public:
  // The hit tolerance never goes below this many pixels.
  static constexpr double MinTolerance = 6;

  // The shown trades (ShowReal for real ones, ShowPaper for the others) whose span from entry to
  // exit reaches the projection's visible time and the width, in the order given.
  static std::vector<TradeMark> Layout(const std::vector<ClosedTrade>& trades,
                                       const TradesOnChartSettings& settings,
                                       const OverlayProjection& projection, double width);
  // Pixels from a mark's point within which the pointer hits it: max(6, ArrowSize / 2 + 2).
  static double Tolerance(const TradesOnChartSettings& settings);
  // The last mark whose entry (or exit, when ShowExit) lies within the tolerance of the point on
  // both axes; later marks are drawn over earlier ones.
  static std::optional<TradeMark> MarkAt(const std::vector<TradeMark>& marks,
                                         const TradesOnChartSettings& settings, double x, double y);
  // Four lines in the user's locale: "Venta 2 MES · Simulado", the prices, the times in the zone
  // and the result.
  static std::string TooltipOf(const ClosedTrade& trade, const QTimeZone& zone);
};

}  // namespace vc::core
