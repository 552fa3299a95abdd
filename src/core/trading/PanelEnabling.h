#pragma once

#include <cstdint>
#include <optional>

namespace vc::core {

// Which controls of a trading panel accept input, and the largest quantity its box offers.
struct PanelEnabling {
  static constexpr int32_t NoSessionMaxQuantity = 5;

  bool ArmingToggle = false;
  bool TradeButtons = false;
  bool BreakEvenAndClose = false;  // also the cancel button of each own order
  int32_t MaxQuantity = NoSessionMaxQuantity;

  // session_max_quantity is none without a session. Nothing sends while disarmed or while another
  // action runs; the trade buttons also wait while the break-even boxes conflict.
  static PanelEnabling For(std::optional<int32_t> session_max_quantity, bool armed, bool busy,
                           bool offset_error);

  bool operator==(const PanelEnabling&) const = default;
};

}  // namespace vc::core
