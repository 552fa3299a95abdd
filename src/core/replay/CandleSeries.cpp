/*
 * Turns days of ticks into candles held as parallel columns. Build reads the days on a worker pool
 * and FromTicks takes days already in memory; both make each day's candles with BuildDay and join
 * them with Combine, which ends in the constructor that checks the column lengths. Prices stay
 * whole ticks throughout, and only ToFootprint converts them, one candle at a time. FirstTick
 * counts from the start of its own day, so it must be read together with DayIndex.
 */
#include "core/replay/CandleSeries.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

#include "core/marketdata/PriceMath.h"
#include "core/util/Errors.h"
#include "core/util/NumberFormat.h"
#include "core/util/RecordText.h"

namespace vc::core {
namespace {

// Keeps the bucket length positive, which FloorDivide relies on: a length of zero would be a
// division by zero.
void RequirePositiveTimeframe(int32_t timeframe_seconds) {
  if (timeframe_seconds < 1) {
    throw ArgumentOutOfRangeError("La duración de la vela debe ser de al menos un segundo (" +
                                  std::to_string(timeframe_seconds) + ")");
  }
}

// Rounds down where C++ division rounds toward zero, for a positive divisor. With 60000, a value
// of -1 has quotient 0 and remainder -1, giving -1, while -60000 has no remainder and stays at -1.
// Plain division would put the times just before midnight into bucket 0 with those just after it.
int64_t FloorDivide(int64_t value, int64_t divisor) {
  const int64_t quotient = value / divisor;
  return value % divisor < 0 ? quotient - 1 : quotient;
}

template <typename T>
std::string ListText(const std::vector<T>& values) {
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) text += ", ";
    if constexpr (std::is_floating_point_v<T>) {
      text += NumberFormat::General(values[i]);
    } else {
      text += std::to_string(values[i]);
    }
  }
  return text + "]";
}

std::string ProgressMessage(int finished, size_t days) {
  return "Leyendo ticks y construyendo velas (" + std::to_string(finished) + " de " +
         std::to_string(days) + " días)";
}

}  // namespace

CandleSeries::CandleSeries(int32_t timeframe_seconds, double tick_size,
                           std::vector<CalendarDate> days, std::vector<double> open_times,
                           std::vector<int32_t> open, std::vector<int32_t> high,
                           std::vector<int32_t> low, std::vector<int32_t> close,
                           std::vector<int32_t> day_index, std::vector<int32_t> first_tick)
    : timeframe_seconds_(timeframe_seconds),
      tick_size_(tick_size),
      days_(std::move(days)),
      open_times_(std::move(open_times)),
      open_(std::move(open)),
      high_(std::move(high)),
      low_(std::move(low)),
      close_(std::move(close)),
      day_index_(std::move(day_index)),
      first_tick_(std::move(first_tick)) {
  const size_t count = open_times_.size();
  // Readers use one index across all these columns, so a shorter one would be read past its end.
  // The sizes come from the members because the parameters have already been moved from. The list
  // of days has one entry per day, not per candle, and is left out of the comparison.
  for (size_t size : {open_.size(), high_.size(), low_.size(), close_.size(), day_index_.size(),
                      first_tick_.size()}) {
    if (size != count) {
      throw ArgumentOutOfRangeError(
          "Las columnas de una serie de velas deben tener la misma "
          "longitud");
    }
  }
}

CandleSeries::DayCandles CandleSeries::BuildDay(const TickDay& day, int32_t timeframe_seconds) {
  RequirePositiveTimeframe(timeframe_seconds);
  DayCandles candles;
  // Widened before multiplying, since in 32 bits the product would overflow from 2147484 seconds
  // on.
  const int64_t bucket_milliseconds = static_cast<int64_t>(timeframe_seconds) * 1000;
  const double day_start_seconds = static_cast<double>(day.StartUnixMilliseconds() / 1000);
  const std::vector<int32_t>& milliseconds = day.Milliseconds();
  const std::vector<int32_t>& prices = day.PriceTicks();
  int64_t previous_bucket = 0;
  for (size_t i = 0; i < milliseconds.size(); ++i) {
    // A day file may hold times before its midnight: they fall in the buckets before it.
    const int64_t bucket = FloorDivide(milliseconds[i], bucket_milliseconds);
    const int32_t price = prices[i];
    // Each tick is compared only with the one before it, so a candle is a run of neighbouring
    // ticks in one bucket and the ticks need to be in time order. The test of i is needed because
    // 0 is also a real bucket: a first tick in it would otherwise update a candle that does not
    // exist yet.
    if (i > 0 && bucket == previous_bucket) {
      int32_t& high = candles.High.back();
      int32_t& low = candles.Low.back();
      high = std::max(high, price);
      low = std::min(low, price);
      candles.Close.back() = price;
    } else {
      // With 60-second candles, a tick at 125000 ms falls in bucket 2 and its candle opens 120
      // seconds after the day's start, not at the tick's own time. Buckets without ticks add no
      // candle, so open times can have gaps.
      candles.OpenTimes.push_back(
          static_cast<double>(timeframe_seconds) * static_cast<double>(bucket) + day_start_seconds);
      candles.Open.push_back(price);
      candles.High.push_back(price);
      candles.Low.push_back(price);
      candles.Close.push_back(price);
      candles.FirstTick.push_back(static_cast<int32_t>(i));
    }
    previous_bucket = bucket;
  }
  return candles;
}

