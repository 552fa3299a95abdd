/*
 * Replays CRT setups over a window of candles and adds up what their trades would have earned. The
 * loop in Run first lets the live setup consume a candle's ticks through Advance, and only then
 * looks for a new sweep on that candle. Finished trades come back through the finish callback,
 * which updates the totals and, when sessions are told apart, one of two tallies.
 */
#include "core/structure/CrtTickBacktest.h"

#include <algorithm>
#include <cmath>

namespace vc::core {

void CrtTickBacktest::SessionTally::Add(bool won, double r, double dollars) {
  (won ? tally_.Wins : tally_.Losses) += 1;
  tally_.NetR += r;
  tally_.NetDollars += dollars;
}

CrtBacktestResult CrtTickBacktest::Run(const CandleList& candles, int lookback_bars,
                                       double risk_reward_ratio, double point_value,
                                       double tick_size, const TicksOf& ticks_of,
                                       const TrendHistory* trend_filter, const IsRth& is_rth) {
  CrtBacktestResult result;
  const int32_t end = candles.Count() - 1;
  if (end < 2) return result;
  // At least 1, because the sweep test reads candles[i - 1]. With 101 candles and a lookback of
  // 20, end is 100 and start is 80, so candles 80 to 99 can open a setup.
  const int32_t start = std::max(1, end - std::max(1, lookback_bars));
  result.WindowBars = end - start;
  result.TrendOnly = trend_filter != nullptr;

  SessionTally rth;
  SessionTally eth;
  const auto finish = [&](const LiveSetup& trade, bool won, double exit) {
    const CrtPattern::CrtSetup& setup = trade.Setup;
    // Direction turns a falling price into a gain for a short: filled at 100 and out at 90, (90 -
    // 100) * -1 gives 10 points.
    const double points = (exit - trade.FillPrice) * setup.Direction;
    result.NetPoints += points;
    const double risk = std::fabs(setup.EntryLevel - setup.StopLevel);  // planned, not filled
    if (risk > 0) result.NetR += points / risk;
    (won ? result.Wins : result.Losses) += 1;
    if (is_rth) {
      (is_rth(setup.SweepTime) ? rth : eth)
          .Add(won, risk > 0 ? points / risk : 0, points * point_value);
    }
  };

  LiveSetup live;
  bool has_live = false;  // at most one setup is traded at a time
  int32_t last_finished = -1;
  for (int32_t i = start; i <= end; ++i) {
    const FrozenCandle& candle = candles[i];
    // The sweep candle's own ticks are never replayed.
    if (has_live && candle.OpenTime > live.Setup.SweepTime) {
      const std::optional<std::vector<Tick>> ticks =
          ticks_of ? ticks_of(candle) : std::optional<std::vector<Tick>>();
      if (ticks) {
        if (Advance(live, *ticks, finish)) {
          has_live = false;
          last_finished = i;
        } else if (i != end && !live.Filled && ClosedBeyondSweep(live.Setup, candle)) {
          has_live = false;
          result.NotFilled += 1;
        }
      } else {
        if (i == end) break;  // the newest candle's ticks may still come: the setup stays
        has_live = false;
        result.Unverifiable += 1;
      }
    }
    // A candle that finished a trade can't open the next one, but a candle that dropped a setup
    // unfilled or unverifiable still can.
    if (i == end || has_live || i == last_finished) continue;
    const std::optional<CrtPattern::CrtSetup> setup =
        CrtPattern::TrySweep(candles[i - 1], candle, risk_reward_ratio, tick_size);
    if (!setup) continue;
    if (trend_filter && !trend_filter->Agrees(i, setup->Direction)) continue;
    live = LiveSetup{.Setup = *setup};
    has_live = true;
  }
  if (has_live) (live.Filled ? result.Open : result.Pending) = 1;
  result.NetDollars = result.NetPoints * point_value;
  if (is_rth) {
    result.Rth = rth.ToTally();
    result.Eth = eth.ToTally();
  }
  return result;
}

}  // namespace vc::core
