#pragma once

namespace vc::core {

// Whether a zoom is wide enough for footprint cells and for the numbers inside them. Zooms are
// compared rounded to two decimals (halves to even), so a zoom that prints as 0.26 behaves as
// 0.26.
class ZoomDetail {
 public:
  static constexpr double FootprintMinZoom = 0.26;

  static bool ShowsFootprint(double zoom);
  static bool ShowsNumbers(double zoom, double numbers_min_zoom);
};

}  // namespace vc::core
