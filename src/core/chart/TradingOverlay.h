#pragma once

#include <memory>
#include <vector>

#include "core/trading/TradingLine.h"

namespace vc::core {

// The trading lines of one frame, handed to the renderer. Immutable; two overlays are equal
// when they carry the very same list.
struct TradingOverlay {
  std::shared_ptr<const std::vector<TradingLine>> Lines;

  bool operator==(const TradingOverlay& other) const { return Lines == other.Lines; }
};

}  // namespace vc::core
