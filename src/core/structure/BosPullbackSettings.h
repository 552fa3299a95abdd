#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "bos" indicator; a new value holds the defaults.
struct BosPullbackSettings {
  // bars left of a swing pivot
  int32_t LeftBars = 3;
  // bars right of a swing pivot, which confirm it
  int32_t RightBars = 3;
  // bars during which a swing level stays usable
  int32_t LookbackBars = 48;
  // touch tolerance, ticks: how far a close may pass back through the broken level before the setup
  // is dropped
  int32_t TouchTicks = 4;
  // fewest bars without a touch of the broken level before a touch counts
  int32_t MinUntouchedBars = 5;
  // a close must pass the swing level by more than this many ticks to break it
  int32_t MinExtensionTicks = 1;
  // most bars a setup waits for its pullback before it is dropped
  int32_t MaxWaitBars = 120;
  // also draw the setups that are still forming
  bool ShowDeveloping = true;
  // draw the label "Valid Pullback" at the touch
  bool ShowPullbackText = true;
  // draw a circle marker at the touch
  bool ShowTouchCircle = true;

  static const FieldTable<BosPullbackSettings>& Table();
  bool operator==(const BosPullbackSettings& other) const;
};

std::string ToString(const BosPullbackSettings& settings);

}  // namespace vc::core
