/*
 * Draws levels around each day's open from the mean range of the days before it. Candles are
 * grouped into days, AdrBefore averages the earlier ranges, and Build turns each day into
 * segments. The work is split so that no day is drawn twice: the closed part stops before the last
 * day that has closed candles, and the live part starts with that day.
 */
#include "core/indicators/AdrIndicator.h"

#include <algorithm>
#include <cmath>

#include "core/marketdata/PriceMath.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"

namespace vc::core {

std::string AdrIndicator::Describe(const IndicatorSettings& settings) const {
  const AdrSettings* typed = settings.As<AdrSettings>();
  // Settings of another type give an empty description.
  if (!typed) return {};
  return "(" + std::to_string(typed->Days) + ")";
}

OverlayPtr AdrIndicator::ComputeClosed(const IndicatorInput& input,
                                       const AdrSettings& settings) const {
  const auto& closed = input.Closed();
  const Averages::Candles candles(closed.begin(), closed.size());
  const std::vector<Day> days = GroupByDay(candles, settings.DayStartHourUtc);
  // The last closed day is left out because it may still grow. With closed days 0 to 2 this draws
  // 0 and 1. With no closed candles the upper bound is -2 and nothing is drawn.
  return Build(candles, input, days, settings, 0, static_cast<int64_t>(days.size()) - 2, false);
}

OverlayPtr AdrIndicator::ComputeLive(const IndicatorInput& input,
                                     const AdrSettings& settings) const {
  const Averages::Candles candles(input.Candles());
  if (candles.empty()) return Overlay::Empty();
  const std::vector<Day> days = GroupByDay(candles, settings.DayStartHourUtc);
  const int last_closed = static_cast<int>(input.Closed().size()) - 1;
  // Finds the day that holds the last closed candle, which is where ComputeClosed stopped. If the
  // forming candle opens day 3 after closed days 0 to 2, days 2 and 3 are drawn here. Without
  // closed candles k stays -1 and is raised to 0.
  int64_t k = -1;
  for (size_t i = 0; i < days.size(); ++i) {
    if (days[i].First <= last_closed && last_closed <= days[i].Last) {
      k = static_cast<int64_t>(i);
      break;
    }
  }
  return Build(candles, input, days, settings, std::max<int64_t>(k, 0),
               static_cast<int64_t>(days.size()) - 1, true);
}

std::vector<AdrIndicator::Day> AdrIndicator::GroupByDay(Averages::Candles candles,
                                                        int day_start_hour_utc) {
  std::vector<Day> days;
  double key = 0;
  for (size_t i = 0; i < candles.size(); ++i) {
    const FootprintCandle& candle = candles[i];
    // Shifting by the start hour before the division moves the day's cut. With a start hour of 6,
    // a candle at 05:00 UTC falls into the previous day and one at 06:00 opens a new one.
    const double candle_key =
        std::floor((candle.OpenTime - day_start_hour_utc * 3600.0) / Timeframe::SecondsPerDay);
    const int index = static_cast<int>(i);
    // Compares with the latest day alone, so candles must be in time order. Dates without candles
    // get no entry and do not count as days in the average.
    if (!days.empty() && candle_key == key) {
      Day& day = days.back();
      day.Last = index;
      day.High = std::max(day.High, candle.High);
      day.Low = std::min(day.Low, candle.Low);
    } else {
      days.push_back(Day{index, index, candle.Open, candle.High, candle.Low});
      key = candle_key;
    }
  }
  return days;
}

std::optional<double> AdrIndicator::AdrBefore(const std::vector<Day>& days, int index, int count) {
  const int64_t oldest = days.size() >= 2 ? 1 : 0;
  // In 64 bits: a stored count of the int minimum must not overflow.
  const int64_t first = std::max(oldest, int64_t{index} - count);
  // Day 5 with a count of 3 averages days 2, 3 and 4. Day 1 has just the incomplete day 0 before
  // it and gets no value, as does a count of 0 or less.
  if (first >= index) return std::nullopt;
  double sum = 0;
  for (int64_t i = first; i < index; ++i) {
    const Day& day = days[static_cast<size_t>(i)];
    sum += day.High - day.Low;
  }
  return sum / static_cast<double>(index - first);
}

OverlayPtr AdrIndicator::Build(Averages::Candles candles, const IndicatorInput& input,
                               const std::vector<Day>& days, const AdrSettings& settings,
                               int64_t from, int64_t to, bool live) {
  OverlayBuilder builder;
  const std::string color = settings.Color.value_or("");
  const double width = settings.LineWidth;
  const int decimals = PriceMath::DecimalsOf(input.Instrument().TickSize);
  const int64_t last_day = static_cast<int64_t>(days.size()) - 1;
  for (int64_t i = std::max<int64_t>(from, 0); i <= to; ++i) {
    const std::optional<double> adr = AdrBefore(days, static_cast<int>(i), settings.Days);
    if (!adr) continue;
    const Day& day = days[static_cast<size_t>(i)];
    const double start = candles[static_cast<size_t>(day.First)].OpenTime;
    // The segment ends where the day's last candle closes, not where it opens.
    const double end = candles[static_cast<size_t>(day.Last)].OpenTime + input.Timeframe().Seconds;
    // With 50 percent and an average range of 40, d is 20, so an open of 100 gives levels at 120
    // and 80.
    const double d = settings.LevelPercent * *adr / 100;
    std::string label;
    if (live && i == last_day) {
      // A flat history gives an ADR of 0; the share then prints as the formatter's "∞" or "NaN".
      const double used = (day.High - day.Low) / *adr * 100;
      label = "ADR " + LocaleNumber::Localize(NumberFormat::Fixed(*adr, decimals)) + " · hoy " +
              LocaleNumber::Custom(used, "0") + "%";
    }
    builder.Add(Segment{start, day.Open + d, end, day.Open + d, color, width, true, label});
    builder.Add(Segment{start, day.Open - d, end, day.Open - d, color, width, true, ""});
    if (settings.ShowOpen) {
      builder.Add(Segment{start, day.Open, end, day.Open, color, 1, true, ""});
    }
  }
  return builder.Build();
}

}  // namespace vc::core
