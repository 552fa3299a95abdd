/*
 * Keeps one day's trades as parallel columns and finds a trade by time with a binary search, which
 * relies on the caller supplying ascending milliseconds.
 */
#include "core/replay/TickDay.h"

#include <utility>

#include "core/util/Errors.h"

namespace vc::core {

TickDay::TickDay(CalendarDate date, std::vector<int32_t> milliseconds,
                 std::vector<int32_t> price_ticks, std::vector<int32_t> volumes)
    : date_(date),
      milliseconds_(std::move(milliseconds)),
      price_ticks_(std::move(price_ticks)),
      volumes_(std::move(volumes)),
      start_unix_milliseconds_(DayStartUnixMilliseconds(date)) {
  if (price_ticks_.size() != milliseconds_.size() || volumes_.size() != milliseconds_.size()) {
    throw ArgumentOutOfRangeError("Las columnas de un día de ticks deben tener la misma longitud");
  }
}

// Trades before low are earlier than the offset and those from high on are not, so among equal
// times the first wins. With {10, 20, 20, 30}, 20 gives 1 and 31 gives 4, the count.
int32_t TickDay::FirstAtOrAfter(int64_t milliseconds) const {
  int32_t low = 0;
  int32_t high = Count();
  while (low < high) {
    const int32_t mid = low + (high - low) / 2;
    if (milliseconds_[static_cast<size_t>(mid)] < milliseconds) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

}  // namespace vc::core
