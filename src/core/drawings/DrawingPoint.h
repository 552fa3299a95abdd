#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/util/Rounding.h"

namespace vc::core {

// One anchor point of a drawing in chart coordinates. Placed with the pointer, Time is a
// candle's open time (or whole bar lengths beyond the data) and Price lies on the tick grid.
struct DrawingPoint {
  double Time = 0;  // Unix seconds
  double Price = 0;

  bool operator==(const DrawingPoint& other) const {
    return SameDouble(Time, other.Time) && SameDouble(Price, other.Price);
  }
};

std::string ToString(const DrawingPoint& point);

// The anchor points of a drawing: an immutable list shared between the drawings made from one
// another. Drawings compare their point lists by identity, so an edit makes a new list.
using DrawingPointList = std::shared_ptr<const std::vector<DrawingPoint>>;

// A new list holding the given points.
DrawingPointList MakePointList(std::vector<DrawingPoint> points);

}  // namespace vc::core
