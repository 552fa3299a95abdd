#pragma once

#include <memory>
#include <optional>

#include "core/drawings/DrawingPoint.h"
#include "core/drawings/Measurement.h"

namespace vc::app {

// The measurement being dragged on a chart: the chart point where the drag began and the one
// under the pointer, kept only while the button is held. UI thread.
class MeasureDrag {
 public:
  // Both ends at the point.
  void Start(const core::DrawingPoint& origin);
  // The current end follows the pointer; nothing when no measurement was started.
  void Move(const core::DrawingPoint& current);
  // Forgets both ends.
  void End();

  const std::optional<core::DrawingPoint>& Origin() const { return origin_; }
  const std::optional<core::DrawingPoint>& Current() const { return current_; }

  // The measurement between the two ends on a chart whose tick is `tick_size`, one tick being
  // worth `tick_value`, with bars of `bar_seconds`; null while there is no measurement. The
  // same object is returned until something it depends on changes, so frames that show the
  // same measurement compare equal.
  std::shared_ptr<const core::MeasureView> View(double tick_size, double tick_value,
                                                double bar_seconds);

 private:
  struct Scale {
    double TickSize = 0;
    double TickValue = 0;
    double BarSeconds = 0;
    bool operator==(const Scale&) const = default;
  };

  std::optional<core::DrawingPoint> origin_;
  std::optional<core::DrawingPoint> current_;
  std::shared_ptr<const core::MeasureView> view_;
  Scale scale_;
};

}  // namespace vc::app
