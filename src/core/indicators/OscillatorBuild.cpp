/*
 * Copies one price field of the candles into a plain list of doubles, and turns a computed list
 * back into timed panel points. Both directions rely on position: value i belongs to candle i, so
 * a calculation in between must keep length and order.
 */
#include "core/indicators/OscillatorBuild.h"

#include <algorithm>
#include <cmath>

namespace vc::core {
namespace {

std::vector<double> Field(Averages::Candles candles, double FootprintCandle::*field) {
  std::vector<double> values;
  values.reserve(candles.size());
  for (const FootprintCandle& candle : candles) values.push_back(candle.*field);
  return values;
}

}  // namespace

PanelSeries OscillatorBuild::Series(std::string name, std::string color, Averages::Candles candles,
                                    std::span<const double> values, int64_t from, int64_t to,
                                    double width) {
  PanelSeries series{.Name = std::move(name),
                     .Color = std::move(color),
                     .Points = {},
                     .Width = width,
                     .IsHistogram = false,
                     .NegativeColor = ""};
  // Sizes are cast to signed before subtracting, so an empty list gives last = -1 and no points
  // instead of wrapping around. With 5 values, 4 candles and to = 9, last is 3.
  const int64_t last = std::min(
      {to, static_cast<int64_t>(values.size()) - 1, static_cast<int64_t>(candles.size()) - 1});
  for (int64_t i = std::max<int64_t>(from, 0); i <= last; ++i) {
    const double value = values[static_cast<size_t>(i)];
    if (!std::isnan(value)) {
      series.Points.push_back(PanelPoint{candles[static_cast<size_t>(i)].OpenTime, value});
    }
  }
  return series;
}

std::vector<double> OscillatorBuild::Closes(Averages::Candles candles) {
  return Field(candles, &FootprintCandle::Close);
}

std::vector<double> OscillatorBuild::Highs(Averages::Candles candles) {
  return Field(candles, &FootprintCandle::High);
}

std::vector<double> OscillatorBuild::Lows(Averages::Candles candles) {
  return Field(candles, &FootprintCandle::Low);
}

}  // namespace vc::core
