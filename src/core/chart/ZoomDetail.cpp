/*
 * Rounds zooms before comparing them: 0.256 counts as 0.26 and shows the footprint, 0.254 does
 * not.
 */
#include "core/chart/ZoomDetail.h"

#include "core/util/Rounding.h"

namespace vc::core {

bool ZoomDetail::ShowsFootprint(double zoom) { return RoundHalfEven(zoom, 2) >= FootprintMinZoom; }

bool ZoomDetail::ShowsNumbers(double zoom, double numbers_min_zoom) {
  return RoundHalfEven(zoom, 2) >= RoundHalfEven(numbers_min_zoom, 2);
}

}  // namespace vc::core
