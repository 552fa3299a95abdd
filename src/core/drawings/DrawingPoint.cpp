/*
 * Formats anchor points and builds their shared lists; each MakePointList call allocates anew, so
 * equal points still give distinct lists.
 */
#include "core/drawings/DrawingPoint.h"

#include <utility>

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const DrawingPoint& point) {
  return RecordText("DrawingPoint").Field("Time", point.Time).Field("Price", point.Price).Str();
}

DrawingPointList MakePointList(std::vector<DrawingPoint> points) {
  return std::make_shared<const std::vector<DrawingPoint>>(std::move(points));
}

}  // namespace vc::core