CandleSeries CandleSeries::Combine(std::span<const CalendarDate> days,
                                   std::span<const DayCandles> parts, int32_t timeframe_seconds,
                                   double tick_size) {
  if (days.size() != parts.size()) {
    throw ArgumentOutOfRangeError("Cada día de la serie de velas necesita sus velas");
  }
  size_t total = 0;
  for (const DayCandles& part : parts) total += part.OpenTimes.size();
  std::vector<double> open_times;
  std::vector<int32_t> open, high, low, close, day_index, first_tick;
  for (auto* column : {&open, &high, &low, &close, &day_index, &first_tick}) column->reserve(total);
  open_times.reserve(total);
  for (size_t k = 0; k < parts.size(); ++k) {
    const DayCandles& part = parts[k];
    open_times.insert(open_times.end(), part.OpenTimes.begin(), part.OpenTimes.end());
    open.insert(open.end(), part.Open.begin(), part.Open.end());
    high.insert(high.end(), part.High.begin(), part.High.end());
    low.insert(low.end(), part.Low.begin(), part.Low.end());
    close.insert(close.end(), part.Close.begin(), part.Close.end());
    first_tick.insert(first_tick.end(), part.FirstTick.begin(), part.FirstTick.end());
    // A part without candles adds no rows but still uses up its number, so the later indices keep
    // pointing at the right entry of days.
    day_index.insert(day_index.end(), part.OpenTimes.size(), static_cast<int32_t>(k));
  }
  return CandleSeries(timeframe_seconds, tick_size,
                      std::vector<CalendarDate>(days.begin(), days.end()), std::move(open_times),
                      std::move(open), std::move(high), std::move(low), std::move(close),
                      std::move(day_index), std::move(first_tick));
}

CandleSeries CandleSeries::Build(const TickTape& tape, CalendarDate from, CalendarDate to,
                                 int32_t timeframe_seconds, double tick_size,
                                 const ReplayProgressSink& progress, std::stop_token stop,
                                 const WorkerPool& pool) {
  RequirePositiveTimeframe(timeframe_seconds);
  std::vector<CalendarDate> days;
  // The chosen days keep the order in which the tape lists them, and that becomes the order of the
  // candles.
  for (CalendarDate day : tape.Days()) {
    if (from <= day && day <= to) days.push_back(day);
  }
  const size_t n = days.size();
  // A slot left empty means the tape returned nothing for that day. The vector has its full size
  // before the tasks start and never grows, so they can write different slots without a lock.
  std::vector<std::optional<DayCandles>> parts(n);  // slot k is written by day k's task only
  std::atomic<int> finished{0};
  pool.ForEach(
      n,
      [&](size_t k) {
        if (std::optional<TickDay> day = tape.Read(days[k])) {
          parts[k] = BuildDay(*day, timeframe_seconds);
        }
        if (progress) {
          // fetch_add returns the count before the addition, so adding 1 gives each task its own
          // number from 1 to n. Relaxed order is enough because the counter guards no other data.
          // Days without ticks count too, which lets the fraction reach 1; reports from different
          // threads may still arrive out of order.
          const int done = finished.fetch_add(1, std::memory_order_relaxed) + 1;
          progress(ReplayProgress{
              ProgressMessage(done, n),
              static_cast<double>(done) / static_cast<double>(std::max<size_t>(1, n))});
        }
      },
      std::move(stop));
  std::vector<CalendarDate> kept_days;
  std::vector<DayCandles> kept_parts;
  // Walks the slots in day order, so the result does not depend on which task finished first.
  // Dates and parts are dropped together, which keeps them paired and renumbers the rest: if the
  // second of three days is empty, the third gets day index 1.
  for (size_t k = 0; k < n; ++k) {
    if (!parts[k] || parts[k]->OpenTimes.empty()) continue;
    kept_days.push_back(days[k]);
    kept_parts.push_back(std::move(*parts[k]));
  }
  return Combine(kept_days, kept_parts, timeframe_seconds, tick_size);
}

CandleSeries CandleSeries::FromTicks(std::span<const TickDay> days, int32_t timeframe_seconds,
                                     double tick_size) {
  std::vector<CalendarDate> dates;
  std::vector<DayCandles> parts;
  dates.reserve(days.size());
  parts.reserve(days.size());
  // Dates and parts grow in step, as Combine pairs them by position.
  for (const TickDay& day : days) {
    dates.push_back(day.Date());
    parts.push_back(BuildDay(day, timeframe_seconds));
  }
  return Combine(dates, parts, timeframe_seconds, tick_size);
}

FootprintCandle CandleSeries::ToFootprint(int32_t index) const {
  // Checked while the index is still signed; converted to size_t, a negative one would become a
  // huge position.
  if (index < 0 || index >= Count()) {
    throw ArgumentOutOfRangeError("No hay vela " + std::to_string(index) + " en la serie de " +
                                  std::to_string(Count()));
  }
  const auto i = static_cast<size_t>(index);
  // Worked out once from the tick size and shared by the four prices.
  const int decimals = PriceMath::DecimalsOf(tick_size_);
  const auto price = [&](int32_t ticks) {
    return PriceMath::TicksToPrice(ticks, tick_size_, decimals);
  };
  return FootprintCandle(open_times_[i], price(open_[i]), price(high_[i]), price(low_[i]),
                         price(close_[i]), tick_size_);
}

std::string ToString(const CandleSeries::DayCandles& candles) {
  return RecordText("DayCandles")
      .Raw("OpenTimes", ListText(candles.OpenTimes))
      .Raw("Open", ListText(candles.Open))
      .Raw("High", ListText(candles.High))
      .Raw("Low", ListText(candles.Low))
      .Raw("Close", ListText(candles.Close))
      .Raw("FirstTick", ListText(candles.FirstTick))
      .Str();
}

}  // namespace vc::core
