#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/IHistoryCache.h"
#include "core/marketdata/Timeframe.h"

namespace vc::core {

// Bars handed between the cache, the planner and the feeds; not a snapshot's CandleList.
using SharedCandles = std::shared_ptr<const std::vector<FootprintCandle>>;

// What to ask a broker for when a chart opens: everything, or only the gap after the cached bars.
struct HistoryRequestPlan {
  // None: the whole depth; else the TWS duration ending now ("1600 S", "2 D", "2 W").
  std::optional<std::string> GapDuration;
  // Cached bars to keep, ascending; never null, empty for a full download.
  SharedCandles Cached;
  // now - days x 86,400: where the requested window starts, also for a full download.
  double WindowStart = 0;

  // The cached list compares by identity, as the feeds hand the same list on.
  bool operator==(const HistoryRequestPlan& other) const;
};

std::string ToString(const HistoryRequestPlan& plan);

// Plans bar downloads against the history cache and merges cached and downloaded bars.
class HistoryRequestPlanner {
 public:
  // A cache that cannot be read counts as empty: the plan is then a full download.
  static HistoryRequestPlan Plan(const IHistoryCache* cache, const std::string& symbol,
                                 const std::string& contract, const Timeframe& timeframe, int days,
                                 double tick_size, double now);
  // Cached bars overlaid by fresh ones of the same open time, ascending; with nothing cached,
  // the fresh list itself.
  static SharedCandles Merge(const SharedCandles& cached, const SharedCandles& fresh);
  // The duration that covers the gap plus two bars, so the newest cached bar, which may have
  // been cached before it was complete, is downloaded again.
  static std::string GapDuration(const Timeframe& timeframe, double gap);
};

}  // namespace vc::core
