#pragma once

#include <QPointF>
#include <cstdint>
#include <optional>

#include "core/chart/ChartView.h"
#include "core/chart/FootprintLayout.h"

namespace vc::app {

// The view changes of the pointer: panning, dragging the price axis and the wheel. Pure rules on
// `ChartView` values; the chart control keeps the view and repaints.
namespace ViewZoom {

// Rows of the vertical scale 1 at zoom 1.
inline constexpr double RowsPerZoom = 15;

// The row-height multiplier the view shows: derived from the layout's rows while AutoFit is on
// (VerticalScale without a layout), VerticalScale otherwise.
double EffectiveScale(const core::ChartView& view,
                      const std::optional<core::FootprintLayout>& layout);

// 1.1 raised to the wheel's notches (1/120 of the angle delta); a fraction of a notch from a
// touchpad zooms by the same power.
double WheelFactor(double angle_delta_y);

// Zooms both axes by the factor around the pointer: Zoom in [0.01, 3], the candle and the price
// under the pointer kept in place. `candle_count` and `width` keep the scroll only when
// `keep_scroll` is set (an engine attached and a positive width).
core::ChartView BothAxes(const core::ChartView& view, double factor,
                         const std::optional<core::FootprintLayout>& layout, int32_t candle_count,
                         double width, bool keep_scroll, QPointF pointer);

// Scales the rows by the factor around the pointer's price: VerticalScale in [0.001, 100].
core::ChartView Vertically(const core::ChartView& view, double factor,
                           const core::FootprintLayout& layout, double y);

}  // namespace ViewZoom

// The pan of the chart with the pointer: horizontal moves scroll the candles; a vertical move
// beyond 3 px leaves the automatic vertical fit and shifts the prices. Idle -> panning (Start)
// -> idle (End).
class PanDrag {
 public:
  // Moves within this many pixels keep the fit (vertically) and auto zoom.
  static constexpr double Dead = 3;

  struct Step {
    core::ChartView View;
    bool LeavesAutoZoom = false;  // the pointer moved beyond Dead pixels
  };

  void Start(QPointF press, const core::ChartView& view) { start_ = Origin{press, view}; }
  void End() { start_.reset(); }
  bool Active() const { return start_.has_value(); }
  // The view for the pointer at `point`, from the view at the press; none while idle.
  std::optional<Step> Move(QPointF point, const core::FootprintLayout& layout, int32_t candle_count,
                           double width) const;

 private:
  struct Origin {
    QPointF Press;
    core::ChartView View;
  };
  std::optional<Origin> start_;
};

// The drag of the price axis: up enlarges the rows, down shrinks them, by e per 200 px.
class ScaleDrag {
 public:
  static constexpr double PixelsPerE = 200;

  // `view` is the view at the press; the drag works on it with AutoFit and AutoZoom off and its
  // effective scale fixed.
  void Start(double press_y, const core::ChartView& view, double effective_scale);
  void End() { start_.reset(); }
  bool Active() const { return start_.has_value(); }
  // The view for the pointer at height y; none while idle.
  std::optional<core::ChartView> Move(double y) const;

 private:
  struct Origin {
    double PressY = 0;
    core::ChartView View;
  };
  std::optional<Origin> start_;
};

}  // namespace vc::app
