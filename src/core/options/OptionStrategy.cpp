/*
 * Edits the legs of a strategy by key while keeping one leg per key and none of quantity 0. Add,
 * SetQuantity and SetPrice look the key up with Find, then append, change or erase in legs_, whose
 * order stays that of insertion. The order planner divides by a value derived from the quantities,
 * so it depends on the zero rule.
 */
#include "core/options/OptionStrategy.h"

#include <algorithm>
#include <string>

#include "core/util/Rounding.h"

namespace vc::core {

std::vector<StrategyLeg>::iterator OptionStrategy::Find(std::string_view key) {
  return std::ranges::find_if(legs_, [key](const StrategyLeg& leg) { return leg.Key() == key; });
}

void OptionStrategy::Add(const StrategyLeg& leg) {
  const auto existing = Find(leg.Key());
  if (existing == legs_.end()) {
    if (leg.Quantity != 0) legs_.push_back(leg);
    return;
  }
  // Summed wide so two large quantities cannot overflow into the opposite side.
  const int32_t quantity = SaturatingToInt32(static_cast<double>(existing->Quantity) +
                                             static_cast<double>(leg.Quantity));
  if (quantity == 0) {
    // Opposite quantities cancel: adding 3 to a leg of -3 removes it together with its price.
    legs_.erase(existing);
    return;
  }
  existing->Quantity = quantity;
  // A new leg without a price keeps the known one, so adding contracts cannot turn a priced leg
  // into an unpriced one.
  if (leg.Price) existing->Price = leg.Price;
}

int32_t OptionStrategy::Remove(std::string_view key) {
  return static_cast<int32_t>(
      std::erase_if(legs_, [key](const StrategyLeg& leg) { return leg.Key() == key; }));
}

void OptionStrategy::SetQuantity(std::string_view key, int32_t quantity) {
  const auto leg = Find(key);
  if (leg == legs_.end()) return;
  if (quantity == 0) {
    legs_.erase(leg);
  } else {
    leg->Quantity = quantity;
  }
}

void OptionStrategy::SetPrice(std::string_view key, std::optional<double> price) {
  const auto leg = Find(key);
  if (leg == legs_.end() || !price) return;
  leg->Price = price;
}

double OptionStrategy::NetPremium() const {
  double total = 0;
  // A missing premium counts as 0 and leaves the total incomplete; HasUnpricedLegs tells a caller
  // when to expect that.
  for (const StrategyLeg& leg : legs_) total += leg.Premium().value_or(0);
  return total;
}

bool OptionStrategy::HasUnpricedLegs() const {
  return std::ranges::any_of(legs_, [](const StrategyLeg& leg) { return !leg.Price; });
}

}  // namespace vc::core
