#pragma once

#include <QTimeZone>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/indicators/Averages.h"
#include "core/indicators/Overlay.h"
#include "core/indicators/VwapSettings.h"

namespace vc::core {

// The volume-weighted average price restarting at each trading day, week or month, counted in
// New York time with the trading day opening at 18:00.
namespace VwapCalculation {

constexpr int SessionStartHourNewYork = 18;

// The New York zone, looked up once; throws InvalidOperationError on every call when the system
// knows neither of its ids.
const QTimeZone& NewYork();

// Equal keys mean the same anchor period: "week" and "month" are compared exactly, anything else
// anchors on the trading day.
int64_t AnchorOf(double time, std::string_view anchor);

struct TradedValue {
  double Value = 0;  // price x volume summed
  double Volume = 0;
  bool operator==(const TradedValue&) const = default;
};
// From the footprint levels when the candle has them, else the typical price for the shown volume.
TradedValue Traded(const FootprintCandle& candle);

struct SeriesResult {
  std::vector<double> Values;  // NaN while the period has not traded
  std::vector<int64_t> Keys;
};
// Candles from .. to inclusive; the sums restart at the first candle and at every new key.
SeriesResult Series(Averages::Candles candles, int64_t from, int64_t to, std::string_view anchor);
// The first candle of the anchor period that holds candle `last`.
int64_t SessionStart(Averages::Candles candles, int64_t last, std::string_view anchor);
// Segments ending at candles first_index .. last_index, where series element k belongs to candle
// from + k; the line breaks at each new period and where no volume has traded.
std::vector<Segment> Line(Averages::Candles candles, int64_t from, const SeriesResult& series,
                          int64_t first_index, int64_t last_index, const VwapSettings& settings);

}  // namespace VwapCalculation

}  // namespace vc::core
