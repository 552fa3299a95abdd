/*
 * Holds the two ends of a drag and builds the measurement only when View asks for it. Start, End
 * and each Move to a different point drop the built view.
 */
#include "VelmorinCharts.App/chart/MeasureDrag.h"

namespace vc::app {

void MeasureDrag::Start(const core::DrawingPoint& origin) {
  origin_ = origin;
  current_ = origin;
  view_.reset();
}

void MeasureDrag::Move(const core::DrawingPoint& current) {
  // Both ends are set and cleared together, so current_ has a value whenever origin_ does.
  if (!origin_ || current == *current_) return;
  current_ = current;
  view_.reset();
}

void MeasureDrag::End() {
  origin_.reset();
  current_.reset();
  view_.reset();
}

std::shared_ptr<const core::MeasureView> MeasureDrag::View(double tick_size, double tick_value,
                                                           double bar_seconds) {
  if (!origin_ || !current_) return nullptr;
  const Scale scale{tick_size, tick_value, bar_seconds};
  // Moved ends have already dropped the view; the scale arrives with each call and is compared
  // here.
  if (!view_ || !(scale == scale_)) {
    scale_ = scale;
    view_ = std::make_shared<const core::MeasureView>(core::MeasureView{
        *origin_, *current_,
        core::Measurement::Between(*origin_, *current_, tick_size, tick_value, bar_seconds)});
  }
  return view_;
}

}  // namespace vc::app
