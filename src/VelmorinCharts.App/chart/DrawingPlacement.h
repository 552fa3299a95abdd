#pragma once

#include <optional>
#include <vector>

#include "core/drawings/Drawing.h"
#include "core/drawings/DrawingKind.h"
#include "core/drawings/DrawingPoint.h"
#include "core/drawings/DrawingStyle.h"

namespace vc::app {

// The points of a drawing being placed with a drawing tool, and the point under the pointer that
// previews the next one. UI thread.
class DrawingPlacement {
 public:
  const std::vector<core::DrawingPoint>& Points() const { return points_; }
  const std::optional<core::DrawingPoint>& PreviewPoint() const { return preview_; }
  void Clear();

  // Places a point. Once the kind has all its points the new drawing is returned (normalised,
  // styled from `style`, alarm armed) and the placement starts over; before, the point also
  // becomes the preview and null is returned.
  core::DrawingPtr Add(core::DrawingKind kind, const core::DrawingPoint& point,
                       const core::DrawingStyle& style);
  // The pointer's chart point previews the next point once one is placed; false when nothing
  // is placed yet.
  bool Preview(const core::DrawingPoint& point);
  // The drawing as it would be with the preview point placed; null without a placed point.
  core::DrawingPtr PreviewDrawing(core::DrawingKind kind, const core::DrawingStyle& style) const;

 private:
  std::vector<core::DrawingPoint> points_;
  std::optional<core::DrawingPoint> preview_;
};

}  // namespace vc::app
