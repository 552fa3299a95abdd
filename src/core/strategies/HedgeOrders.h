#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/strategies/HedgeSettings.h"
#include "core/trading/SideAndKind.h"

namespace vc::core {

// One real hedge order: Sell to open, Buy to close, at a limit not yet on the tick grid.
struct HedgeOrderPlan {
  core::Side Side = core::Side::Sell;
  int32_t Contracts = 0;
  double LimitPrice = 0;

  bool operator==(const HedgeOrderPlan& other) const;
};

std::string ToString(const HedgeOrderPlan& plan);

// A plan, or the Spanish reason why no order goes out.
struct HedgeOrderDecision {
  std::optional<HedgeOrderPlan> Plan;
  std::string Reason;  // empty with a plan

  bool operator==(const HedgeOrderDecision& other) const = default;
};

// The rules that turn an entry or exit signal into one limit order crossing the spread.
struct HedgeOrders {
  // Sell settings.Contracts at bid - slippage; refused while the book holds contracts, when the
  // account's maximum per order is smaller, or without a bid, in that order.
  static HedgeOrderDecision ForEntry(int32_t open_contracts, const HedgeSettings& settings,
                                     int32_t max_quantity, std::optional<double> bid,
                                     double tick_size);
  // Buy every open contract at ask + slippage; refused without open contracts, when they exceed
  // the maximum per order, or without an ask, in that order.
  static HedgeOrderDecision ForExit(int32_t open_contracts, const HedgeSettings& settings,
                                    int32_t max_quantity, std::optional<double> ask,
                                    double tick_size);
};

}  // namespace vc::core
