#pragma once

#include <QPen>

namespace vc::render {

// A dash pattern in pixels: `On` drawn, then `Off` left out, repeated along the stroke.
struct DashEffect {
  double On = 0;
  double Off = 0;

  bool operator==(const DashEffect&) const = default;
};

inline constexpr DashEffect DashedEffect{4, 3};
inline constexpr DashEffect DottedEffect{1.5, 3};

// Puts the pattern on the pen. QPen counts dashes in pen widths (a width below 1 counts as 1),
// so the pixel lengths are divided by the pen's width here.
void ApplyDash(QPen& pen, const DashEffect& effect);

}  // namespace vc::render
