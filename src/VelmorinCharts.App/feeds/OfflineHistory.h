#pragma once

#include "core/marketdata/IChartInput.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "storage/HistoryCache.h"

namespace vc::app {

// The cached bars of an instrument, shown while the broker's history loads or without any
// connection: the main timeframe's bars of the newest cached contract, then each side pane's.
class OfflineHistory {
 public:
  struct Result {
    bool Found = false;
    double LastOpenTime = 0;  // open time of the newest main bar posted; 0 when none
    bool operator==(const Result&) const = default;
  };

  // Nothing is posted, and the result is not found, when there is no cache, no cached contract
  // of the symbol or no main bar; a side pane without bars is left alone. Any failure gives
  // not found.
  static Result Load(const storage::HistoryCache* cache, core::IChartInput& input,
                     const core::InstrumentPtr& instrument, const core::Timeframe& timeframe,
                     int days);
};

}  // namespace vc::app
