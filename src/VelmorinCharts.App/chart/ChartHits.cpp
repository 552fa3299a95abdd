/*
 * Turns a pixel of a chart frame back into what was drawn there. No state is kept: each call works
 * from the snapshot and layout it is given, so both must belong to the frame the user clicked on.
 * Drawings and ranges are tested against a projection rebuilt from the candles, while order prices
 * and candle times come from the layout directly. Every lookup answers with an empty value when
 * nothing is hit, and callers must check for it.
 */
#include "VelmorinCharts.App/chart/ChartHits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/chart/Crosshair.h"
#include "core/drawings/DrawingGeometry.h"
#include "render/RangeBoxes.h"

namespace vc::app::ChartHits {
namespace {

// Gives 0 when the snapshot has no timeframe, so callers need no null check of their own.
double BarSeconds(const core::ChartSnapshot& snapshot) {
  return snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0;
}

// The right and bottom edges are excluded, so a point on the shared edge of two adjoining boxes
// belongs to one of them. A box from 10 to 20 holds x = 10 but not x = 20.
bool Contains(const render::RangeRect& box, QPointF point) {
  return box.Left <= point.x() && point.x() < box.Right && box.Top <= point.y() &&
         point.y() < box.Bottom;
}

// Shared walk of RangeAt and RangeCloseAt, which differ just in the test applied to each box. It
// runs from the back of the list, so where boxes overlap the later range wins.
template <typename Test>
std::optional<core::ProfileRange> FindRange(const core::ChartSnapshot& snapshot,
                                            const core::FootprintLayout& layout, Test test) {
  const std::optional<core::OverlayProjection> projection = Projection(snapshot, layout);
  if (!projection) return std::nullopt;
  const std::vector<core::RangeProfileView>& ranges = snapshot.Ranges();
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    const render::RangeRect box = render::RangeBox(range->Result, *projection, layout);
    if (test(box)) return range->Range;
  }
  return std::nullopt;
}

}  // namespace

std::optional<core::OverlayProjection> Projection(const core::ChartSnapshot& snapshot,
                                                  const core::FootprintLayout& layout) {
  if (snapshot.Candles.empty()) return std::nullopt;
  return core::OverlayProjection(snapshot.Candles, layout, BarSeconds(snapshot));
}

std::optional<core::DrawingPoint> PointAt(const core::ChartSnapshot& snapshot,
                                          const core::FootprintLayout& layout, QPointF point) {
  return core::DrawingGeometry::PointAt(snapshot.Candles, layout, BarSeconds(snapshot), point.x(),
                                        point.y());
}

std::optional<OrderPrice> OrderPriceAt(const core::ChartSnapshot& snapshot,
                                       const core::FootprintLayout& layout, QPointF point) {
  // Must come before the last candle is read below: without candles the index would be -1.
  if (snapshot.Candles.empty()) return std::nullopt;
  const std::optional<core::CrosshairInfo> crosshair =
      core::Crosshair::At(layout, point.x(), point.y());
  if (!crosshair) return std::nullopt;
  return OrderPrice{crosshair->Price, snapshot.Candles[snapshot.Candles.Count() - 1].Close};
}

std::optional<double> CandleOpenTimeAt(const core::ChartSnapshot& snapshot,
                                       const core::FootprintLayout& layout, QPointF point) {
  const int32_t count = snapshot.Candles.Count();
  // Written as a negated comparison so that a NaN pitch is refused along with zero and negative
  // ones.
  if (count == 0 || !(layout.ColumnPitch > 0)) return std::nullopt;
  // Turns x into a candle index. With an inset of 10, a pitch of 20, a start index of 100 and 2
  // pad columns, x = 75 gives floor(3.25) + 100 - 2 = 101.
  const double column = std::floor((point.x() - layout.LeftInset) / layout.ColumnPitch) +
                        layout.StartIndex - layout.LeftPadColumns;
  if (!std::isfinite(column)) return std::nullopt;
  // Converting a double outside the int32_t range is undefined, so the column is clamped to a
  // billion either way, which still fits. NaN has to be gone by now, as clamping would let it
  // through.
  const std::optional<int32_t> index = core::RangeProfile::ClickedCandleIndex(
      static_cast<int32_t>(std::clamp(column, -1e9, 1e9)), count);
  if (!index) return std::nullopt;
  return snapshot.Candles[*index].OpenTime;
}

core::DrawingPtr DrawingAt(const core::DrawingList& drawings, const core::ChartSnapshot& snapshot,
                           const core::FootprintLayout& layout, QPointF point) {
  // The axis column itself is no hit, and the negated comparison also turns away a NaN x.
  if (!drawings || drawings->empty() || !(point.x() < layout.AxisLeft)) return nullptr;
  const std::optional<core::OverlayProjection> projection = Projection(snapshot, layout);
  if (!projection) return nullptr;
  return core::DrawingGeometry::HitTest(*drawings, *projection, layout.AxisLeft, point.x(),
                                        point.y());
}

std::optional<core::ProfileRange> RangeAt(const core::ChartSnapshot& snapshot,
                                          const core::FootprintLayout& layout, QPointF point) {
  return FindRange(snapshot, layout,
                   [point](const render::RangeRect& box) { return Contains(box, point); });
}

std::optional<core::ProfileRange> RangeCloseAt(const core::ChartSnapshot& snapshot,
                                               const core::FootprintLayout& layout, QPointF point) {
  return FindRange(snapshot, layout, [&layout, point](const render::RangeRect& box) {
    // Boxes wholly left of the frame or right of the axis are passed over before their close box
    // is worked out. One that just touches x = 0 or the axis still counts.
    if (box.Right < 0 || box.Left > layout.AxisLeft) return false;
    return Contains(render::RangeCloseBox(box, layout), point);
  });
}

}  // namespace vc::app::ChartHits
