// The view state and the owner's display inputs of the chart control.
#include <cmath>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "core/chart/ChartGeometry.h"

namespace vc::app {

// Requests no repaint, unlike the setters below, so a later call has to show the new zoom.
void FootprintChartControl::SetInitialZoom(double zoom) { view_.Zoom = zoom; }

void FootprintChartControl::SetNumbersMinZoom(double zoom) {
  view_.NumbersMinZoom = zoom;
  RequestRepaint(RepaintView);
}

void FootprintChartControl::SetShowHud(bool show) {
  view_.ShowHud = show;
  RequestRepaint(RepaintView);
}

void FootprintChartControl::SetShowVolumePanel(bool show) {
  view_.ShowVolumePanel = show;
  RequestRepaint(RepaintView);
}

void FootprintChartControl::SetShowBarStats(bool show) {
  view_.ShowBarStats = show;
  RequestRepaint(RepaintView);
}

void FootprintChartControl::SetShowContractNumbers(bool show) {
  view_.ShowContractNumbers = show;
  RequestRepaint(RepaintView);
}

// Only stores the settings; CurrentCrtStats reads them the next time it is called.
void FootprintChartControl::SetCrt(std::optional<core::CrtSettings> crt) { crt_ = std::move(crt); }

void FootprintChartControl::SetTimerSettings(
    const std::optional<core::BarTimerSettings>& settings) {
  if (!settings) {
    timer_settings_.reset();
  } else if (!timer_settings_ || !(*timer_settings_ == *settings)) {
    // Frames hold the settings they were drawn with; an equal value keeps the same object.
    timer_settings_ = std::make_shared<const core::BarTimerSettings>(*settings);
  }
}

void FootprintChartControl::SetIsLiveData(std::function<bool()> is_live_data) {
  is_live_data_ = std::move(is_live_data);
}

void FootprintChartControl::SetRenderStats(std::shared_ptr<RenderStats> stats) {
  render_stats_ = std::move(stats);
  // The frame in hand reports to the sink it was made with; the next one reports to this one.
  last_operation_.reset();
}

void FootprintChartControl::SetKeyAction(KeyAction key_action) {
  key_action_ = std::move(key_action);
}

void FootprintChartControl::SetFixedCandlesToFit(int32_t count) { fixed_candles_to_fit_ = count; }

void FootprintChartControl::SetMaxCandlesToFit(int32_t count) { max_candles_to_fit_ = count; }

void FootprintChartControl::SetHasStrategies(bool has_strategies) {
  has_strategies_ = has_strategies;
}

// An equal overlay keeps the existing object and asks for no repaint. Frames compare this layer by
// pointer, so replacing it with an equal copy would make an unchanged frame look new.
void FootprintChartControl::SetGamma(std::optional<core::GammaOverlay> gamma) {
  if (!gamma) {
    if (!gamma_) return;
    gamma_.reset();
  } else {
    if (gamma_ && *gamma_ == *gamma) return;
    gamma_ = std::make_shared<const core::GammaOverlay>(std::move(*gamma));
  }
  RequestRepaint(RepaintGamma);
}

// Takes only the zoom, the vertical scale and the automatic fit. Scroll position and display
// switches are not part of the state.
core::ChartZoomState FootprintChartControl::CaptureZoom() const {
  return {view_.Zoom, view_.VerticalScale, view_.AutoFit};
}

// NaN needs its own test because every ordered comparison with it is false, so std::clamp would
// hand it straight through.
void FootprintChartControl::RestoreZoom(const core::ChartZoomState& state) {
  // A damaged workspace file must not leave the chart without a usable zoom.
  view_.Zoom = std::isnan(state.Zoom) ? core::ChartGeometry::DefaultZoom
                                      : std::clamp(state.Zoom, core::ChartGeometry::MinZoom,
                                                   core::ChartGeometry::MaxZoom);
  view_.VerticalScale = state.VerticalScale;
  view_.AutoFit = state.AutoFit;
  RequestRepaint(RepaintView);
}

// Turning it on also returns to the newest position with no vertical offset and an automatic fit.
// Turning it off leaves the view where it stands.
void FootprintChartControl::ToggleAutoZoom() {
  if (view_.AutoZoom) {
    view_.AutoZoom = false;
  } else {
    view_.AutoZoom = true;
    view_.ScrollCandles = 0;
    view_.VerticalOffsetTicks = 0;
    view_.AutoFit = true;
  }
  emit AutoZoomChanged(view_.AutoZoom);
  RequestRepaint(RepaintView);
}

// Wheel and pan steps call this repeatedly; the early return limits the signal to a real change.
// No repaint is requested here.
void FootprintChartControl::DisableAutoZoom() {
  if (!view_.AutoZoom) return;
  view_.AutoZoom = false;
  emit AutoZoomChanged(false);
}

// Starts from a default view and copies over the zoom and the display switches. A new ChartView
// field that should survive a reset must be added to this list, or it falls back to its default.
void FootprintChartControl::ResetView() {
  core::ChartView view;
  view.Zoom = view_.Zoom;
  view.NumbersMinZoom = view_.NumbersMinZoom;
  view.ShowContractNumbers = view_.ShowContractNumbers;
  view.ShowBarStats = view_.ShowBarStats;
  view.ShowVolumePanel = view_.ShowVolumePanel;
  view.ShowHud = view_.ShowHud;
  view.ScrollCandles = 0;
  view.VerticalOffsetTicks = 0;
  view.AutoFit = true;
  view.VerticalScale = 1.0;
  view.AutoZoom = false;
  view_ = view;
  followed_price_.reset();
  RequestRepaint(RepaintView);
}

// A positive fixed count wins, even over a smaller number of candles. Otherwise the maximum caps
// the count, and 0 or less means no cap: with a maximum of 120, 80 candles give 80 and 500 give
// 120.
int32_t FootprintChartControl::CandlesToFit(int32_t count) const {
  if (fixed_candles_to_fit_ > 0) return fixed_candles_to_fit_;
  if (max_candles_to_fit_ <= 0 || count < max_candles_to_fit_) return count;
  return max_candles_to_fit_;
}

}  // namespace vc::app
