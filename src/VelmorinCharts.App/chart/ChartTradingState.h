#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/marketdata/ChartSnapshot.h"
#include "core/trading/BracketPlans.h"
#include "core/trading/BreakEvenWatch.h"
#include "core/trading/Order.h"
#include "core/trading/TradingLine.h"
#include "core/trading/TradingSnapshot.h"

namespace vc::app {

// The trading state a chart shows as lines: the session's position and working orders, the
// panel's bracket plans and the break-even watch armed for the position. It answers what the
// trading-line drag needs to know about a line id. UI thread.
struct ChartTradingState {
  int32_t PositionQuantity = 0;
  double AveragePrice = 0;
  core::OrderList Orders = core::EmptyOrderList();
  core::BracketPlans::PlanMap Plans;
  std::optional<core::BreakEvenWatch> BreakEvenWatch;

  // Position and orders of the snapshot; flat and no orders without one.
  void Take(const std::optional<core::TradingSnapshot>& snapshot);

  // Nothing to show: flat, no working order and no plan.
  bool IsEmpty() const;
  // The lines of this state over the chart's snapshot, lines with a provisional price drawn at
  // it. Prices and money use the instrument orders go to.
  std::vector<core::TradingLine> Lines(const core::ChartSnapshot& snapshot,
                                       const core::ProvisionalPrices* provisional) const;

  // The price a line stood at before it was dragged: a plan leg's planned price, the trigger of
  // the position's armed break-even watch, or a working order's price; none otherwise.
  std::optional<double> PriceBeforeDrag(int64_t line_id) const;
  // The entry a leg is measured from: its plan's entry order, or the open position's average.
  std::optional<double> EntryPriceOfLeg(int64_t line_id) const;
  // A stop or target leg of the open position whose order the position still lacks.
  bool IsPositionExitAwaitingOrder(int64_t line_id) const;
};

}  // namespace vc::app
