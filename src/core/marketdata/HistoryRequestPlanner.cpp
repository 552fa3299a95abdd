/*
 * Decides whether a chart needs its whole history or only the stretch after the cached bars, and
 * joins the two lists. Plan checks the coverage before it loads any bars and falls back to the
 * full download whenever the cache cannot serve the window. GapDuration words the remaining gap as
 * a request, and Merge overlays lists by open time.
 */
#include "core/marketdata/HistoryRequestPlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// One shared list keeps Cached non-null in full plans, and since plans compare lists by address,
// two full plans for the same window are equal.
const SharedCandles& EmptyList() {
  static const SharedCandles empty = std::make_shared<const std::vector<FootprintCandle>>();
  return empty;
}

// Ceiling of a / unit for a > 0 without the overflow of (a + unit - 1) near the int64 limit;
// for a <= 0 it stays at or below 1, which every caller raises to its minimum anyway.
int64_t CeilingDivide(int64_t a, int64_t unit) { return a / unit + (a % unit > 0 ? 1 : 0); }

}  // namespace

bool HistoryRequestPlan::operator==(const HistoryRequestPlan& other) const {
  return GapDuration == other.GapDuration && Cached.get() == other.Cached.get() &&
         SameDouble(WindowStart, other.WindowStart);
}

std::string ToString(const HistoryRequestPlan& plan) {
  return RecordText("HistoryRequestPlan")
      .Field("GapDuration", plan.GapDuration ? std::string_view(*plan.GapDuration) : "")
      .Raw("Cached", (plan.Cached ? std::to_string(plan.Cached->size()) : "0") + " velas")
      .Field("WindowStart", plan.WindowStart)
      .Str();
}

HistoryRequestPlan HistoryRequestPlanner::Plan(const IHistoryCache* cache,
                                               const std::string& symbol,
                                               const std::string& contract,
                                               const Timeframe& timeframe, int days,
                                               double tick_size, double now) {
  const double window_start = now - static_cast<double>(days) * 86400.0;
  HistoryRequestPlan full{std::nullopt, EmptyList(), window_start};
  if (!cache) return full;
  try {
    const std::optional<double> covered_from = cache->CoveredFrom(symbol, contract, timeframe.Code);
    const std::optional<double> newest = cache->NewestOpenTime(symbol, contract, timeframe.Code);
    if (!covered_from || !newest) return full;
    // Bars missing at the old end of the window cannot be filled by a gap request that ends now.
    if (window_start < *covered_from) return full;
    auto cached = std::make_shared<const std::vector<FootprintCandle>>(
        cache->Load(symbol, contract, timeframe.Code, window_start, tick_size));
    // Coverage can reach back far enough while no bar lies inside the window, for instance when
    // the newest one is older than window_start.
    if (cached->empty()) return full;
    return HistoryRequestPlan{GapDuration(timeframe, now - *newest), std::move(cached),
                              window_start};
  } catch (const std::exception&) {
    // Without a readable cache the chart simply downloads everything.
    return full;
  }
}

SharedCandles HistoryRequestPlanner::Merge(const SharedCandles& cached,
                                           const SharedCandles& fresh) {
  if (!cached || cached->empty()) return fresh ? fresh : EmptyList();
  std::map<double, const FootprintCandle*> by_open_time;
  for (const FootprintCandle& candle : *cached) by_open_time[candle.OpenTime] = &candle;
  if (fresh) {
    // Fresh bars are entered second, so they replace cached ones of the same open time. The map
    // holds only pointers into both lists; the bars are copied once, when merged is filled.
    for (const FootprintCandle& candle : *fresh) by_open_time[candle.OpenTime] = &candle;
  }
  auto merged = std::make_shared<std::vector<FootprintCandle>>();
  merged->reserve(by_open_time.size());
  for (const auto& [open_time, candle] : by_open_time) merged->push_back(*candle);
  return merged;
}

std::string HistoryRequestPlanner::GapDuration(const Timeframe& timeframe, double gap) {
  const int64_t a = SaturatingToInt64(std::ceil(2.0 * timeframe.Seconds + gap));
  if (timeframe.Code == "W1") {
    return std::to_string(std::max<int64_t>(CeilingDivide(a, 604800), 2)) + " W";
  }
  // Intraday gaps above one day are asked for in whole days, rounded up: 3600-second bars with a
  // gap of 200,000 give 207,200 seconds, hence 3 D.
  if (timeframe.Seconds >= 86400 || a > 86400) {
    return std::to_string(std::max<int64_t>(CeilingDivide(a, 86400), 2)) + " D";
  }
  // The minimum also covers a negative gap, when the newest bar opens later than now.
  return std::to_string(std::max<int64_t>(a, 60)) + " S";
}

}  // namespace vc::core
