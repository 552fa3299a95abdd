#pragma once

#include <cstdint>
#include <vector>

#include "core/replay/TapeDates.h"

namespace vc::core {

// The trades of one tick tape day file, in columns: index i of each column is trade i, in the
// order of the file (ascending milliseconds). Immutable, so several threads may read one.
class TickDay {
 public:
  // The three columns must have one length; throws ArgumentOutOfRangeError otherwise.
  TickDay(CalendarDate date, std::vector<int32_t> milliseconds, std::vector<int32_t> price_ticks,
          std::vector<int32_t> volumes);

  CalendarDate Date() const { return date_; }
  // Milliseconds since 00:00 UTC of Date.
  const std::vector<int32_t>& Milliseconds() const { return milliseconds_; }
  // Prices in whole ticks of the instrument.
  const std::vector<int32_t>& PriceTicks() const { return price_ticks_; }
  // Sizes in whole contracts.
  const std::vector<int32_t>& Volumes() const { return volumes_; }
  int64_t StartUnixMilliseconds() const { return start_unix_milliseconds_; }
  int32_t Count() const { return static_cast<int32_t>(milliseconds_.size()); }

  // The first trade at or after the offset; Count when there is none.
  int32_t FirstAtOrAfter(int64_t milliseconds) const;

  bool operator==(const TickDay&) const = default;

 private:
  CalendarDate date_;
  std::vector<int32_t> milliseconds_;
  std::vector<int32_t> price_ticks_;
  std::vector<int32_t> volumes_;
  int64_t start_unix_milliseconds_;
};

}  // namespace vc::core
