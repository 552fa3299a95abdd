/*
 * Does the geometry of restoring a window: the ratio between two pane sizes, and a corrected
 * rectangle for a window that too little of any screen would show.
 */
#include "VelmorinCharts.App/window/WindowPlacement.h"

#include <algorithm>
#include <cmath>

#include "core/settings/WindowLayout.h"

namespace vc::app {

double SplitOf(double a, double b) {
  const double total = a + b;
  // The negated test also catches NaN, which "total <= 0" would let through.
  if (!(total > 0)) return 0;
  // nearbyint rounds ties to even under the default rounding mode.
  return std::nearbyint(a / total * 10000.0) / 10000.0;
}

namespace {

bool VisibleEnough(const QRect& window, const ScreenArea& screen) {
  const QRect overlap = window.intersected(screen.Area);
  if (overlap.isEmpty()) return false;
  // The overlap is logical, the minimum is in screen pixels: 140 wide at scale 1.5 counts as 210
  // and passes.
  return overlap.width() * screen.Scale >= VisibleWidth &&
         overlap.height() * screen.Scale >= VisibleHeight;
}

}  // namespace

std::optional<Placement> KeepOnScreen(const QRect& window, const std::vector<ScreenArea>& screens) {
  if (window.x() >= core::WindowLayout::NoPositionBelow &&
      std::any_of(screens.begin(), screens.end(),
                  [&](const ScreenArea& screen) { return VisibleEnough(window, screen); })) {
    return std::nullopt;
  }
  if (screens.empty()) return std::nullopt;
  const auto primary = std::find_if(screens.begin(), screens.end(),
                                    [](const ScreenArea& screen) { return screen.Primary; });
  const QRect area = (primary != screens.end() ? *primary : screens.front()).Area;
  const int width = std::min(window.width(), area.width() - ScreenMargin);
  const int height = std::min(window.height(), area.height() - ScreenMargin);
  // A 2000x600 window on a 1920x1040 area at the origin becomes 1880x600 at (20, 220).
  return Placement{
      QPoint(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2),
      QSize(width, height)};
}

}  // namespace vc::app
