/*
 * Builds the text of a chart's head-up display for one candle. DescribedCandle picks the index,
 * Header puts symbol and timeframe in front, and Describe appends the time, the prices and the two
 * volume figures. Header reads the candle at the index it is given, so the index must lie inside
 * the snapshot's list, as DescribedCandle's result does for the same candles.
 */
#include "core/chart/ChartHud.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "core/util/LocaleSeparators.h"
#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

void AppendTwoDigits(std::string& text, int value) {
  value = value < 0 ? 0 : value;  // an out-of-range time gives zeros, never stray characters
  // The modulo keeps the text at two characters even for larger values: 123 would give "23".
  text += static_cast<char>('0' + value / 10 % 10);
  text += static_cast<char>('0' + value % 10);
}

// "dd/MM HH:mm" in local time, with the current locale's date and time separators.
std::string LocalTimeText(double open_time) {
  // OpenTime counts seconds and Qt wants milliseconds, so 1.5 becomes 1500.
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(SaturatingToInt64(open_time * 1000));
  const QLocale locale;
  const QDate date = local.date();
  const QTime time = local.time();
  std::string text;
  AppendTwoDigits(text, date.day());
  text += DateSeparator(locale);
  AppendTwoDigits(text, date.month());
  text += ' ';
  AppendTwoDigits(text, time.hour());
  text += TimeSeparator(locale);
  AppendTwoDigits(text, time.minute());
  return text;
}

}  // namespace

std::string ChartHud::Describe(const FrozenCandle& candle, int decimals) {
  std::string text = LocalTimeText(candle.OpenTime);
  text += "  O " + NumberFormat::Fixed(candle.Open, decimals);
  text += "  H " + NumberFormat::Fixed(candle.High, decimals);
  text += "  L " + NumberFormat::Fixed(candle.Low, decimals);
  text += "  C " + NumberFormat::Fixed(candle.Close, decimals);
  text += "  \u0394 " + FormatSigned(candle.Delta);
  text += "  V " + FormatPlain(candle.TotalVolume);
  return text;
}

std::optional<int32_t> ChartHud::DescribedCandle(const CandleList& candles,
                                                 const CrosshairInfo* crosshair) {
  // Has to come first: with no candles the last line would return -1.
  if (candles.empty()) return std::nullopt;
  // An index outside the list is passed over, and the last candle is described instead.
  if (crosshair && crosshair->CandleIndex && *crosshair->CandleIndex >= 0 &&
      *crosshair->CandleIndex < candles.Count()) {
    return crosshair->CandleIndex;
  }
  return candles.Count() - 1;
}

std::string ChartHud::Header(const ChartSnapshot& snapshot, int32_t index) {
  std::string text;
  // Used for the prices when the snapshot has no instrument.
  int decimals = 2;
  if (snapshot.Instrument) {
    text = snapshot.Instrument->Symbol;
    decimals = snapshot.Instrument->PriceDecimals();
  }
  if (snapshot.Timeframe) {
    text += ' ';
    text += snapshot.Timeframe->Label;
  }
  return text + "   " + Describe(snapshot.Candles[index], decimals);
}

std::string ChartHud::FormatSigned(double value) {
  return NumberFormat::Custom(value, "+0.##;-0.##;+0");
}

std::string ChartHud::FormatPlain(double value) { return NumberFormat::Custom(value, "0.##"); }

}  // namespace vc::core
