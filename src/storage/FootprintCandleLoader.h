#pragma once

#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "storage/TickStore.h"

namespace vc::storage {

// The footprint candles of one instrument and timeframe over [from, to), oldest first: what the
// footprint candle cache holds, the rest rebuilt from the recorded ticks, and the newly closed
// rebuilt candles cached on the way.
class FootprintCandleLoader {
 public:
  // A cache that fails counts as empty and its writes are dropped, both logged through the
  // store's CacheFailures; a failure to read the ticks propagates.
  static std::vector<core::FootprintCandle> Load(const TickStore& store,
                                                 const core::Instrument& instrument,
                                                 const core::Timeframe& timeframe, double from,
                                                 double to);
};

}  // namespace vc::storage
