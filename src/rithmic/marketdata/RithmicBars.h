#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Timeframe.h"
#include "rithmic/protocol/RithmicMessage.h"

namespace rti {
class ResponseTimeBarReplay;
}

namespace vc::rithmic {

// The broker's bar kinds for the program's timeframes, and replayed bars as candles.
class RithmicBars {
 public:
  RithmicBars() = delete;

  // The bar type of the time-bar replay (MINUTE_BAR 2, DAILY_BAR 3, WEEKLY_BAR 4) and period.
  struct BarKind {
    int Type = 0;
    int Period = 0;
    bool operator==(const BarKind&) const = default;
  };

  // None for a code the broker has no bars for. Codes compare exactly.
  static std::optional<BarKind> KindOf(std::string_view timeframe_code);

  // The candles of the replay answers that carry both a marker and an open price, ascending by
  // open time (equal ones in arrival order); other messages are skipped.
  static std::vector<core::FootprintCandle> ToCandles(const RithmicMessages& bars,
                                                      const core::Timeframe& timeframe,
                                                      double tick_size);
  // The candle of the slot holding the second before the marker, prices on the tick grid.
  static core::FootprintCandle ToCandle(const rti::ResponseTimeBarReplay& bar,
                                        const core::Timeframe& timeframe, double tick_size);
};

}  // namespace vc::rithmic
