/*
 * Plans how an order is spread over a copy group and finds the order in another account that
 * corresponds to a master order. Planning is all or nothing: the first problem returns a refusal
 * with its text and no orders, even if some shares were already worked out.
 */
#include "core/strategies/CopyFanOut.h"

#include "core/marketdata/PriceMath.h"
#include "core/util/RecordText.h"

namespace vc::core {

namespace {

std::string OrdersText(const std::vector<std::pair<std::string, int32_t>>& orders) {
  std::string text = "[";
  for (const auto& [account, quantity] : orders) {
    if (text.size() > 1) text += ", ";
    text += "(" + account + ", " + std::to_string(quantity) + ")";
  }
  return text + "]";
}

}  // namespace

std::string ToString(const FanOutPlan& plan) {
  return RecordText("FanOutPlan")
      .Raw("Orders", OrdersText(plan.Orders))
      .Field("Refusal", plan.Refusal)
      .Field("IsAllowed", plan.IsAllowed())
      .Str();
}

FanOutPlan CopyFanOut::Refuse(std::string text) { return FanOutPlan{{}, std::move(text)}; }

FanOutPlan CopyFanOut::PlanPlace(const CopyGroup& group, int32_t quantity, int32_t max_quantity,
                                 const std::function<bool(const std::string&)>& ready) {
  const std::vector<CopyLink> members = group.Members();
  // All accounts are checked before any share is computed, so an account that is not ready is
  // reported ahead of an excessive quantity.
  for (const CopyLink& member : members) {
    if (!ready(member.Account)) return Refuse(member.Account + " no está lista; no se envía nada");
  }
  FanOutPlan plan;
  for (const CopyLink& member : members) {
    // Multiplied in 64 bits, since 2000000000 × 2 does not fit in int32_t. With a quantity of 3, a
    // multiplier of 4 and a maximum of 10, the share of 12 refuses the whole plan.
    const int64_t share = static_cast<int64_t>(quantity) * member.Multiplier;
    if (share > max_quantity) {
      return Refuse(std::to_string(quantity) + " × " + std::to_string(member.Multiplier) +
                    " contratos en " + member.Account + " supera el máximo de " +
                    std::to_string(max_quantity) + " por orden; no se envía nada");
    }
    plan.Orders.emplace_back(member.Account, static_cast<int32_t>(share));
  }
  return plan;
}

std::optional<Order> CopyFanOut::FindTwin(const Order& master, const std::vector<Order>& orders,
                                          double tick_size, const std::set<int32_t>& taken) {
  // Without a grid the prices can only be compared as they are.
  const auto same_price = [&](double price) {
    // Written as a negation so that a NaN tick size also lands here.
    if (!(tick_size > 0)) return price == master.Price;
    return PriceMath::PriceToTicks(price, tick_size) ==
           PriceMath::PriceToTicks(master.Price, tick_size);
  };
  for (const Order& order : orders) {
    // Passing the ids already matched lets identical orders pair one to one: with 7 in `taken`,
    // the equal order 8 is returned.
    if (order.External || taken.count(order.OrderId) > 0) continue;
    if (order.Side == master.Side && order.Kind == master.Kind && same_price(order.Price)) {
      return order;
    }
  }
  return std::nullopt;
}

}  // namespace vc::core
