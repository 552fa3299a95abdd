#pragma once

#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/replay/ReplayProgress.h"
#include "core/replay/TapeDates.h"
#include "core/replay/TickDay.h"
#include "core/replay/TickTape.h"
#include "core/replay/WorkerPool.h"

namespace vc::core {

// The candles of many tick tape days for the back-test, in columns of numbers with prices in
// whole ticks: open time and open, high, low and close, no volume. The grid restarts at 00:00
// UTC of every day (a candle is a bucket of whole timeframe lengths from the day's midnight),
// which is not the chart's session grid. Candle i's trades are FirstTick[i] up to the next
// candle's FirstTick of the same day, or the end of its day. Immutable: many threads may read
// one series.
class CandleSeries {
 public:
  // The candles of one day before they are joined.
  struct DayCandles {
    std::vector<double> OpenTimes;
    std::vector<int32_t> Open;
    std::vector<int32_t> High;
    std::vector<int32_t> Low;
    std::vector<int32_t> Close;
    std::vector<int32_t> FirstTick;

    bool operator==(const DayCandles&) const = default;
  };

  // Stores the columns as given; they must have one length (ArgumentOutOfRangeError otherwise).
  CandleSeries(int32_t timeframe_seconds, double tick_size, std::vector<CalendarDate> days,
               std::vector<double> open_times, std::vector<int32_t> open, std::vector<int32_t> high,
               std::vector<int32_t> low, std::vector<int32_t> close, std::vector<int32_t> day_index,
               std::vector<int32_t> first_tick);

  // The candles of the tape's days from `from` to `to`, both included, one day per task of the
  // pool; a day whose file is missing or holds no record is left out of Days. Progress is
  // reported from the workers after each day, in the order days finish. A stop request ends in
  // OperationCanceledError; the first error of a day (the file system) ends the build and
  // reaches the caller. Throws ArgumentOutOfRangeError for a timeframe below one second.
  static CandleSeries Build(const TickTape& tape, CalendarDate from, CalendarDate to,
                            int32_t timeframe_seconds, double tick_size,
                            const ReplayProgressSink& progress, std::stop_token stop,
                            const WorkerPool& pool = WorkerPool());
  static DayCandles BuildDay(const TickDay& day, int32_t timeframe_seconds);
  // Part k belongs to day k.
  static CandleSeries Combine(std::span<const CalendarDate> days, std::span<const DayCandles> parts,
                              int32_t timeframe_seconds, double tick_size);
  // Days already in memory, one after another on the calling thread; a day without trades
  // keeps its date in Days.
  static CandleSeries FromTicks(std::span<const TickDay> days, int32_t timeframe_seconds,
                                double tick_size);

  int32_t TimeframeSeconds() const { return timeframe_seconds_; }
  double TickSize() const { return tick_size_; }
  const std::vector<CalendarDate>& Days() const { return days_; }
  const std::vector<double>& OpenTimes() const { return open_times_; }
  const std::vector<int32_t>& Open() const { return open_; }
  const std::vector<int32_t>& High() const { return high_; }
  const std::vector<int32_t>& Low() const { return low_; }
  const std::vector<int32_t>& Close() const { return close_; }
  const std::vector<int32_t>& DayIndex() const { return day_index_; }
  const std::vector<int32_t>& FirstTick() const { return first_tick_; }
  int32_t Count() const { return static_cast<int32_t>(open_times_.size()); }

  // Candle `index` as a bare footprint candle (no levels, volume or trades) with its prices on
  // the tick grid. Throws ArgumentOutOfRangeError outside 0..Count − 1.
  FootprintCandle ToFootprint(int32_t index) const;

  bool operator==(const CandleSeries&) const = default;

 private:
  int32_t timeframe_seconds_;
  double tick_size_;
  std::vector<CalendarDate> days_;
  std::vector<double> open_times_;
  std::vector<int32_t> open_;
  std::vector<int32_t> high_;
  std::vector<int32_t> low_;
  std::vector<int32_t> close_;
  std::vector<int32_t> day_index_;
  std::vector<int32_t> first_tick_;
};

std::string ToString(const CandleSeries::DayCandles& candles);

}  // namespace vc::core
