#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "core/trading/TradingLogic.h"

namespace vc::core {

// A working order of a trading snapshot and the part it plays for the position: the stop or the
// target leg of its bracket, or none.
struct OrderExitRole {
  int32_t OrderId = 0;
  std::optional<ExitRole> Role;

  bool operator==(const OrderExitRole&) const = default;
};

// Tells which trading sound event two successive snapshots of a trading session amount to: an
// order placed or cancelled, a position opened, or closed by hand, by its target or by its stop.
// One per chart window; not thread-safe (the window calls it on the UI thread).
class TradingSoundMonitor {
 public:
  // The key of the sound event (one of SoundEvents), or none. The first observation of a session
  // never sounds: it only sets what later observations are compared with.
  std::optional<std::string_view> Observe(int64_t session_id,
                                          const std::vector<OrderExitRole>& orders,
                                          int32_t position);

 private:
  bool observed_ = false;
  int64_t session_id_ = 0;
  std::map<int32_t, std::optional<ExitRole>> order_roles_;
  // Bracket legs that vanished while the position stayed as it was: the next observation tells
  // a fill (the position went flat) from a cancellation.
  std::set<ExitRole> pending_exit_roles_;
  int32_t position_ = 0;
};

}  // namespace vc::core
