/*
 * Turns two chart points into a measurement and writes that measurement as text. Between fills in
 * the numbers once; the text methods then format the stored fields, with LabelText and DetailText
 * joining the smaller pieces. Only the money text also depends on outside state, the
 * hidden-amounts switch, so the same measurement can read differently from one call to the next.
 */
#include "core/drawings/Measurement.h"

#include <cmath>
#include <cstdio>

#include "core/marketdata/Money.h"
#include "core/util/NumberFormat.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

std::string TwoDigits(int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, so 24 leave room for the
  // terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
  return text;
}

}  // namespace

Measurement Measurement::Between(const DrawingPoint& origin, const DrawingPoint& current,
                                 double tick_size, double tick_value, double bar_seconds) {
  const double move = current.Price - origin.Price;
  Measurement result;
  // A move of 0.625 on a 0.25 tick is 2.5 ticks and becomes 2.
  result.Ticks = SaturatingToInt32(RoundHalfEven(move / tick_size));
  // Uses the rounded tick count, not the raw move, so the amount agrees with the ticks shown
  // beside it.
  result.Dollars = result.Ticks * tick_value;
  if (origin.Price != 0) result.PercentChange = move / origin.Price * 100;
  result.Seconds = current.Time - origin.Time;
  // The absolute time makes a drag to the left count bars too: -150 seconds on 60-second bars is
  // 2.5, rounded to 2.
  result.Candles = SaturatingToInt32(RoundHalfEven(std::fabs(result.Seconds) / bar_seconds));
  return result;
}

std::string Measurement::FormatDuration(double seconds) {
  // Rounding comes before the split into units, so 59.6 seconds reads "1m 00s" and not "60s".
  const int64_t s = SaturatingToInt64(RoundHalfEven(std::fabs(seconds)));
  const int64_t h = s / 3600;
  const int64_t m = s % 3600 / 60;
  const int64_t r = s % 60;
  if (h > 0) return std::to_string(h) + "h " + TwoDigits(m) + "m";
  if (m > 0) return std::to_string(m) + "m " + TwoDigits(r) + "s";
  return std::to_string(r) + "s";
}

std::string Measurement::TicksText() const {
  return NumberFormat::Custom(Ticks, "+0;-0;0") + " ticks";
}

std::string Measurement::DollarsText() const {
  if (Money::Hidden()) return std::string(Money::HiddenText);
  // The sign is written ahead of the dollar symbol, so the number itself must be formatted without
  // one.
  return std::string(Dollars < 0 ? "-" : "+") + "$" + NumberFormat::Number(std::fabs(Dollars), 2);
}

std::string Measurement::PercentText() const {
  if (!PercentChange) return {};
  return NumberFormat::Custom(*PercentChange, "+0.00;-0.00;0.00") + "%";
}

std::string Measurement::DetailText() const {
  return FormatDuration(Seconds) + " \u00b7 " + std::to_string(Candles) + " velas";
}

std::string Measurement::LabelText() const {
  std::string label = TicksText() + "  \u00b7  " + DollarsText();
  if (const std::string percent = PercentText(); !percent.empty()) label += "  \u00b7  " + percent;
  return label;
}

bool Measurement::operator==(const Measurement& other) const {
  // Presence is compared before the values, so both percentages are dereferenced only when both
  // exist.
  return Ticks == other.Ticks && SameDouble(Dollars, other.Dollars) &&
         PercentChange.has_value() == other.PercentChange.has_value() &&
         (!PercentChange || SameDouble(*PercentChange, *other.PercentChange)) &&
         SameDouble(Seconds, other.Seconds) && Candles == other.Candles;
}

std::string ToString(const Measurement& measurement) {
  return RecordText("Measurement")
      .Field("Ticks", measurement.Ticks)
      .Field("Dollars", measurement.Dollars)
      .Field("PercentChange", measurement.PercentChange)
      .Field("Seconds", measurement.Seconds)
      .Field("Candles", measurement.Candles)
      .Str();
}

std::string ToString(const MeasureView& view) {
  return RecordText("MeasureView")
      .Raw("Origin", ToString(view.Origin))
      .Raw("Current", ToString(view.Current))
      .Raw("Result", ToString(view.Result))
      .Str();
}

}  // namespace vc::core
