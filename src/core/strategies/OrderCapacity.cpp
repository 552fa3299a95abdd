/*
 * Works out how many more entries fit now: the order cap less the live ones, lowered to what the
 * funds cover.
 */
#include "core/strategies/OrderCapacity.h"

#include <algorithm>
#include <cmath>

#include "core/util/Rounding.h"

namespace vc::core {

int32_t OrderCapacity::Additional(const AutoStrategySettings& settings,
                                  std::optional<double> available_funds, int32_t live_count) {
  // Goes negative when more orders live than the cap allows; the returns below raise that to 0.
  const int64_t room = int64_t{settings.MaxLiveOrders} - live_count;
  if (available_funds && settings.MarginPerContract > 0) {
    const double funds = *available_funds > 0 ? *available_funds : 0.0;
    const int32_t by_funds =
        SaturatingToInt32(std::floor(funds / (settings.MarginPerContract * settings.Contracts)));
    return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(by_funds, room)));
  }
  return static_cast<int32_t>(std::max<int64_t>(0, room));
}

}  // namespace vc::core
