#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "core/strategies/AutoStrategySettings.h"

namespace vc::core {

// How many entry orders an automatic strategy may keep alive: the settings' cap, and the margin
// the available funds cover when the broker reports them.
class OrderCapacity {
 public:
  // More entries that may be placed now, never below 0; funds in dollars, none when unknown.
  static int32_t Additional(const AutoStrategySettings& settings,
                            std::optional<double> available_funds, int32_t live_count);
  // The live entries plus Additional: how many orders fit at once.
  static int32_t Total(const AutoStrategySettings& settings, std::optional<double> available_funds,
                       int32_t live_count) {
    return live_count + Additional(settings, available_funds, live_count);
  }
  // The item with the smallest key, the first one on a tie; none for no items.
  template <typename Items, typename Key>
  static auto Oldest(const Items& items, Key key)
      -> std::optional<std::decay_t<decltype(*std::begin(items))>> {
    std::optional<std::decay_t<decltype(*std::begin(items))>> oldest;
    for (const auto& item : items) {
      if (!oldest || key(item) < key(*oldest)) oldest = item;
    }
    return oldest;
  }
};

}  // namespace vc::core
