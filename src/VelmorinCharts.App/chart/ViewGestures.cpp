/*
 * Computes new chart views from old ones for wheel zooms and pointer drags. Both drags work from
 * the view at the press, not from the previous step, so clamping does not build up and moving the
 * pointer back undoes the change. Vertical changes that leave the automatic fit take over the
 * scale on screen through EffectiveScale, so the rows do not jump.
 */
#include "VelmorinCharts.App/chart/ViewGestures.h"

#include <algorithm>
#include <cmath>

#include "core/chart/ChartGeometry.h"

namespace vc::app {

using core::ChartGeometry;

namespace ViewZoom {

double EffectiveScale(const core::ChartView& view,
                      const std::optional<core::FootprintLayout>& layout) {
  if (!view.AutoFit || !layout || !(view.Zoom > 0)) return view.VerticalScale;
  // A row height of 30 at zoom 2 gives 30 / (2 * 15) = 1.
  return layout->RowHeight / (view.Zoom * RowsPerZoom);
}

// One notch of 120 gives 1.1 and -120 gives 1 / 1.1, so opposite notches cancel out.
double WheelFactor(double angle_delta_y) { return std::pow(1.1, angle_delta_y / 120.0); }

core::ChartView BothAxes(const core::ChartView& view, double factor,
                         const std::optional<core::FootprintLayout>& layout, int32_t candle_count,
                         double width, bool keep_scroll, QPointF pointer) {
  const double z0 = view.Zoom;
  const double z1 = std::clamp(z0 * factor, ChartGeometry::MinZoom, ChartGeometry::MaxZoom);
  // Taken after clamping: zoom 2.9 times 1.1 stops at 3, so the rows grow by about 1.034 and stay
  // in step with the candles.
  const double ratio = z0 > 0 ? z1 / z0 : 1;
  core::ChartView next = view;
  if (keep_scroll && width > 0) {
    next.ScrollCandles =
        ChartGeometry::ScrollKeepingPointer(candle_count, width, view, z1, pointer.x());
  }
  next.Zoom = z1;
  if (!layout) return next;
  const double scale = EffectiveScale(view, layout);
  // Under the automatic fit the stored offset is not in effect, so the shift starts from 0.
  const double offset = view.AutoFit ? 0 : view.VerticalOffsetTicks;
  next.VerticalOffsetTicks = ChartGeometry::VerticalOffsetKeepingPointer(
      *layout, offset, layout->RowHeight * ratio, std::min(pointer.y(), layout->PlotHeight));
  next.AutoFit = false;
  // The scale stays as shown, because the larger Zoom already enlarges the rows.
  next.VerticalScale = scale;
  return next;
}

core::ChartView Vertically(const core::ChartView& view, double factor,
                           const core::FootprintLayout& layout, double y) {
  const double s0 = EffectiveScale(view, layout);
  const double s1 =
      std::clamp(factor * s0, ChartGeometry::MinVerticalScale, ChartGeometry::MaxVerticalScale);
  const double offset = view.AutoFit ? 0 : view.VerticalOffsetTicks;
  core::ChartView next = view;
  // A zero scale cannot be divided by, so the offset is then left as it was.
  if (s0 > 0) {
    next.VerticalOffsetTicks =
        ChartGeometry::VerticalOffsetKeepingPointer(layout, offset, s1 * layout.RowHeight / s0, y);
  }
  next.AutoFit = false;
  next.VerticalScale = s1;
  return next;
}

}  // namespace ViewZoom

std::optional<PanDrag::Step> PanDrag::Move(QPointF point, const core::FootprintLayout& layout,
                                           int32_t candle_count, double width) const {
  if (!start_) return std::nullopt;
  const core::ChartView& from = start_->View;
  const double dx = point.x() - start_->Press.x();
  const double dy = point.y() - start_->Press.y();
  Step step{from, std::abs(dx) > Dead || std::abs(dy) > Dead};
  // Scrolling has no dead zone: 20 px at a pitch of 10 adds 2 candles before clamping.
  if (layout.ColumnPitch > 0) {
    step.View.ScrollCandles = ChartGeometry::ClampScroll(
        from.ScrollCandles + dx / layout.ColumnPitch, candle_count, width, from.Zoom);
  }
  // Within the dead zone the step keeps the fit and offset of the press, so coming back to it
  // restores them. Beyond it the whole distance counts, not just the part past 3 px.
  if (std::abs(dy) > Dead && layout.RowHeight > 0) {
    step.View.VerticalOffsetTicks = from.VerticalOffsetTicks + dy / layout.RowHeight;
    step.View.AutoFit = false;
    step.View.VerticalScale = ViewZoom::EffectiveScale(from, layout);
  }
  return step;
}

void ScaleDrag::Start(double press_y, const core::ChartView& view, double effective_scale) {
  core::ChartView start = view;
  start.AutoFit = false;
  start.VerticalScale = effective_scale;
  start.AutoZoom = false;
  start_ = Origin{press_y, start};
}

std::optional<core::ChartView> ScaleDrag::Move(double y) const {
  if (!start_) return std::nullopt;
  core::ChartView view = start_->View;
  // Heights grow downwards, so moving from 300 up to 100 multiplies the scale by e, about 2.718.
  view.VerticalScale =
      std::clamp(start_->View.VerticalScale * std::exp((start_->PressY - y) / PixelsPerE),
                 ChartGeometry::MinVerticalScale, ChartGeometry::MaxVerticalScale);
  return view;
}

}  // namespace vc::app
