#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/marketdata/CandleList.h"
#include "core/marketdata/IPriceBar.h"
#include "core/marketdata/Tick.h"
#include "core/structure/CrtBacktestResult.h"
#include "core/structure/CrtPattern.h"
#include "core/structure/TrendHistory.h"

namespace vc::core {

// Settles the CRT setups of a chart on its recorded trades: the candle rules cannot tell which of
// entry, stop and target a candle reached first, the trades in time order can. Pure apart from
// the callables it is given; runs on a worker with a snapshot's immutable candles.
class CrtTickBacktest {
 public:
  // The trades of a candle in time order, or none when they are not all available.
  using TicksOf = std::function<std::optional<std::vector<Tick>>(const FrozenCandle&)>;
  // Whether a Unix time lies inside regular trading hours.
  using IsRth = std::function<bool(double)>;

  // The setup being traded, with its fill once the entry traded.
  struct LiveSetup {
    CrtPattern::CrtSetup Setup;
    bool Filled = false;
    double FillPrice = 0;
  };

  // The finished trades of one session.
  class SessionTally {
   public:
    void Add(bool won, double r, double dollars);
    CrtTally ToTally() const { return tally_; }

   private:
    CrtTally tally_;
  };

  // The setups among the last lookback_bars candles (at least 1), one at a time, each asked for
  // ticks only on the candles after its sweep. The forming candle, last in the list, only
  // advances a setup. Missing ticks drop the setup as unverifiable, except on the last candle,
  // where it stays open or pending. With a trend filter (a history advanced over the same
  // candles, owned by the caller's thread) only setups it agrees with are taken; with is_rth the
  // trades are also tallied by the session of their sweep.
  static CrtBacktestResult Run(const CandleList& candles, int lookback_bars,
                               double risk_reward_ratio, double point_value, double tick_size,
                               const TicksOf& ticks_of, const TrendHistory* trend_filter,
                               const IsRth& is_rth);

  // Walks the ticks through the setup: the first tick at or through the entry fills it at its own
  // price; from that tick on, a tick at or beyond the target wins at the target level and one at
  // or beyond the stop loses at that tick's price. Calls finish(live, won, exit) and answers true
  // when the trade ended; false when the ticks ran out first.
  template <class Finish>
  static bool Advance(LiveSetup& live, std::span<const Tick> ticks, Finish&& finish);

  // Whether the candle closed beyond the swept extreme: below it for a long, above for a short.
  template <IPriceBar Bar>
  static bool ClosedBeyondSweep(const CrtPattern::CrtSetup& setup, const Bar& candle) {
    return setup.Direction > 0 ? candle.Close < setup.SweptExtreme
                               : candle.Close > setup.SweptExtreme;
  }
};

template <class Finish>
bool CrtTickBacktest::Advance(LiveSetup& live, std::span<const Tick> ticks, Finish&& finish) {
  const CrtPattern::CrtSetup& setup = live.Setup;
  const double d = setup.Direction;
  for (const Tick& tick : ticks) {
    const double p = tick.Price;
    if (!live.Filled) {
      if (!(d * (p - setup.EntryLevel) >= 0)) continue;
      live.Filled = true;
      live.FillPrice = p;
    }
    if ((p - setup.TargetLevel) * d >= 0) {
      finish(live, true, setup.TargetLevel);
      return true;
    }
    if ((setup.StopLevel - p) * d >= 0) {
      finish(live, false, p);
      return true;
    }
  }
  return false;
}

}  // namespace vc::core
