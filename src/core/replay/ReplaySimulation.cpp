/*
 * Replays a back-test in one pass over the candles. While anything is working, Run first plays a
 * candle's trades, then acts at its close, where orders expire, are cancelled or are placed; a new
 * order therefore first meets the trades of the following candle. A filled order moves from
 * pending_ to open_, and on its exit Close turns it into an entry of trades_ and updates the
 * realised sums that the margin check and the daily loss limit read.
 */
#include "core/replay/ReplaySimulation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/replay/ReplayStatistics.h"
#include "core/strategies/OrderCapacity.h"
#include "core/strategies/StrongObPlanner.h"
#include "core/util/Errors.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

constexpr int32_t kCheckEveryCandles = 16'384;

std::string SimulatingText(int32_t i, int32_t count) {
  return "Simulando (" + LocaleNumber::Localize(NumberFormat::Grouped(i)) + " de " +
         LocaleNumber::Localize(NumberFormat::Grouped(count)) + " velas)";
}

}  // namespace

// Series, signals and settings are held by reference and must outlive the object; the strategy is
// a normalised copy. The tick value is dollars per tick and contract: 0.25 × 5.0 = 1.25 with the
// default settings.
ReplaySimulation::ReplaySimulation(const CandleSeries& series, const SignalSet& signal_set,
                                   const ReplaySettings& settings, ReplayDayLoader day_of,
                                   ReplayProgressSink progress, std::stop_token stop)
    : series_(series),
      signals_(signal_set),
      settings_(settings),
      strategy_(settings.Strategy.Normalized()),
      day_of_(std::move(day_of)),
      progress_(std::move(progress)),
      stop_(std::move(stop)),
      tick_value_(settings.TickSize * settings.PointValue) {
  if (signal_set.ByCandle().size() != static_cast<size_t>(series.Count())) {
    throw ArgumentOutOfRangeError("Las señales no corresponden a la serie de velas");
  }
}

ReplayResult ReplaySimulation::Run() {
  std::optional<std::vector<SessionWindow>> schedule =
      strategy_.Sessions ? SessionSchedule::TryParse(*strategy_.Sessions) : std::nullopt;
  if (!schedule) schedule = SessionSchedule::TryParse(SessionSchedule::Default);
  const int32_t count = series_.Count();
  const std::vector<double>& open_times = series_.OpenTimes();
  const int64_t timeframe_millis = int64_t{series_.TimeframeSeconds()} * 1000;
  int64_t previous_day = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (i % kCheckEveryCandles == 0) {
      if (stop_.stop_requested()) throw OperationCanceledError();
      if (progress_) {
        progress_(ReplayProgress{SimulatingText(i, count),
                                 static_cast<double>(i) / static_cast<double>(count)});
      }
    }
    // The trades come before the day check below. A 60-second candle opened at 23:59 closes at
    // 00:00 of the next day, so its exits still count toward the old day's result.
    if (!pending_.empty() || !open_.empty()) ScanTicks(i);
    // The close of the candle, truncated to the millisecond.
    const int64_t t =
        SaturatingToInt64(std::floor(open_times[static_cast<size_t>(i)] * 1000)) + timeframe_millis;
    const int64_t local = madrid_.MadridTime(t);
    const int64_t day = ZoneConverter::DayOf(local);
    if (i == 0 || day != previous_day) {
      day_pnl_ = 0;
      guard_.NewDay();
    }
    previous_day = day;
    const auto minute = static_cast<int32_t>(ZoneConverter::TimeOfDayMillis(local) / 60'000);
    if (SessionSchedule::IsOpen(*schedule, minute)) {
      ExpireIdle(i, t);
      PlaceNew(i, t);
    } else if (!pending_.empty()) {
      // Only unfilled orders go when the hours end; open positions stay and can still leave
      // through their stop or target.
      counters_.CancelledAtSessionEnd += PendingCount();
      pending_.clear();
      guard_.TryCancelAll(strategy_, i, t);
    }
  }
  counters_.StillOpenAtEnd = static_cast<int32_t>(open_.size());
  ReplayResult result;
  // Two sides per contract: 0.8 × 2 × 3 contracts is 4.8 dollars a round trip. This must run
  // before trades_ is moved out.
  result.Stats =
      ReplayStatistics::Compute(trades_, settings_.CommissionPerSideUsd * 2 * strategy_.Contracts);
  result.Trades = std::move(trades_);
  result.Counters = counters_;
  result.Candles = count;
  result.Days = static_cast<int32_t>(series_.Days().size());
  return result;
}

