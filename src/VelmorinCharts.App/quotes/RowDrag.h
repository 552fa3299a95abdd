#pragma once

#include <cmath>
#include <vector>

namespace vc::app {

// The vertical extent of one row of a list, top to bottom.
struct RowSpan {
  double Top = 0;
  double Bottom = 0;

  bool operator==(const RowSpan&) const = default;
};

// When a press on a row becomes a drag, and which row a position falls on.
namespace RowDrag {

inline constexpr double DragThreshold = 6;

inline bool IsDrag(double start, double current) {
  return std::abs(current - start) >= DragThreshold;
}

// The first row whose bottom lies below y; the last row for a y at or below every bottom; -1
// without rows.
inline int IndexAt(double y, const std::vector<RowSpan>& rows) {
  if (rows.empty()) return -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].Bottom > y) return static_cast<int>(i);
  }
  return static_cast<int>(rows.size()) - 1;
}

}  // namespace RowDrag

}  // namespace vc::app
