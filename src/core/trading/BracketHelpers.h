#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/trading/Bracket.h"
#include "core/trading/Order.h"
#include "core/trading/SideAndKind.h"

namespace vc::core {

// The plan leg a chart line id stands for.
struct LegLineRef {
  std::string Leg;
  int32_t PlanId = 0;
  bool operator==(const LegLineRef&) const = default;
};

// One exit order a filled plan places.
struct ExitOrder {
  double Price = 0;
  core::Side Side = core::Side::Sell;
  OrderKind Kind = OrderKind::Stop;
  int32_t Quantity = 0;
  bool operator==(const ExitOrder&) const = default;
};

// Pricing and checking of bracket legs. Line ids are 64-bit: -(plan id * 10 + code) leaves the
// 32-bit range for order ids above 214,748,364, which a broker may hand out.
namespace BracketHelpers {

// -(code of the leg + plan id * 10); throws KeyNotFoundError for a text that names no leg.
int64_t LegLineId(int32_t plan_id, std::string_view leg);

// The leg and plan id of a leg line id; none for an id of 0 or more, a code that names no leg or a
// plan id that no order can have.
std::optional<LegLineRef> DecodeLegLineId(int64_t line_id);

// The exit legs ("SL", then "TP") that the open position still lacks among the working orders on
// its exit side; empty when flat.
std::vector<std::string> MissingExitLegs(int32_t position, std::span<const Order> orders);

// Why an exit leg cannot be placed at `price` for the open position: it would fill at once, or
// the quote it must be checked against is missing; none when it can be placed.
std::optional<std::string> CrossedExitReason(std::string_view leg, int32_t position, double price,
                                             std::optional<double> bid, std::optional<double> ask);

// The entry price moved `ticks` ticks against the entry for "SL" and in its favour for any other
// leg; none for ticks of 0 or less.
std::optional<double> DefaultLegPrice(const Order& entry, std::string_view leg, double tick_size,
                                      int32_t ticks);
// As DefaultLegPrice, from any price on the side of an entry.
std::optional<double> LegPriceFrom(Side entry_side, double price, std::string_view leg,
                                   double tick_size, int32_t ticks);

// The plan of an entry that filled at fill_price (the position's average): each leg that came in
// ticks lies that many ticks from the fill, on the tick grid; legs given by price stay.
void MeasureFromFill(Bracket& plan, double fill_price, double tick_size);

Bracket DefaultBracket(const Order& entry, double tick_size, int32_t stop_ticks,
                       int32_t target_ticks, int32_t break_even_offset_ticks);

// The stop, then the target of a filled plan, each closing the whole position.
std::vector<ExitOrder> ExitOrdersFor(const Bracket& plan, int32_t position);

}  // namespace BracketHelpers

}  // namespace vc::core
