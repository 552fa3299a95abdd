#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "VelmorinCharts.App/chart/ChartTradingState.h"
#include "core/trading/TradingLine.h"

namespace vc::app {

// A working order dragged to a new price.
struct OrderMove {
  int32_t OrderId = 0;
  double Price = 0;
  bool operator==(const OrderMove&) const = default;
};

// A plan leg (or a missing leg pulled out of its chip) dragged to a price.
struct PlanLegMove {
  int32_t PlanOrderId = 0;
  std::string Leg;
  double Price = 0;
  bool operator==(const PlanLegMove&) const = default;
};

using TradingLineMove = std::variant<OrderMove, PlanLegMove>;

// The drag of a trading line or chip to a new price, and the prices the user dropped lines at
// that the broker has not confirmed yet. Idle -> dragging (Start) -> idle (Release); the
// provisional prices live across drags until confirmed, until 5 s after the last release, until
// a release that changes nothing, or until ClearAll. Prices are compared in whole ticks. UI
// thread.
class TradingLineDrag {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::seconds ProvisionalLifetime{5};

  // The clock must be monotonic; tests pass their own.
  explicit TradingLineDrag(Clock clock = &std::chrono::steady_clock::now);

  void Start(int64_t line_id);
  bool Active() const { return dragged_.has_value(); }
  const std::optional<int64_t>& DraggedId() const { return dragged_; }
  // The dragged line is shown at the price from now on; nothing while idle.
  void MoveTo(double price);
  // Ends the drag and says what the drop asks for. `lines` are the chart's current lines, with
  // the provisional prices; `tick_size` is the grid of their prices. A drop that changes nothing
  // (the line is gone, never moved, back at its price, or a leg on its entry) forgets every
  // provisional price and asks nothing; a move keeps the dropped price until confirmed.
  std::optional<TradingLineMove> Release(std::span<const core::TradingLine> lines,
                                         const ChartTradingState& state, double tick_size);

  const core::ProvisionalPrices& Provisional() const { return provisional_; }
  // Forgets every provisional price, unless a drag is in progress.
  void ClearAll();
  // Forgets the prices the trading state now shows (`confirmed` are its lines built without
  // provisional prices), and all of them 5 s after the last release; the dragged line's never.
  void ClearConfirmed(std::span<const core::TradingLine> confirmed, const ChartTradingState& state,
                      double tick_size);

 private:
  Clock clock_;
  std::optional<int64_t> dragged_;
  core::ProvisionalPrices provisional_;
  std::optional<std::chrono::steady_clock::time_point> last_release_;
};

}  // namespace vc::app
