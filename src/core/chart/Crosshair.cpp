/*
 * Converts between pointer pixels and the time, price and candle beneath them, using the layout of
 * one frame. At goes from pixels to price row and candle; FromTimeAndPrice goes the other way and
 * then applies the same price-area limits. TimeAt and TimeText supply the time of a column and its
 * label.
 */
#include "core/chart/Crosshair.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

#include "core/chart/OverlayProjection.h"
#include "core/marketdata/PriceMath.h"
#include "core/marketdata/Timeframe.h"
#include "core/util/Rounding.h"

namespace vc::core {

std::optional<CrosshairInfo> Crosshair::At(const FootprintLayout& layout, double x, double y) {
  // Written as a negated conjunction so that a NaN coordinate is rejected as well.
  if (!(x >= 0 && x < layout.AxisLeft && y >= 0 && y < layout.PlotHeight)) return std::nullopt;
  CrosshairInfo info;
  info.X = x;
  info.Y = y;
  // Rows count downwards from HighestTicks: with 100 at the top and rows of 15 px, y = 31 lies in
  // row 2, which is tick 98.
  info.PriceTicks = SaturatingToInt32(layout.HighestTicks - std::floor(y / layout.RowHeight));
  info.Price = PriceMath::TicksToPrice(info.PriceTicks, layout.TickSize);
  const double left = layout.ColumnLeft(layout.StartIndex);
  if (x >= left) {
    const double column = std::floor((x - left) / layout.ColumnPitch);
    const double index = layout.StartIndex + column;
    // Tells a column from the gap after it: with pitch 114 and width 112, a point 227 px from the
    // left lies 113 px into column 1, so it gets no candle.
    if (x - left - column * layout.ColumnPitch <= layout.ColumnWidth && index < layout.EndIndex) {
      info.CandleIndex = static_cast<int32_t>(index);
    }
  }
  return info;
}

std::optional<double> Crosshair::TimeAt(const CandleList& candles, double bar_seconds,
                                        const FootprintLayout& layout, double x) {
  const int32_t count = candles.Count();
  if (count == 0 || !(layout.ColumnPitch > 0)) return std::nullopt;
  const double i = std::floor((x - layout.ColumnLeft(layout.StartIndex)) / layout.ColumnPitch) +
                   layout.StartIndex;
  // Extrapolates before the first candle: i = -2 with 300-second bars gives 600 seconds earlier.
  if (i < 0) return candles[0].OpenTime + i * bar_seconds;
  // Counts from the last candle: with 10 candles, i = 12 is three bars after index 9.
  if (i >= count) return candles[count - 1].OpenTime + (i - (count - 1)) * bar_seconds;
  return candles[static_cast<int32_t>(i)].OpenTime;
}

std::optional<CrosshairInfo> Crosshair::FromTimeAndPrice(const CandleList& candles,
                                                         double bar_seconds,
                                                         const FootprintLayout& layout, double time,
                                                         double price) {
  if (candles.Count() == 0) return std::nullopt;
  const OverlayProjection projection(candles, layout, bar_seconds);
  CrosshairInfo info;
  info.X = projection.XOfTime(time);
  // Snapped before Y is computed, so that Y and Price both describe the same whole tick.
  info.PriceTicks = SaturatingToInt32(RoundHalfEven(price / layout.TickSize));
  info.Y = layout.TicksToTop(info.PriceTicks) + layout.RowHeight * 0.5;
  if (!(info.X >= 0 && info.X < layout.AxisLeft && info.Y >= 0 && info.Y < layout.PlotHeight)) {
    return std::nullopt;
  }
  const double index = std::floor(projection.IndexOfTime(time));
  // A point in the price area but outside the visible candles still yields a crosshair, only
  // without a candle.
  if (index >= layout.StartIndex && index < layout.EndIndex) {
    info.CandleIndex = static_cast<int32_t>(index);
  }
  info.Price = PriceMath::TicksToPrice(info.PriceTicks, layout.TickSize);
  return info;
}

std::string Crosshair::TimeText(double time, int bar_seconds) {
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(SaturatingToInt64(time * 1000));
  const QString format = bar_seconds < Timeframe::SecondsPerDay ? QStringLiteral("HH:mm")
                                                                : QStringLiteral("dd/MM/yyyy");
  return QLocale::c().toString(local, format).toStdString();
}

}  // namespace vc::core
