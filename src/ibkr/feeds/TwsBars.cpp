/*
 * Words day counts as durations and turns historical bars into candles. ToCandle tries a bar's
 * time as epoch seconds first and then as a calendar day; the number of digits decides, so the two
 * readings cannot overlap.
 */
#include "ibkr/feeds/TwsBars.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "core/util/Utf8.h"

namespace vc::ibkr {

namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<double> EpochSeconds(std::string_view text) {
  // Eight digits are left to Day: 20240105 is a date, 1704412800 a time in seconds.
  if (text.size() <= 8 || !AllDigits(text)) return std::nullopt;
  int64_t seconds = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // Digits too many for 64 bits yield no time rather than a wrong one.
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return std::nullopt;
  return static_cast<double>(seconds);
}

std::optional<QDate> Day(std::string_view text) {
  if (text.size() != 8 || !AllDigits(text)) return std::nullopt;
  auto number = [&](size_t at, size_t length) {
    int value = 0;
    std::from_chars(text.data() + at, text.data() + at + length, value);
    return value;
  };
  // Digits alone do not make a date: 20240230 is turned down by isValid.
  const QDate day(number(0, 4), number(4, 2), number(6, 2));
  if (!day.isValid()) return std::nullopt;
  return day;
}

}  // namespace

std::string TwsBars::DurationFor(int days) {
  // A started year counts as whole: 730 days give 2 Y, 800 give 3 Y.
  if (days > 365) return std::to_string(days / 365 + (days % 365 > 0 ? 1 : 0)) + " Y";
  if (days < 2) return "1 D";
  return std::to_string(days) + " D";
}

std::optional<core::FootprintCandle> TwsBars::ToCandle(const TwsBar& bar,
                                                       const core::Timeframe& timeframe,
                                                       double tick_size) {
  std::optional<double> open_time = EpochSeconds(bar.Time);
  if (!open_time) {
    const std::optional<QDate> day = Day(core::TrimWhiteSpace(bar.Time));
    if (!day) return std::nullopt;
    // For 20240105 this is 1704412800 + 43200 = 1704456000.
    const qint64 noon =
        QDateTime(*day, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch() + 12 * 3600;
    open_time = timeframe.OpenTime(static_cast<double>(noon));
  }
  core::FootprintCandle candle(*open_time, bar.Open, bar.High, bar.Low, bar.Close, tick_size);
  candle.BarVolume = bar.Volume > 0 ? bar.Volume : 0;
  return candle;
}

}  // namespace vc::ibkr
