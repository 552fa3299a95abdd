#pragma once

namespace vc::app {

// The heights of the three stacked sections of a side panel: tabs on top, then the middle and
// the lower section, each below a draggable divider.
struct SectionHeights {
  static constexpr double UpperMinimum = 120;
  static constexpr double SectionMinimum = 60;
  // The middle and lower sections size to their content up to these until the first drag.
  static constexpr double MiddleMaximum = 320;
  static constexpr double LowerMaximum = 380;

  double Upper = 0;
  double Middle = 0;
  double Lower = 0;

  bool operator==(const SectionHeights&) const = default;
};

enum class SectionDividerKind { Upper, Lower };

// The heights after dragging one divider by `distance` (positive downwards, the total since the
// press) from the heights frozen at the press. The upper divider trades the middle section
// against the upper one, which keeps at least UpperMinimum; the lower divider trades between
// the middle and lower sections first and, once the middle one is at SectionMinimum, takes from
// the upper one. Every section the drag sets keeps at least SectionMinimum. Upper is what the
// proportional upper row is left with.
SectionHeights DraggedHeights(const SectionHeights& frozen, SectionDividerKind divider,
                              double distance);

}  // namespace vc::app
