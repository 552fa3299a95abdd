#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/trading/SideAndKind.h"
#include "core/trading/TradingSnapshot.h"

namespace vc::core {

// Which quote an order of the trading panel is priced from.
namespace OrderEntryRules {

// An aggressive limit takes the other side's price (a buy at the ask, a sell at the bid); a
// passive one joins its own side's queue (a buy at the bid, a sell at the ask). None when that
// side of the quote is missing.
std::optional<double> LimitPrice(Side side, bool aggressive, std::optional<double> bid,
                                 std::optional<double> ask);

// The price a market order is sent at, which its stop and target are measured from: the ask for
// a buy, the bid for a sell.
std::optional<double> MarketReferencePrice(Side side, std::optional<double> bid,
                                           std::optional<double> ask);

// The ids of the own working orders (not another client's), in the snapshot's order; none
// without snapshot.
std::vector<int32_t> OwnWorkingOrderIds(const std::optional<TradingSnapshot>& snapshot);

// The snapshot still lists the order among the working ones.
bool IsWorking(const std::optional<TradingSnapshot>& snapshot, int32_t order_id);

// The order is the one stop left on the exit side of an open position: without it the position
// has no protection.
bool IsOnlyProtectiveStop(const std::optional<TradingSnapshot>& snapshot, int32_t order_id);

}  // namespace OrderEntryRules

}  // namespace vc::core
