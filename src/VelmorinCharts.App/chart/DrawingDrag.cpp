/*
 * Turns pointer positions into new drawing lists. A handle drag puts one point where the pointer
 * is, while a body drag shifts every point by the distance from the last accepted position. The
 * input list is left untouched. The search goes by pointer identity, so the caller has to pass the
 * returned Selected into the next step.
 */
#include "VelmorinCharts.App/chart/DrawingDrag.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/drawings/DrawingKinds.h"

namespace vc::app {

DrawingDrag DrawingDrag::Handle(core::DrawingPtr drawing, int handle_index) {
  DrawingDrag drag;
  drag.pressed_ = std::move(drawing);
  drag.is_handle_ = true;
  drag.handle_index_ = handle_index;
  return drag;
}

DrawingDrag DrawingDrag::Body(core::DrawingPtr drawing, std::optional<core::DrawingPoint> press,
                              bool copy) {
  DrawingDrag drag;
  drag.pressed_ = std::move(drawing);
  drag.copy_ = copy;
  drag.last_ = press;
  return drag;
}

std::optional<DrawingDrag::Result> DrawingDrag::Step(const core::DrawingPoint& point,
                                                     const core::DrawingList& drawings,
                                                     const core::DrawingPtr& dragged) {
  if (!dragged || !drawings) return std::nullopt;
  std::vector<core::DrawingPtr> list = *drawings;
  auto found = std::find(list.begin(), list.end(), dragged);
  if (found == list.end()) return std::nullopt;
  // Refers to the dragged drawing's own points, not to the local list, so the push_back below does
  // not invalidate it.
  const std::vector<core::DrawingPoint>& points = *dragged->Points;

  core::DrawingPointList moved;
  if (is_handle_) {
    if (handle_index_ < 0 || handle_index_ >= static_cast<int>(points.size())) return std::nullopt;
    if (points[static_cast<size_t>(handle_index_)] == point) return std::nullopt;
    moved = core::DrawingKinds::MoveHandle(dragged->Kind, dragged->Points, handle_index_, point);
  } else {
    if (!last_ || *last_ == point) return std::nullopt;
    // The exchange clears the flag, so later steps move the same copy instead of leaving a trail
    // of duplicates.
    if (std::exchange(copy_, false)) {
      // The pressed drawing stays where it was; the copy, with its alarm armed again, moves.
      auto copy = std::make_shared<core::Drawing>(*dragged);
      copy->AlarmFired = false;
      list.push_back(std::move(copy));
      // push_back may reallocate and invalidate the iterator; it now has to name the copy, which
      // is the entry replaced below.
      found = list.end() - 1;
    }
    // From a last position of (100, 50) to (103, 48), dt is 3 and dp is -2, so a point at (90, 40)
    // goes to (93, 38).
    const double dt = point.Time - last_->Time;
    const double dp = point.Price - last_->Price;
    std::vector<core::DrawingPoint> shifted;
    shifted.reserve(points.size());
    for (const core::DrawingPoint& p : points) shifted.push_back({p.Time + dt, p.Price + dp});
    moved = core::MakePointList(std::move(shifted));
    last_ = point;
  }
  moved_ = true;
  core::DrawingPtr replacement = (*found)->WithPoints(moved);
  *found = replacement;
  return Result{std::make_shared<const std::vector<core::DrawingPtr>>(std::move(list)),
                std::move(replacement)};
}

}  // namespace vc::app
