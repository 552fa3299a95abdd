/*
 * Collects the points of a new drawing until its kind has enough, then hands the drawing over and
 * starts again. The finished drawing and the preview go through the same Build, so both get the
 * same normalising and styling.
 */
#include "VelmorinCharts.App/chart/DrawingPlacement.h"

#include <memory>
#include <utility>

#include "core/drawings/DrawingKinds.h"

namespace vc::app {
namespace {

core::DrawingPtr Build(core::DrawingKind kind, std::vector<core::DrawingPoint> points,
                       const core::DrawingStyle& style) {
  auto drawing = std::make_shared<core::Drawing>();
  drawing->Kind = kind;
  drawing->Points = core::DrawingKinds::Normalize(kind, core::MakePointList(std::move(points)));
  drawing->Style = core::DrawingKinds::StyleForNew(kind, style);
  drawing->Alarm = true;
  drawing->AlarmFired = false;
  drawing->Locked = false;
  return drawing;
}

}  // namespace

void DrawingPlacement::Clear() {
  points_.clear();
  preview_.reset();
}

core::DrawingPtr DrawingPlacement::Add(core::DrawingKind kind, const core::DrawingPoint& point,
                                       const core::DrawingStyle& style) {
  points_.push_back(point);
  // For a kind that needs two points, the first call stores one (1 < 2) and returns null; the
  // second reaches two and builds.
  if (static_cast<int>(points_.size()) < core::DrawingKinds::PointsNeeded(kind)) {
    preview_ = point;
    return nullptr;
  }
  core::DrawingPtr drawing = Build(kind, std::move(points_), style);
  // Also drops the preview left by the earlier point, so the next placement starts with neither.
  Clear();
  return drawing;
}

bool DrawingPlacement::Preview(const core::DrawingPoint& point) {
  if (points_.empty()) return false;
  preview_ = point;
  return true;
}

core::DrawingPtr DrawingPlacement::PreviewDrawing(core::DrawingKind kind,
                                                  const core::DrawingStyle& style) const {
  if (points_.empty() || !preview_) return nullptr;
  // Works on a copy, because the preview point must not count as placed.
  std::vector<core::DrawingPoint> points = points_;
  points.push_back(*preview_);
  return Build(kind, std::move(points), style);
}

}  // namespace vc::app
