// The trading lines of the chart control: what it hands the renderer, the hit tests of labels,
// close boxes and chips, and the drag of a line to a new price.
#include <variant>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"

namespace vc::app {

// The new state must be taken before the confirmed prices are cleared, since clearing compares the
// dragged prices with the lines of that state.
void FootprintChartControl::SetTradingState(const std::optional<core::TradingSnapshot>& snapshot) {
  trading_.Take(snapshot);
  ClearConfirmedProvisionalPrices();
  RequestRepaint(RepaintTrading);
}

// Drops every provisional price, confirmed or not, so the lines return to the prices of the
// trading state.
void FootprintChartControl::ClearProvisionalPrices() {
  line_drag_.ClearAll();
  RequestRepaint(RepaintTrading);
}

// Without a chart snapshot no lines can be built, so the provisional prices stay until a later
// trading state arrives.
void FootprintChartControl::ClearConfirmedProvisionalPrices() {
  const core::ChartSnapshotPtr snapshot = engine_ ? engine_->Latest() : nullptr;
  if (line_drag_.Provisional().empty() || !snapshot) return;
  // The null argument leaves the provisional prices out of the lines, unlike in TradingLinesOf:
  // each dragged price has to be held against the one in the trading state, not against itself.
  line_drag_.ClearConfirmed(trading_.Lines(*snapshot, nullptr), trading_,
                            TradingTickSize(snapshot));
}

// Returns 0 when the snapshot or its instrument is absent, so users of the tick size must cope
// with 0.
double FootprintChartControl::TradingTickSize(const core::ChartSnapshotPtr& snapshot) {
  return snapshot && snapshot->Instrument ? snapshot->Instrument->TradeInstrument().TickSize : 0;
}

// Provisional prices are included, so the drawing, the hit tests and the release all see a dragged
// line where the user left it.
std::vector<core::TradingLine> FootprintChartControl::TradingLinesOf(
    const core::ChartSnapshotPtr& snapshot) const {
  if (!snapshot || trading_.IsEmpty()) return {};
  return trading_.Lines(*snapshot, &line_drag_.Provisional());
}

// Null stands for no lines. Each call builds a new object, so two overlays are never identical by
// pointer even when their lines are.
std::shared_ptr<const core::TradingOverlay> FootprintChartControl::TradingOverlayOf(
    const core::ChartSnapshotPtr& snapshot) const {
  std::vector<core::TradingLine> lines = TradingLinesOf(snapshot);
  if (lines.empty()) return nullptr;
  return std::make_shared<const core::TradingOverlay>(core::TradingOverlay{
      std::make_shared<const std::vector<core::TradingLine>>(std::move(lines))});
}

std::vector<core::TradingLine> FootprintChartControl::CurrentTradingLines() const {
  return TradingLinesOf(engine_ ? engine_->Latest() : nullptr);
}

std::shared_ptr<const core::TradingOverlay> FootprintChartControl::CurrentTradingOverlay() const {
  return TradingOverlayOf(engine_ ? engine_->Latest() : nullptr);
}

std::optional<core::TradingChip> FootprintChartControl::TradingChipAt(QPointF point) const {
  if (!layout_ || point.y() > layout_->PlotHeight) return std::nullopt;
  const std::vector<core::TradingLine> lines = CurrentTradingLines();
  if (lines.empty()) return std::nullopt;
  const core::FootprintLayout& layout = *layout_;
  // A line is hit at the centre of its price row: with a row top of 200 and a row height of 16,
  // that is 208.
  return core::TradingLineHits::ChipAt(
      lines, [&layout](double price) { return layout.PriceToTop(price) + layout.RowHeight / 2; },
      layout.AxisLeft, point.x(), point.y());
}

std::optional<core::TradingLineHit> FootprintChartControl::TradingLineAt(QPointF point) const {
  if (!layout_ || point.y() > layout_->PlotHeight) return std::nullopt;
  const std::vector<core::TradingLine> lines = CurrentTradingLines();
  if (lines.empty()) return std::nullopt;
  const core::FootprintLayout& layout = *layout_;
  // Uses the same row centre as TradingChipAt; the two must change together, or a chip and its
  // line would answer at different heights.
  return core::TradingLineHits::At(
      lines, [&layout](double price) { return layout.PriceToTop(price) + layout.RowHeight / 2; },
      layout.AxisLeft, point.x(), point.y());
}

// A chip wins over a line beneath it. True means the press is consumed, which holds even for a
// line without a key: nothing is dragged then, but no pan starts either.
bool FootprintChartControl::PressTradingLine(QPointF point) {
  if (const std::optional<core::TradingChip> chip = TradingChipAt(point)) {
    line_drag_.Start(chip->LineId);
    return true;
  }
  const std::optional<core::TradingLineHit> hit = TradingLineAt(point);
  if (!hit) return false;
  const core::TradingLine& line = hit->Line;
  if (hit->CloseBox) {
    // The order of the tests decides what the box closes. A plan leg needs both its order id and
    // its leg; a line with neither a plan leg nor an order to cancel stands for the position.
    if (line.PlanOrderId && line.PlanLeg) {
      emit PlanLegRemoveRequested(*line.PlanOrderId, QString::fromStdString(*line.PlanLeg));
    } else if (line.CancelOrderId) {
      emit OrderCancelRequested(*line.CancelOrderId);
    } else {
      emit ClosePositionRequested();
    }
  } else if (const std::optional<int64_t> key = line.Key()) {
    line_drag_.Start(*key);
  }
  return true;
}

void FootprintChartControl::DragTradingLine(const core::DrawingPoint& point) {
  if (!line_drag_.Active()) return;
  line_drag_.MoveTo(point.Price);
  RequestRepaint(RepaintTrading);
}

void FootprintChartControl::ReleaseTradingLine() {
  if (!line_drag_.Active()) return;
  const core::ChartSnapshotPtr snapshot = engine_ ? engine_->Latest() : nullptr;
  // The release gets the lines with their provisional prices and may return no move, in which case
  // no signal is sent. The repaint below follows either way.
  const std::optional<TradingLineMove> move =
      line_drag_.Release(TradingLinesOf(snapshot), trading_, TradingTickSize(snapshot));
  if (move) {
    if (const auto* order = std::get_if<OrderMove>(&*move)) {
      emit OrderMoveRequested(order->OrderId, order->Price);
    } else if (const auto* leg = std::get_if<PlanLegMove>(&*move)) {
      emit PlanLegMoveRequested(leg->PlanOrderId, QString::fromStdString(leg->Leg), leg->Price);
    }
  }
  RequestRepaint(RepaintTrading);
}

}  // namespace vc::app
