/*
 * Computes each drag step from the heights at the press, so clamping in earlier moves does not
 * build up.
 */
#include "VelmorinCharts.App/panels/SectionHeights.h"

#include <algorithm>

namespace vc::app {

SectionHeights DraggedHeights(const SectionHeights& frozen, SectionDividerKind divider,
                              double distance) {
  const double spare_upper = std::max(0.0, frozen.Upper - SectionHeights::UpperMinimum);
  SectionHeights result = frozen;
  if (divider == SectionDividerKind::Upper) {
    // The middle section lies below the divider: moving it down shrinks the middle section.
    const double largest = spare_upper + frozen.Middle;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    result.Middle = std::clamp(frozen.Middle - distance, SectionHeights::SectionMinimum,
                               std::max(SectionHeights::SectionMinimum, largest));
  } else {
    // From 300, 200 and 150, a distance of -200 makes Lower 350, Middle 60 and Upper 240; the
    // total stays 650.
    const double both = frozen.Middle + frozen.Lower;
    const double largest = spare_upper + (both - SectionHeights::SectionMinimum);
    result.Lower = std::clamp(frozen.Lower - distance, SectionHeights::SectionMinimum,
                              std::max(SectionHeights::SectionMinimum, largest));
    result.Middle = std::max(SectionHeights::SectionMinimum, both - result.Lower);
  }
  result.Upper = frozen.Upper + (frozen.Middle - result.Middle) + (frozen.Lower - result.Lower);
  return result;
}

}  // namespace vc::app
