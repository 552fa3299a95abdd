/*
 * Turns candles into a volume-weighted average price that restarts with each anchor period, and
 * into the segments that draw it. A candle's open time becomes a New York trading day and then a
 * period key. Series restarts its sums when the key changes, SessionStart walks back over equal
 * keys, and Line leaves a gap at a change. Candles must be in time order, because a period is
 * treated as a run of neighbours with equal keys.
 */
#include "core/indicators/VwapCalculation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include "core/util/Errors.h"
#include "core/util/ZoneConverter.h"

namespace vc::core::VwapCalculation {

namespace {

// The IANA id is tried first; the Windows name is used only when the system does not know it.
std::optional<QTimeZone> FindNewYork() {
  for (const char* id : {"America/New_York", "Eastern Standard Time"}) {
    QTimeZone zone(id);
    if (zone.isValid()) return zone;
  }
  return std::nullopt;
}

constexpr int64_t kHourMillis = 3'600'000;

// The trading date's day number (days since 1970-01-01) of a Unix time.
int64_t TradingDay(ZoneConverter& new_york, double time) {
  const int64_t local = new_york.LocalMillis(ZoneConverter::ToMillis(std::trunc(time)));
  // Adding six hours moves the 18:00 opening to midnight: Sunday 17:59 becomes 23:59 and stays
  // Sunday, while 18:00 becomes 0:00 and counts as Monday.
  return ZoneConverter::DayOf(local + (24 - SessionStartHourNewYork) * kHourMillis);
}

int64_t KeyOf(int64_t day, std::string_view anchor) {
  if (anchor == "week") {
    // 1970-01-01 was a Thursday: three days after a Monday.
    const int64_t since_monday = ((day + 3) % 7 + 7) % 7;
    // Day 0 gives since_monday 3 and key -3. The second modulo keeps the remainder in 0..6 for
    // days before 1970.
    return day - since_monday;
  }
  if (anchor == "month") {
    // Months are numbered through the years, so the same month of two years differs: December 2000
    // gives 24012, January 2001 gives 24013.
    const std::chrono::year_month_day date{
        std::chrono::sys_days{std::chrono::days{static_cast<int>(day)}}};
    return int64_t{static_cast<int>(date.year())} * 12 + unsigned{date.month()};
  }
  return day;
}

}  // namespace

const QTimeZone& NewYork() {
  // Looked up on first use, never at start-up; a missing zone fails each computation instead.
  static const std::optional<QTimeZone> zone = FindNewYork();
  if (!zone) {
    throw InvalidOperationError("No se encuentra la zona horaria de Nueva York en el sistema.");
  }
  return *zone;
}

int64_t AnchorOf(double time, std::string_view anchor) {
  ZoneConverter new_york(NewYork());
  return KeyOf(TradingDay(new_york, time), anchor);
}

TradedValue Traded(const FootprintCandle& candle) {
  if (!candle.Levels().empty() && candle.TotalVolume > 0) {
    double value = 0;
    for (const auto& entry : candle.Levels()) {
      // With a tick size of 0.25, 10 traded at tick 400 and 30 at tick 401 add 1000 + 3007.5.
      value += entry.Ticks * candle.TickSize * (entry.Level.SellVolume + entry.Level.BuyVolume);
    }
    return {value, candle.TotalVolume};
  }
  const double volume = candle.ShownVolume();
  if (volume > 0) return {(candle.High + candle.Low + candle.Close) / 3 * volume, volume};
  // Two zeros leave the running sums of Series as they were, so such a candle repeats the average
  // before it.
  return {};
}

SeriesResult Series(Averages::Candles candles, int64_t from, int64_t to, std::string_view anchor) {
  SeriesResult result;
  if (to < from) return result;
  ZoneConverter new_york(NewYork());
  double value_sum = 0;
  double volume_sum = 0;
  for (int64_t i = from; i <= to; ++i) {
    const FootprintCandle& candle = candles[static_cast<size_t>(i)];
    const int64_t key = KeyOf(TradingDay(new_york, candle.OpenTime), anchor);
    // The test on the first index must come first, as Keys is still empty then and back() would be
    // undefined.
    if (i == from || key != result.Keys.back()) {
      value_sum = 0;
      volume_sum = 0;
    }
    const TradedValue traded = Traded(candle);
    value_sum += traded.Value;
    volume_sum += traded.Volume;
    result.Values.push_back(volume_sum > 0 ? value_sum / volume_sum
                                           : std::numeric_limits<double>::quiet_NaN());
    result.Keys.push_back(key);
  }
  return result;
}

int64_t SessionStart(Averages::Candles candles, int64_t last, std::string_view anchor) {
  ZoneConverter new_york(NewYork());
  const auto key_at = [&](int64_t i) {
    return KeyOf(TradingDay(new_york, candles[static_cast<size_t>(i)].OpenTime), anchor);
  };
  const int64_t key = key_at(last);
  int64_t first = last;
  while (first > 0 && key_at(first - 1) == key) --first;
  return first;
}

std::vector<Segment> Line(Averages::Candles candles, int64_t from, const SeriesResult& series,
                          int64_t first_index, int64_t last_index, const VwapSettings& settings) {
  std::vector<Segment> segments;
  const std::string color = settings.Color.value_or("");
  // A segment needs the element before it, so the earliest possible end is from + 1; keys 5, 5, 6,
  // 6 give segments ending at the second and fourth candle.
  for (int64_t b = std::max(first_index, from + 1); b <= last_index; ++b) {
    const size_t k = static_cast<size_t>(b - from);
    if (series.Keys[k] != series.Keys[k - 1]) continue;
    if (std::isnan(series.Values[k - 1]) || std::isnan(series.Values[k])) continue;
    segments.push_back(Segment{candles[static_cast<size_t>(b - 1)].OpenTime, series.Values[k - 1],
                               candles[static_cast<size_t>(b)].OpenTime, series.Values[k], color,
                               static_cast<double>(settings.LineWidth), false, ""});
  }
  return segments;
}

}  // namespace vc::core::VwapCalculation
