#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace vc::app {

// The share of a in a + b, rounded to 4 decimals with ties to even; 0 when a + b is not above 0
// or not a number.
double SplitOf(double a, double b);

// One screen as the window sees it: its working area in logical pixels and its scaling (screen
// pixels per logical pixel).
struct ScreenArea {
  QRect Area;
  double Scale = 1.0;
  bool Primary = false;

  bool operator==(const ScreenArea&) const = default;
};

// Where a window must go so that it can be seen: a new position and size, or none when it may
// stay. Everything is in logical pixels, as the toolkit reports them.
struct Placement {
  QPoint Position;
  QSize Size;

  bool operator==(const Placement&) const = default;
};

// A window stays where it is when a screen's working area overlaps it by at least
// VisibleWidth x VisibleHeight screen pixels and it is not parked at the minimised position;
// otherwise it is centred on the primary screen (the first one when none is primary), shrunk to
// leave Margin logical pixels free in each direction. None with no screen at all.
std::optional<Placement> KeepOnScreen(const QRect& window, const std::vector<ScreenArea>& screens);

inline constexpr int VisibleWidth = 200;
inline constexpr int VisibleHeight = 100;
inline constexpr int ScreenMargin = 40;

}  // namespace vc::app
