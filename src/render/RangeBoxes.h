#pragma once

#include "core/chart/FootprintLayout.h"
#include "core/chart/OverlayProjection.h"
#include "core/indicators/RangeProfile.h"

// Where a volume-profile range and its close button lie on the chart. Pure functions: the
// renderer draws with them and the chart control's hit test asks them on the UI thread.
namespace vc::render {

// A rectangle by its edges, in pixels.
struct RangeRect {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;

  bool operator==(const RangeRect&) const = default;
};

inline constexpr float RangeCloseSize = 18;

// Over the candle bodies of the range and every price row of its profile.
RangeRect RangeBox(const core::RangeProfileResult& range, const core::OverlayProjection& projection,
                   const core::FootprintLayout& layout);

// 4 px inside the box's bottom-right corner, pulled left and up to stay inside the visible price
// area, but never left of the box's left edge + 4 nor above its top + 4.
RangeRect RangeCloseBox(const RangeRect& box, const core::FootprintLayout& layout);

}  // namespace vc::render
