#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Timeframe.h"

namespace vc::core {

// The part of the local bar cache that history planning and the broker bar feeds see. A series
// is one symbol, contract and timeframe code. Every operation may throw when the storage fails.
class IHistoryCache {
 public:
  virtual ~IHistoryCache() = default;

  // The largest open time of the series; none when it has no bars.
  virtual std::optional<double> NewestOpenTime(const std::string& symbol,
                                               const std::string& contract,
                                               std::string_view timeframe_code) const = 0;
  // The time from which the series is known to be complete; none without a coverage record.
  virtual std::optional<double> CoveredFrom(const std::string& symbol, const std::string& contract,
                                            std::string_view timeframe_code) const = 0;
  // The bars with open time >= since, ascending, as candles without levels on the tick size.
  virtual std::vector<FootprintCandle> Load(const std::string& symbol, const std::string& contract,
                                            std::string_view timeframe_code, double since,
                                            double tick_size) const = 0;
  // Writes the closed bars of the series (closed at `now`, the current time when none) and
  // widens its coverage back to covered_from; returns the number of bars written.
  virtual int Store(const std::string& symbol, const std::string& contract,
                    const Timeframe& timeframe, std::span<const FootprintCandle> bars,
                    double covered_from, std::optional<double> now) const = 0;
};

}  // namespace vc::core
