#pragma once

#include <QPainter>
#include <cstdint>
#include <memory>
#include <optional>

#include "VelmorinCharts.App/chart/FrameCache.h"
#include "core/chart/FootprintLayout.h"
#include "core/marketdata/ChartSnapshot.h"
#include "core/settings/ChartStyle.h"
#include "render/FrameInputs.h"

namespace vc::render {
class FootprintRenderer;
}

namespace vc::app {

class RenderStats;

// Everything one chart frame shows, prepared by the chart control. Two frames are equal when
// nothing visible differs, so the control recognises a frame it has already drawn. A frame that
// shows trading lines is never equal to another one.
struct FootprintFrame {
  core::ChartSnapshotPtr Snapshot;  // never null; compared by identity
  core::FootprintLayout Layout;
  render::FrameInputs Inputs;
  // The renderer's switches when the frame was prepared: a change of style redraws the frame.
  core::ChartStyle Style = core::ChartStyle::Candles;
  bool FootprintMode = true;
  bool ShowCandlePointOfControl = false;
  // Money amounts were hidden: the labels with money read the switch while they are drawn, so
  // a frame drawn before the switch changed shows other texts.
  bool AmountsHidden = false;
  // The wall-clock second of a frame that shows the bar timer, whose countdown makes a frame of
  // another second a different frame; none without the timer.
  std::optional<int64_t> TimerSecond;
  double Width = 0;  // bounds: (0, 0, Width, Height) in device-independent pixels
  double Height = 0;

  bool operator==(const FootprintFrame& other) const;
};

// One immutable frame of a chart control and the way it is drawn: from the control's frame
// cache when this very operation drew the cached image at the same pixel size, else in full with
// the control's renderer. The renderer, the cache and the stats belong to the control, which
// outlives every operation it makes.
class FootprintDrawOperation : public std::enable_shared_from_this<FootprintDrawOperation> {
 public:
  FootprintDrawOperation(FootprintFrame frame, render::FootprintRenderer& renderer,
                         FrameCache& cache, std::shared_ptr<RenderStats> stats, int32_t chart_key);

  const FootprintFrame& Frame() const { return frame_; }

  // Draws the frame on a painter whose device has the given device-pixel ratio; the time it
  // took goes to the stats and the render-load counters.
  void Render(QPainter& painter, double device_scale) const;
  // Draws the frame in full.
  void RenderDirect(QPainter& painter) const;

  // The frames are equal; the renderer, cache and stats are not compared.
  bool operator==(const FootprintDrawOperation& other) const { return frame_ == other.frame_; }

 private:
  bool TryRenderFromCache(QPainter& painter, double device_scale) const;

  const FootprintFrame frame_;
  render::FootprintRenderer& renderer_;
  FrameCache& cache_;
  const std::shared_ptr<RenderStats> stats_;
  const int32_t chart_key_;
};

}  // namespace vc::app
