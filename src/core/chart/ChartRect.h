#pragma once

#include <string>

#include "core/util/Rounding.h"

namespace vc::core {

// A rectangle in chart pixels: its top-left corner and its size.
struct ChartRect {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;

  double Right() const { return Left + Width; }
  double Bottom() const { return Top + Height; }
  // The point lies inside or on an edge.
  bool Contains(double x, double y) const {
    return x >= Left && x <= Right() && y >= Top && y <= Bottom();
  }
  // The two rectangles share more than an edge.
  bool Overlaps(const ChartRect& other) const {
    return Left < other.Right() && other.Left < Right() && Top < other.Bottom() &&
           other.Top < Bottom();
  }

  bool operator==(const ChartRect& other) const {
    return SameDouble(Left, other.Left) && SameDouble(Top, other.Top) &&
           SameDouble(Width, other.Width) && SameDouble(Height, other.Height);
  }
};

std::string ToString(const ChartRect& rect);

}  // namespace vc::core
