#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "swing_ob" indicator; a new value holds the defaults.
struct SwingObSettings {
  // smallest order-block height, ticks
  int32_t MinObSizeTicks = 3;
  // largest opposite wick of the first displacement candle, share of its range
  double MaxOppositeWickFirstSwing = 0.35;
  // largest opposite wick of the second displacement candle, share of its range
  double MaxOppositeWickLastSwing = 0.5;
  // also detect hidden order blocks (HOB)
  bool DetectHidden = false;
  // keep only blocks whose power reaches PowerThreshold
  bool OnlyPowerObs = true;
  // smallest power of a kept block
  double PowerThreshold = 2;
  // bars on each side of an internal swing
  int32_t InternalSwingLeftRight = 3;
  // bars after the block within which the internal break must come
  int32_t MaxBarsAfterOb = 8;
  // the internal break must also clear the extreme of the bars before the block
  bool RequireFreshExtreme = true;
  // bars before the block searched for that extreme
  int32_t FreshExtremeLookback = 50;
  // highlight blocks followed by an internal break of structure
  bool HighlightWithBos = true;
  // show the power in the blocks' label
  bool ShowPowerLabels = true;
  // multiplier of the blocks' opacity
  double OpacityScale = 0.45;

  static const FieldTable<SwingObSettings>& Table();
  bool operator==(const SwingObSettings& other) const;
};

std::string ToString(const SwingObSettings& settings);

}  // namespace vc::core
