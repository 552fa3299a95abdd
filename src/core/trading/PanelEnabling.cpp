/*
 * Builds on an all-disabled default that is returned unchanged without a session; the arming
 * toggle depends on busy alone, so a disarmed panel can still be armed.
 */
#include "core/trading/PanelEnabling.h"

namespace vc::core {

PanelEnabling PanelEnabling::For(std::optional<int32_t> session_max_quantity, bool armed, bool busy,
                                 bool offset_error) {
  PanelEnabling enabling;
  if (!session_max_quantity) return enabling;
  const bool can_send = armed && !busy;
  enabling.ArmingToggle = !busy;
  enabling.TradeButtons = can_send && !offset_error;
  enabling.BreakEvenAndClose = can_send;
  enabling.MaxQuantity = *session_max_quantity;
  return enabling;
}

}  // namespace vc::core
