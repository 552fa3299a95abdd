#pragma once

#include <QPointF>
#include <optional>

#include "core/chart/FootprintLayout.h"
#include "core/chart/OverlayProjection.h"
#include "core/drawings/Drawing.h"
#include "core/drawings/DrawingPoint.h"
#include "core/drawings/DrawingsOverlay.h"
#include "core/indicators/RangeProfile.h"
#include "core/marketdata/ChartSnapshot.h"

namespace vc::app {

// What lies under a pixel of a chart frame drawn from `snapshot` with `layout`: the chart point,
// the price an order would take, the candle, a drawing, a volume-profile range or its close box.
// Pure functions; the chart control and its context menu ask them on the UI thread.
namespace ChartHits {

// The price a click would give an order and the close of the last candle to judge it against.
struct OrderPrice {
  double Price = 0;
  double LastClose = 0;
  bool operator==(const OrderPrice&) const = default;
};

// The candles, bar length and layout of the frame; none without candles.
std::optional<core::OverlayProjection> Projection(const core::ChartSnapshot& snapshot,
                                                  const core::FootprintLayout& layout);
// The open time of the nearest column's candle and the price of the nearest row.
std::optional<core::DrawingPoint> PointAt(const core::ChartSnapshot& snapshot,
                                          const core::FootprintLayout& layout, QPointF point);
// The crosshair's price at the point; none off the price area or without candles.
std::optional<OrderPrice> OrderPriceAt(const core::ChartSnapshot& snapshot,
                                       const core::FootprintLayout& layout, QPointF point);
// The open time of the candle whose column holds x, the first or last candle beyond them.
std::optional<double> CandleOpenTimeAt(const core::ChartSnapshot& snapshot,
                                       const core::FootprintLayout& layout, QPointF point);
// The drawing under a point of the plot; null elsewhere.
core::DrawingPtr DrawingAt(const core::DrawingList& drawings, const core::ChartSnapshot& snapshot,
                           const core::FootprintLayout& layout, QPointF point);
// The range whose box holds the point, the one drawn last first.
std::optional<core::ProfileRange> RangeAt(const core::ChartSnapshot& snapshot,
                                          const core::FootprintLayout& layout, QPointF point);
// The range whose close box holds the point, among the ranges in view.
std::optional<core::ProfileRange> RangeCloseAt(const core::ChartSnapshot& snapshot,
                                               const core::FootprintLayout& layout, QPointF point);

}  // namespace ChartHits

}  // namespace vc::app