void ReplaySimulation::ScanTicks(int32_t i) {
  const std::vector<int32_t>& day_index = series_.DayIndex();
  const std::vector<int32_t>& first_tick = series_.FirstTick();
  const auto at = static_cast<size_t>(i);
  const int32_t d = day_index[at];
  if (d != loaded_index_) {
    loaded_day_.reset();  // one day of trades in memory at a time
    loaded_day_ = day_of_(d);
    // Set even when the loader gave nothing, so a day without data is not asked for again at its
    // next candle.
    loaded_index_ = d;
  }
  if (!loaded_day_) return;
  const TickDay& day = *loaded_day_;
  const int32_t begin = first_tick[at];
  const int32_t end = at + 1 < day_index.size() && day_index[at + 1] == d
                          ? std::min(first_tick[at + 1], day.Count())
                          : day.Count();
  const int32_t* milliseconds = day.Milliseconds().data();
  const int32_t* prices = day.PriceTicks().data();
  const int64_t start = day.StartUnixMilliseconds();
  const int32_t first = std::max(begin, 0);
  int32_t j = first;
  while (j < end) {
    OnTick(start + milliseconds[j], prices[j]);
    ++j;
    if (pending_.empty() && open_.empty()) break;
  }
  trades_examined_ += std::max(0, j - first);
}

// Exits are checked before entries, so a position filled by this trade is first tested against the
// next one. Both loops run backwards so that erasing an element does not shift those still to be
// visited.
void ReplaySimulation::OnTick(int64_t time, int32_t price) {
  for (size_t k = open_.size(); k-- > 0;) {
    Live& position = open_[k];
    const Pending& order = position.Order;
    const int32_t s = SignOf(order.Side);
    const int64_t move = int64_t{s} * (int64_t{price} - order.Entry);
    position.BestFavorable = static_cast<int32_t>(std::max<int64_t>(position.BestFavorable, move));
    position.WorstAdverse = static_cast<int32_t>(std::min<int64_t>(position.WorstAdverse, move));
    int32_t exit_ticks = 0;
    ExitReason reason;
    // The stop is tested first and triggers on touch. It fills at the worse of stop and traded
    // price, plus slippage: a long with stop 100, a trade at 98 and 1 tick of slippage exits at
    // 97.
    if (int64_t{s} * (int64_t{price} - order.Stop) <= 0) {
      const int32_t worse = s > 0 ? std::min(order.Stop, price) : std::max(order.Stop, price);
      exit_ticks = worse - s * settings_.StopSlippageTicks;
      reason = ExitReason::Stop;
    } else if (int64_t{s} * (int64_t{price} - order.Target) >= settings_.TargetThroughTicks) {
      // A target must be traded through but pays only its own price: with 1 tick required, a long
      // with target 120 leaves at 120 once 121 trades.
      exit_ticks = order.Target;
      reason = ExitReason::Target;
    } else {
      continue;
    }
    // Copied because the erase invalidates the reference. Close may also clear pending_, and then
    // the loop below fills nothing on this trade.
    const Live closed = position;
    open_.erase(open_.begin() + static_cast<ptrdiff_t>(k));
    Close(closed, exit_ticks, reason, time);
  }
  for (size_t k = pending_.size(); k-- > 0;) {
    const Pending& order = pending_[k];
    // With 1 tick required, a limit buy at 100 fills once 99 or lower trades, a sell once 101 or
    // higher does; the entry price stays 100.
    if (int64_t{SignOf(order.Side)} * (int64_t{order.Entry} - price) <
        settings_.EntryThroughTicks) {
      continue;
    }
    open_.push_back(Live{order, time, 0, 0});
    pending_.erase(pending_.begin() + static_cast<ptrdiff_t>(k));
    counters_.OrdersFilled += 1;
  }
}

