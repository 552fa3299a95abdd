/*
 * Paints one frame of the chart, from a cached image where it can and straight through the
 * renderer where it cannot. Render guards the painter's state and times the work,
 * TryRenderFromCache reuses or fills the image, and RenderDirect is the drawing path both ways
 * share. The cache is keyed by the operation object, not by the frame's content, so an image is
 * reused only when the same operation is painted again. Frame equality tells whether two frames
 * would look the same.
 */
#include "VelmorinCharts.App/chart/FootprintDrawOperation.h"

#include <chrono>
#include <cmath>

#include "VelmorinCharts.App/diagnostics/RenderLoad.h"
#include "VelmorinCharts.App/diagnostics/RenderStats.h"
#include "core/indicators/BarTimerSettings.h"
#include "render/FootprintRenderer.h"

namespace vc::app {
namespace {

// Both absent, or equal values.
bool SameSettings(const std::shared_ptr<const core::BarTimerSettings>& a,
                  const std::shared_ptr<const core::BarTimerSettings>& b) {
  return a == b || (a && b && *a == *b);
}

}  // namespace

// A frame with trading lines equals no other, not even itself, because both sides must have none.
// Their overlay is built anew on each request, so a pointer comparison would not help.
bool FootprintFrame::operator==(const FootprintFrame& other) const {
  const render::FrameInputs& a = Inputs;
  const render::FrameInputs& b = other.Inputs;
  // The overlays whose records are defined with their drawing steps compare by identity: the
  // control hands every frame the same object until it changes.
  return Snapshot == other.Snapshot && Layout == other.Layout && a.Crosshair == b.Crosshair &&
         a.PendingRange == b.PendingRange && a.Drawings == b.Drawings && !a.TradingLines &&
         !b.TradingLines && a.MacroEvents == b.MacroEvents && a.Trades == b.Trades &&
         a.Crt == b.Crt && a.Gamma == b.Gamma && SameSettings(a.BarTimer, b.BarTimer) &&
         a.CrtStatistics == b.CrtStatistics && a.NoLiveData == b.NoLiveData &&
         a.CoveredAreas == b.CoveredAreas && Style == other.Style &&
         FootprintMode == other.FootprintMode &&
         ShowCandlePointOfControl == other.ShowCandlePointOfControl &&
         AmountsHidden == other.AmountsHidden && TimerSecond == other.TimerSecond &&
         Width == other.Width && Height == other.Height;
}

FootprintDrawOperation::FootprintDrawOperation(FootprintFrame frame,
                                               render::FootprintRenderer& renderer,
                                               FrameCache& cache,
                                               std::shared_ptr<RenderStats> stats,
                                               int32_t chart_key)
    : frame_(std::move(frame)),
      renderer_(renderer),
      cache_(cache),
      stats_(std::move(stats)),
      chart_key_(chart_key) {}

void FootprintDrawOperation::Render(QPainter& painter, double device_scale) const {
  using Clock = std::chrono::steady_clock;
  RenderLoad::NoteSurface(false);
  const Clock::time_point start = Clock::now();
  painter.save();
  try {
    // False from the cache path means nothing was painted, so the frame is drawn directly instead.
    if (!TryRenderFromCache(painter, device_scale)) RenderDirect(painter);
  } catch (...) {
    // The save must be matched on the failing path too, or the caller's painter would keep this
    // frame's state. A failed frame is not timed.
    painter.restore();
    throw;
  }
  painter.restore();
  const auto elapsed = std::chrono::duration_cast<RenderLoad::Duration>(Clock::now() - start);
  if (stats_) stats_->Enqueue(RenderLoad::Milliseconds(elapsed));
  RenderLoad::Record(elapsed, chart_key_);
}

bool FootprintDrawOperation::TryRenderFromCache(QPainter& painter, double device_scale) const {
  // Written as a negated comparison so that NaN is rejected along with zero and negative scales.
  if (!(device_scale > 0)) return false;
  // Rounded up so that a partial pixel at the edge is kept: 801 units at a scale of 1.25 are
  // 1001.25, hence 1002 pixels. The limits are checked while the sizes are still doubles, since
  // converting one too large for an int is undefined.
  const double width = std::ceil(frame_.Width * device_scale);
  const double height = std::ceil(frame_.Height * device_scale);
  if (!(width > 0) || !(height > 0) || width > FrameCache::MaxPixels ||
      height > FrameCache::MaxPixels) {
    return false;
  }
  const int pixel_width = static_cast<int>(width);
  const int pixel_height = static_cast<int>(height);
  // The operation must be owned by a shared_ptr, or shared_from_this throws.
  const std::shared_ptr<const void> self = shared_from_this();
  const QImage* image = cache_.ImageFor(self, pixel_width, pixel_height);
  if (image) {
    RenderLoad::CountReusedFrame();
  } else {
    image = cache_.Draw(self, pixel_width, pixel_height, device_scale,
                        [this](QPainter& target) { RenderDirect(target); });
  }
  if (!image) return false;
  painter.drawImage(QPointF(0, 0), *image);
  return true;
}

void FootprintDrawOperation::RenderDirect(QPainter& painter) const {
  // The snapshot is dereferenced without a test, so a frame must hold one before it is rendered.
  renderer_.Render(painter, *frame_.Snapshot, frame_.Layout, frame_.Inputs);
}

}  // namespace vc::app
