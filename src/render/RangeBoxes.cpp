/*
 * Turns a profile range into pixel rectangles. RangeBox spans its candles and price rows, and
 * RangeCloseBox takes that rectangle and places the button in the part of it on screen.
 */
#include "render/RangeBoxes.h"

#include <algorithm>

namespace vc::render {
namespace {

constexpr float CloseInset = 4;
constexpr float CloseFromCorner = CloseInset + RangeCloseSize;

}  // namespace

RangeRect RangeBox(const core::RangeProfileResult& range, const core::OverlayProjection& projection,
                   const core::FootprintLayout& layout) {
  const double half_body = layout.BodyWidth / 2;
  // TicksToTop gives a row's top edge, so the lowest row needs one RowHeight more to be covered.
  return RangeRect{
      static_cast<float>(projection.XOfTime(range.FirstCandleTime) - half_body),
      static_cast<float>(layout.TicksToTop(range.Profile.HighTicks)),
      static_cast<float>(projection.XOfTime(range.LastCandleTime) + half_body),
      static_cast<float>(layout.TicksToTop(range.Profile.LowTicks) + layout.RowHeight)};
}

RangeRect RangeCloseBox(const RangeRect& box, const core::FootprintLayout& layout) {
  const auto axis_left = static_cast<float>(layout.AxisLeft);
  const auto plot_height = static_cast<float>(layout.PlotHeight);
  // With a box from 100 to 300 and the axis at 250, x is max(104, 228) = 228. A box from 100 to
  // 110 gives max(104, 88) = 104.
  const float x = std::max(std::max(box.Left, 0.0f) + CloseInset,
                           std::min(box.Right, axis_left) - CloseFromCorner);
  const float y = std::max(0.0f, std::max(std::max(box.Top, 0.0f) + CloseInset,
                                          std::min(box.Bottom, plot_height) - CloseFromCorner));
  return RangeRect{x, y, x + RangeCloseSize, y + RangeCloseSize};
}

}  // namespace vc::render
