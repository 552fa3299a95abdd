#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rithmic/proto/exchange_order_notification.pb.h"
#include "rithmic/proto/rithmic_order_notification.pb.h"

namespace vc::rithmic {

// The Spanish text shown when the broker refused an order, a change or a cancellation: what was
// refused and for which contract, a short cause when the broker's words hold known keywords, and
// the broker's own words.
class RithmicRejection {
 public:
  RithmicRejection() = delete;

  // The refusal an exchange notification reports (REJECT, NOT_MODIFIED, NOT_CANCELLED), or none.
  static std::optional<std::string> From(const rti::ExchangeOrderNotification& notification);
  // The refusal an order-system notification reports (a failed change, cancellation or link, or
  // a status that says rejected), or none.
  static std::optional<std::string> From(const rti::RithmicOrderNotification& notification);

  // "Rithmic rechazó {action} en {symbol}: ..." from the broker's words (trimmed, empty ones and
  // repeats dropped).
  static std::string Describe(std::string_view action, std::string_view symbol,
                              std::string_view status, const std::vector<std::string>& reasons);

  // The cause of the first keyword row that the words match, ignoring letter case; none when no
  // row does.
  static std::optional<std::string> CauseOf(std::string_view words);
};

}  // namespace vc::rithmic
