#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Timeframe.h"

namespace vc::storage {

// Closed footprint candles with their levels and largest trades ("footprint-cache.sqlite" beside
// the tick database), one row per symbol, timeframe, tick size and open time, so charts need not
// rebuild days of candles from ticks. Holds no connection between operations; every failure of
// the database throws.
class FootprintCandleCache {
 public:
  // Creates the folder and the table when missing.
  explicit FootprintCandleCache(std::string path);

  const std::string& Path() const { return path_; }

  // The cached candles with open time >= since, ascending; rows that cannot be decoded are left
  // out.
  std::vector<core::FootprintCandle> Load(const std::string& symbol,
                                          const core::Timeframe& timeframe, double tick_size,
                                          double since) const;
  // Inserts or replaces the given (closed) candles in one transaction.
  void Store(const std::string& symbol, const core::Timeframe& timeframe, double tick_size,
             std::span<const core::FootprintCandle> candles) const;
  // Deletes, for every timeframe and tick size, the candles of the symbol still open at `time`;
  // returns how many.
  int InvalidateFrom(const std::string& symbol, double time) const;

  // Closed at `now`; a candle of a day or longer only two hours after its nominal end, as the
  // session's last trades and settlement may still arrive.
  static bool IsClosed(const core::FootprintCandle& candle, const core::Timeframe& timeframe,
                       double now);

  // The payload: {"O":..,"H":..,"L":..,"C":..,"N":..,"S":..,"Levels":[[ticks,buy,sell],..],
  // "Top":[[ticks,size,1|0],..]}, compact, levels in the candle's order.
  static std::string Encode(const core::FootprintCandle& candle);
  // None when the payload is not such an object.
  static std::optional<core::FootprintCandle> Decode(double open_time, std::string_view payload,
                                                     double tick_size);

 private:
  std::string path_;
};

}  // namespace vc::storage
