#pragma once

namespace vc::app {

// The time and price under a chart's crosshair, as linked charts of one window share it.
struct CrosshairPoint {
  double Time = 0;  // Unix seconds
  double Price = 0;

  bool operator==(const CrosshairPoint&) const = default;
};

}  // namespace vc::app