// Example: 8 ticks won on 2 contracts at 1.25 dollars a tick, with 0.8 commission per side, give 8
// × 1.25 × 2 − 2 × 1.6 = 16.8 net.
void ReplaySimulation::Close(const Live& position, int32_t exit_ticks, ExitReason reason,
                             int64_t time) {
  const Pending& order = position.Order;
  const double tick = settings_.TickSize;
  const int32_t contracts = strategy_.Contracts;
  const double gross = static_cast<double>(int64_t{exit_ticks} - order.Entry) * SignOf(order.Side);
  const double net =
      gross * tick_value_ * contracts - contracts * (2 * settings_.CommissionPerSideUsd);
  trades_.push_back(ReplayTrade{order.ZoneKey, order.Side, contracts, order.PlacedAt,
                                position.EnteredAt, time, order.Entry * tick, order.Stop * tick,
                                order.Target * tick, exit_ticks * tick, reason, gross, net,
                                static_cast<double>(position.BestFavorable),
                                -static_cast<double>(position.WorstAdverse)});
  realized_ += net;
  day_pnl_ += net;
  // A limit of zero or less switches this off. Only closed trades count toward it, commissions
  // included, and positions still open are left to run.
  if (strategy_.DailyLossLimit > 0 && day_pnl_ <= -strategy_.DailyLossLimit &&
      !guard_.HardStopped()) {
    guard_.EngageHardStop();
    counters_.CancelledByHardStop += PendingCount();
    pending_.clear();
  }
}

// With MaxIdleCandles at 3, an order placed at candle 10 goes at candle 13, after that candle's
// trades have had their chance to fill it.
void ReplaySimulation::ExpireIdle(int32_t i, int64_t t) {
  for (size_t k = pending_.size(); k-- > 0;) {
    if (i - pending_[k].PlacedCandle < strategy_.MaxIdleCandles) continue;
    pending_.erase(pending_.begin() + static_cast<ptrdiff_t>(k));
    counters_.Expired += 1;
    guard_.NoteCancel(strategy_, t);
  }
}

// Leaves out unrealised results: 20,000 + 500 realised − 1,000 margin × 2 open positions × 1
// contract = 18,500. Without a positive margin there is no figure at all.
std::optional<double> ReplaySimulation::AvailableFunds() const {
  if (!(strategy_.MarginPerContract > 0)) return std::nullopt;
  return settings_.StartingCapital + realized_ -
         strategy_.MarginPerContract * static_cast<double>(open_.size()) * strategy_.Contracts;
}

void ReplaySimulation::PlaceNew(int32_t i, int64_t t) {
  const std::optional<std::vector<ObSignal>>& candle_signals =
      signals_.ByCandle()[static_cast<size_t>(i)];
  if (!candle_signals) return;
  const double tick = settings_.TickSize;
  const double last = series_.Close()[static_cast<size_t>(i)] * tick;
  // Moves ahead of the close by CancelRearmBlockMs for each order cancelled for room, so later
  // placements in this candle, and their PlacedAt, carry the later time.
  int64_t time = t;
  for (const ObSignal& signal : *candle_signals) {
    const std::optional<EntryPlan> plan =
        StrongObPlanner::Build(signal.Block, signal.ConfirmedIndex, strategy_, tick, last);
    if (!plan) continue;
    if (OrderCapacity::Additional(strategy_, AvailableFunds(), PendingCount()) == 0) {
      const std::optional<Pending> oldest =
          OrderCapacity::Oldest(pending_, [](const Pending& p) { return p.PlacedCandle; });
      if (!oldest) return;
      pending_.erase(std::find(pending_.begin(), pending_.end(), *oldest));
      counters_.CancelledForRoom += 1;
      guard_.NoteCancel(strategy_, time);
      time += strategy_.CancelRearmBlockMs;
      if (OrderCapacity::Additional(strategy_, AvailableFunds(), PendingCount()) == 0) return;
    }
    const GuardVerdict verdict = guard_.TryPlace(strategy_, plan->ZoneKey, i, PendingCount(), time);
    // A used zone skips just this signal; any other refusal ends the placing for this candle.
    if (verdict == GuardVerdict::ZoneAlreadyUsed) continue;
    if (verdict != GuardVerdict::Allowed) {
      counters_.BlockedByGuard += 1;
      return;
    }
    pending_.push_back(Pending{plan->ZoneKey, plan->Side, Ticks(plan->Entry), Ticks(plan->Stop),
                               Ticks(plan->Target), i, time});
    guard_.PlaceFinished();
    counters_.OrdersPlaced += 1;
  }
}

int32_t ReplaySimulation::Ticks(double price) const {
  return SaturatingToInt32(RoundHalfEven(price / settings_.TickSize));
}

}  // namespace vc::core
