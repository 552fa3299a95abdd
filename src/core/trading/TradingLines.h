#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/trading/BracketPlans.h"
#include "core/trading/BreakEvenWatch.h"
#include "core/trading/Order.h"
#include "core/trading/TradingLine.h"

namespace vc::core {

// The chart's trading lines of one trading state, with every text and colour they show.
namespace TradingLines {

inline constexpr std::string_view PositionColorFlat = "#e3b341";
inline constexpr std::string_view PositionColorProfit = "#3ddc6f";
inline constexpr std::string_view PositionColorLoss = "#ff3b3b";
inline constexpr std::string_view StopColor = "#ff3b3b";
inline constexpr std::string_view TargetColor = "#3ddc6f";
inline constexpr std::string_view BuyColor = "#2ea67a";
inline constexpr std::string_view SellColor = "#d6584f";

// The position line, then one line per working order that is not a market order, then the leg
// lines of the plans, then the legs of the position. A line whose key has a provisional price is
// drawn at that price. `provisional` and `plans` may be null.
std::vector<TradingLine> Build(int32_t position, double average_price,
                               std::span<const Order> orders, double point_value,
                               std::optional<double> bid, std::optional<double> ask,
                               const ProvisionalPrices* provisional,
                               const BracketPlans::PlanMap* plans,
                               const std::optional<BreakEvenWatch>& position_watch,
                               double tick_size);

// Chips for those of `legs` whose line is not being placed already, always in the order "BE",
// "TP", "SL".
std::vector<TradingChip> ChipsFor(int32_t plan_id, std::span<const std::string> legs,
                                  const ProvisionalPrices* provisional);

// "SL" red, "TP" green, anything else the break-even yellow.
std::string_view ColorOfLeg(std::string_view leg);

// "Break even", or "Riesgo " / "Objetivo " with the money and the ticks per contract.
std::string OutcomeBadge(double money, double points, int32_t quantity, double tick_size);
// "PnL " with the money and the ticks per contract of a stop moved to `price`.
std::string BreakEvenOutcome(double price, double entry, int32_t direction, int32_t quantity,
                             double point_value, double tick_size);
// " (+4 ticks)" per contract; empty without a tick size.
std::string TicksSuffix(double points, int32_t quantity, double tick_size);
// "+4 ticks", "-2.5 ticks".
std::string SignedTicks(double ticks);
// "+$100", "-$25", or the privacy mask.
std::string SignedDollars(double dollars);

}  // namespace TradingLines

}  // namespace vc::core
