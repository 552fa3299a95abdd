#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/trading/Order.h"
#include "core/trading/SideAndKind.h"

namespace vc::core {

// The stop, target and break-even trigger planned for one entry. It lives only in the panel's
// BracketPlans (nothing is sent for it) until the entry fills; the legs and the break-even rule
// change while the user drags them on the chart.
class Bracket {
 public:
  Bracket(core::Side entry_side, int32_t quantity, std::optional<double> stop_price,
          std::optional<double> target_price, std::optional<OrderKind> entry_kind,
          std::optional<double> entry_price, std::optional<double> break_even_price,
          int32_t break_even_offset_ticks);

  core::Side EntrySide() const { return entry_side_; }
  int32_t Quantity() const { return quantity_; }
  std::optional<OrderKind> EntryKind() const { return entry_kind_; }
  std::optional<double> EntryPrice() const { return entry_price_; }

  std::optional<double> StopPrice() const { return stop_price_; }
  void SetStopPrice(std::optional<double> price) { stop_price_ = price; }
  std::optional<double> TargetPrice() const { return target_price_; }
  void SetTargetPrice(std::optional<double> price) { target_price_ = price; }
  std::optional<double> BreakEvenPrice() const { return break_even_price_; }
  void SetBreakEvenPrice(std::optional<double> price) { break_even_price_ = price; }
  int32_t BreakEvenOffsetTicks() const { return break_even_offset_ticks_; }
  void SetBreakEvenOffsetTicks(int32_t ticks) { break_even_offset_ticks_ = ticks; }
  const std::optional<std::string>& StrategyKey() const { return strategy_key_; }
  void SetStrategyKey(std::optional<std::string> key) { strategy_key_ = std::move(key); }

  // Neither a stop nor a target is set.
  bool IsEmpty() const { return !stop_price_ && !target_price_; }

  // The order is this plan's entry: same side, kind, exact price and quantity.
  bool MatchesEntry(const Order& order) const;

  // "SL" the stop, "TP" the target, any other leg the break-even trigger.
  std::optional<double> PriceOf(std::string_view leg) const;
  // A leg set by its price keeps that price: it loses any tick distance it had.
  void SetPrice(std::string_view leg, std::optional<double> price);

  // The distance in ticks from the entry of a leg that came from the panel's boxes; once the
  // entry has filled, such a leg is measured again from the fill. None for a leg given by price.
  std::optional<int32_t> LegTicks(std::string_view leg) const;
  void SetLegTicks(std::string_view leg, std::optional<int32_t> ticks);

  // Points times contracts the leg would make against entry_price; none when it is not set.
  std::optional<double> OutcomePoints(std::string_view leg, double entry_price) const;

 private:
  std::optional<double>& PriceSlot(std::string_view leg);
  std::optional<int32_t>& TicksSlot(std::string_view leg);

  core::Side entry_side_;
  int32_t quantity_;
  std::optional<double> stop_price_;
  std::optional<double> target_price_;
  std::optional<OrderKind> entry_kind_;
  std::optional<double> entry_price_;
  std::optional<double> break_even_price_;
  int32_t break_even_offset_ticks_;
  std::optional<std::string> strategy_key_;
  std::optional<int32_t> stop_ticks_;
  std::optional<int32_t> target_ticks_;
  std::optional<int32_t> break_even_ticks_;
};

}  // namespace vc::core
