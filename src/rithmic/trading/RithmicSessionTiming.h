#pragma once

#include <chrono>

namespace vc::rithmic {

// The waits of a trading session. The program always uses the defaults; tests shorten them.
struct RithmicSessionTiming {
  // Before each reread of the working orders that a notification or an operation asked for.
  std::chrono::milliseconds RefreshDelay{100};
  // Before a position that went to zero counts as closed.
  std::chrono::milliseconds FlattenConfirm{400};

  bool operator==(const RithmicSessionTiming&) const = default;
};

}  // namespace vc::rithmic
