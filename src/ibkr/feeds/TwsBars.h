#pragma once

#include <optional>
#include <string>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Timeframe.h"
#include "ibkr/gateway/TwsRecords.h"

namespace vc::ibkr {

// Historical bars as IB words and sends them.
class TwsBars {
 public:
  // The IB duration covering that many days: "1 D" below 2, whole years rounded up above 365
  // ("2 Y" for 366), else the days ("30 D").
  static std::string DurationFor(int days);

  // The candle of a bar: its time is epoch seconds (digits, more than eight) or a "yyyyMMdd"
  // day, which opens the candle of the timeframe that holds noon UTC of that day; none for any
  // other time. Volume below 0 counts as 0. Culture-free.
  static std::optional<core::FootprintCandle> ToCandle(const TwsBar& bar,
                                                       const core::Timeframe& timeframe,
                                                       double tick_size);
};

}  // namespace vc::ibkr
