#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vc::core {

// A chip on a trading line that offers a missing leg; dragging it out places that leg.
struct TradingChip {
  std::string Leg;     // "SL", "TP" or "BE"
  int64_t LineId = 0;  // the leg's chart line id (BracketHelpers::LegLineId)
  std::string Color;   // "#rrggbb"
  bool operator==(const TradingChip&) const = default;
};

std::string ToString(const TradingChip& chip);

// One horizontal line of the chart's trading state: the position, a working order or a leg.
struct TradingLine {
  double Price = 0;
  std::string Label;
  std::string Color;  // "#rrggbb"
  bool Dashed = false;
  std::optional<std::string> Badge;  // what the line would make or lose
  bool Closable = false;             // shows a close box
  std::optional<int32_t> CancelOrderId;
  std::optional<int32_t> PlanOrderId;  // the entry id of a leg line, 0 for a position leg
  std::optional<std::string> PlanLeg;
  std::optional<std::vector<TradingChip>> Chips;

  bool IsPosition() const { return !CancelOrderId && !PlanLeg; }
  bool IsPlanLeg() const { return PlanLeg.has_value(); }
  // The id the chart drags the line by and keys its provisional price with: the order id of an
  // order line, the leg line id of a leg line.
  std::optional<int64_t> Key() const;
  bool Movable() const { return Key().has_value(); }

  bool operator==(const TradingLine& other) const;
};

std::string ToString(const TradingLine& line);

// Prices the user dragged lines to and the broker has not confirmed yet, by line key.
using ProvisionalPrices = std::map<int64_t, double>;

}  // namespace vc::core
