#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/trading/SideAndKind.h"
#include "rithmic/proto/rithmic_order_notification.pb.h"
#include "rithmic/trading/RithmicOrderTags.h"

namespace vc::rithmic {

// One open order as the order plant last described it. Market orders never are working orders.
struct RithmicWorkingOrder {
  // A status that begins with one of these words (any letter case) ends the order.
  static constexpr std::array<std::string_view, 5> TerminalStatusWords = {
      "complete", "cancel", "reject", "fill", "expire"};

  std::string BasketId;  // the broker's order id
  std::string Tag;       // the order's user_tag; empty when it has none
  core::Side Side = core::Side::Buy;
  core::OrderKind Kind = core::OrderKind::Limit;  // Limit or Stop
  double Price = 0;                               // limit price, or trigger price of a stop
  int32_t Quantity = 0;                           // still open

  bool IsOwn() const { return RithmicOrderTags::IsOwn(Tag); }
  bool IsProtective() const { return RithmicOrderTags::IsProtective(Tag); }

  bool operator==(const RithmicWorkingOrder&) const = default;

  // False when the status, without surrounding white space, begins with a terminal word.
  static bool IsWorkingStatus(std::string_view status);

  // The working order a notification describes; none for a finished order or a price type that
  // is neither a limit nor a stop.
  static std::optional<RithmicWorkingOrder> From(const rti::RithmicOrderNotification& notification);

  // The book a reread collected: the last notification of each basket decides, baskets in the
  // order they first appeared, finished ones left out.
  static std::vector<RithmicWorkingOrder> BookFrom(
      const std::vector<std::shared_ptr<const rti::RithmicOrderNotification>>& notifications);
};

}  // namespace vc::rithmic
