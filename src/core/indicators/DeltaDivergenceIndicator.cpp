/*
 * Finds places where price and the day's running delta disagree between neighbouring pivots, and
 * draws a line for each. Compute first sums the delta per local day, then collects pivot highs and
 * lows, each tagged with its delta and day, and compares each pivot with the one before it.
 * BuildOverlay turns the sorted result into segments. The per-candle lists share the candles'
 * indexes, so they must come from the same candle list.
 */
#include "core/indicators/DeltaDivergenceIndicator.h"

#include <algorithm>

#include "core/indicators/Ziroduva.h"
#include "core/util/RecordText.h"
#include "core/util/ZoneConverter.h"

namespace vc::core {
namespace {

// Compares each pivot with its direct predecessor. A pair rejected for its day or distance is not
// retried with an older pivot, so one pivot yields at most one divergence per side.
void AppendPairs(const std::vector<DeltaDivergenceIndicator::Pivot>& pivots, bool lows,
                 const DeltaDivergenceSettings& settings, std::vector<DeltaDivergence>& out) {
  for (size_t k = 1; k < pivots.size(); ++k) {
    const DeltaDivergenceIndicator::Pivot& a = pivots[k - 1];
    const DeltaDivergenceIndicator::Pivot& b = pivots[k];
    if (a.Session != b.Session) continue;
    const int64_t distance = int64_t{b.Index} - a.Index;
    // Both limits are inclusive: with 5 and 100, distances 5 and 100 pass while 4 and 101 do not.
    // A minimum above the maximum rejects every pair.
    if (distance < settings.MinBarsBetween || distance > settings.MaxBarsBetween) continue;
    // Example for lows: price 100 then 98 with delta -300 then -100 is a regular bullish
    // divergence. An equal price or an equal delta never counts, as the comparisons are strict.
    const bool regular = lows ? settings.DetectBullish && b.Price < a.Price && b.Delta > a.Delta
                              : settings.DetectBearish && b.Price > a.Price && b.Delta < a.Delta;
    // Hidden ones reverse both comparisons, so a pair cannot be regular and hidden at once.
    // DetectHidden alone switches them on for both sides, whatever DetectBullish and DetectBearish
    // say.
    const bool hidden = settings.DetectHidden && (lows ? b.Price > a.Price && b.Delta < a.Delta
                                                       : b.Price < a.Price && b.Delta > a.Delta);
    if (regular || hidden) {
      out.push_back({a.Time, a.Price, b.Time, b.Price, lows, hidden && !regular});
    }
  }
}

}  // namespace

std::string ToString(const DeltaDivergence& divergence) {
  return RecordText("DeltaDivergence")
      .Field("FromTime", divergence.FromTime)
      .Field("FromPrice", divergence.FromPrice)
      .Field("ToTime", divergence.ToTime)
      .Field("ToPrice", divergence.ToPrice)
      .Field("IsBullish", divergence.IsBullish)
      .Field("IsHidden", divergence.IsHidden)
      .Str();
}

// Session is a day number, so it is written as a date to be readable.
std::string ToString(const DeltaDivergenceIndicator::Pivot& pivot) {
  return RecordText("Pivot")
      .Field("Index", pivot.Index)
      .Field("Time", pivot.Time)
      .Field("Price", pivot.Price)
      .Field("Delta", pivot.Delta)
      .Field("Session", ZoneConverter::DateText(pivot.Session))
      .Str();
}

// Expects candles in time order, since the sum restarts whenever the local day differs from the
// previous candle's. Deltas 5 and -2 on one day and 4 on the next give 5, 3, 4.
DeltaDivergenceIndicator::SessionDelta DeltaDivergenceIndicator::SessionCumulativeDelta(
    std::span<const FootprintCandle> candles, std::string_view timezone) {
  ZoneConverter zone = Ziroduva::Converter(timezone);
  SessionDelta result;
  result.Cumulative.reserve(candles.size());
  result.Days.reserve(candles.size());
  double sum = 0;
  for (const FootprintCandle& candle : candles) {
    const int64_t day = ZoneConverter::DayOf(zone.LocalMillis(candle.OpenTime));
    if (result.Days.empty() || result.Days.back() != day) sum = 0;
    sum += candle.Delta;
    result.Cumulative.push_back(sum);
    result.Days.push_back(day);
  }
  return result;
}

std::vector<DeltaDivergenceIndicator::Pivot> DeltaDivergenceIndicator::Pivots(
    std::span<const FootprintCandle> candles, const SessionDelta& delta,
    const DeltaDivergenceSettings& settings, bool highs) {
  // A negative width from an edited file counts as none rather than reading outside the list.
  const int64_t left = std::max(settings.LeftBars, 0);
  const int64_t right = std::max(settings.RightBars, 0);
  // The shortest of the three lists sets the limit, so the lookups below stay inside each of them.
  const int64_t count =
      static_cast<int64_t>(std::min({candles.size(), delta.Cumulative.size(), delta.Days.size()}));
  auto price = [&](int64_t k) {
    const FootprintCandle& candle = candles[static_cast<size_t>(k)];
    return highs ? candle.High : candle.Low;
  };
  std::vector<Pivot> pivots;
  // Candles without a full set of neighbours on both sides are not tested. With 20 candles and
  // widths of 5, the candidates are 5 to 14.
  for (int64_t i = left; i < count - right; ++i) {
    const double p = price(i);
    bool pivot = true;
    for (int64_t j = i - left; j <= i + right && pivot; ++j) {
      // The candle must beat each neighbour strictly, so two equal highs within reach of each
      // other cancel both pivots. Neighbours may belong to another day; the day is checked when
      // pivots are paired.
      if (j != i) pivot = highs ? p > price(j) : p < price(j);
    }
    if (!pivot) continue;
    const auto at = static_cast<size_t>(i);
    pivots.push_back(
        {static_cast<int32_t>(i), candles[at].OpenTime, p, delta.Cumulative[at], delta.Days[at]});
  }
  return pivots;
}

std::vector<DeltaDivergence> DeltaDivergenceIndicator::Compute(
    std::span<const FootprintCandle> candles, const DeltaDivergenceSettings& settings) {
  // One pivot needs its left side, itself and its right side: 5 + 5 + 1 = 11 candles with the
  // defaults. The sum is done in 64 bits so that large widths cannot overflow.
  const int64_t needed =
      int64_t{std::max(settings.LeftBars, 0)} + std::max(settings.RightBars, 0) + 1;
  if (static_cast<int64_t>(candles.size()) < needed) return {};
  const SessionDelta delta = SessionCumulativeDelta(candles, settings.Timezone.value_or(""));
  std::vector<DeltaDivergence> divergences;
  // Highs go first and the sort below is stable, which is what puts the bearish divergence first
  // at an equal ToTime.
  AppendPairs(Pivots(candles, delta, settings, true), false, settings, divergences);
  AppendPairs(Pivots(candles, delta, settings, false), true, settings, divergences);
  std::stable_sort(
      divergences.begin(), divergences.end(),
      [](const DeltaDivergence& a, const DeltaDivergence& b) { return a.ToTime < b.ToTime; });
  return divergences;
}

OverlayPtr DeltaDivergenceIndicator::BuildOverlay(const std::vector<DeltaDivergence>& divergences,
                                                  const DeltaDivergenceSettings& settings) {
  const std::string bullish = settings.BullishColor.value_or("");
  const std::string bearish = settings.BearishColor.value_or("");
  OverlayBuilder builder;
  for (const DeltaDivergence& divergence : divergences) {
    builder.Add(Segment{.StartTime = divergence.FromTime,
                        .StartPrice = divergence.FromPrice,
                        .EndTime = divergence.ToTime,
                        .EndPrice = divergence.ToPrice,
                        .Color = divergence.IsBullish ? bullish : bearish,
                        .Width = static_cast<double>(settings.LineWidth),
                        .Dashed = divergence.IsHidden,
                        .Label = settings.ShowLabel ? "DLT" : ""});
  }
  return builder.Build();
}

OverlayPtr DeltaDivergenceIndicator::ComputeClosed(const IndicatorInput& input,
                                                   const DeltaDivergenceSettings& settings) const {
  const auto& closed = input.Closed();
  if (closed.empty()) return Overlay::Empty();
  const std::span<const FootprintCandle> candles(closed.begin(), closed.size());
  return BuildOverlay(Compute(candles, settings), settings);
}

}  // namespace vc::core
