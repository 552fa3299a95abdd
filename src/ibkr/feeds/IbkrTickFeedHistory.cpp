// The histories of an IbkrTickFeed: the main one planned against the bar cache and merged with
// what it held, and the side panes' ones, stored only when a reload asks for it.
#include <QDateTime>

#include "core/util/AppLog.h"
#include "ibkr/contracts/ContractLiquidity.h"
#include "ibkr/feeds/IbkrTickFeedState.h"
#include "ibkr/feeds/TwsBars.h"

namespace vc::ibkr {

namespace {

// Seconds since the Unix epoch with the milliseconds kept as a fraction: 1700000000500 ms becomes
// 1700000000.5.
double NowSeconds() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

}  // namespace

// Returns a copy, so the caller can use the text after choice_mutex_ is released. Must not be
// called with that mutex held, as it is not recursive.
std::string IbkrTickFeed::State::LocalSymbol() const {
  std::lock_guard lock(choice_mutex_);
  return local_symbol_;
}

void IbkrTickFeed::State::RequestHistories(const Contract& contract,
                                           const std::vector<int>& side_ids) {
  if (timeframe_) {
    core::HistoryRequestPlan plan = core::HistoryRequestPlanner::Plan(
        cache_.get(), instrument_.Symbol, LocalSymbol(), *timeframe_, history_days_,
        instrument_.TickSize, NowSeconds());
    // Without a gap from the plan the whole of history_days_ is asked for.
    const std::string duration = plan.GapDuration.value_or(TwsBars::DurationFor(history_days_));
    {
      std::lock_guard lock(side_mutex_);
      // Kept before the request goes out: the answer ends on the reader thread, where
      // EndMainHistory reads the plan.
      main_plan_ = std::move(plan);
    }
    gateway_.RequestHistoricalBars(main_id_, contract, duration,
                                   std::string(timeframe_->IbBarSize));
  }
  // Copied under the lock and sent after it, so the reader thread is not kept waiting in OnBar
  // while requests go out.
  std::vector<std::pair<int, SideHistory>> sides;
  {
    std::lock_guard lock(side_mutex_);
    for (int id : side_ids) {
      // Gone when the feed was stopped meanwhile.
      if (auto found = side_requests_.find(id); found != side_requests_.end()) {
        sides.emplace_back(id, found->second.Side);
      }
    }
  }
  for (const auto& [id, side] : sides) {
    gateway_.RequestHistoricalBars(id, contract, TwsBars::DurationFor(side.EffectiveDays()),
                                   std::string(side.Timeframe->IbBarSize));
  }
}

// True means that the request was sent, not that bars came: they reach side.OnHistory later,
// through EndSideHistory. False means no contract is chosen yet or the feed is stopped; a request
// that cannot be sent throws.
bool IbkrTickFeed::State::ReloadHistory(const SideHistory& side, bool store) {
  Contract contract;
  {
    std::lock_guard lock(choice_mutex_);
    if (!contract_) return false;
    contract = *contract_;
  }
  const int id = gateway_.NextRequestId();
  {
    std::lock_guard lock(side_mutex_);
    // Stop clears the flag before it drops the awaited requests under this lock, so no reload
    // registered here outlives it.
    if (!started_) return false;
    // Registered before the request, because OnBar drops bars whose id it does not find.
    side_requests_[id] = SideRequest{side, {}};
    reload_store_[id] = store;
  }
  try {
    gateway_.RequestHistoricalBars(id, contract, TwsBars::DurationFor(side.EffectiveDays()),
                                   std::string(side.Timeframe->IbBarSize));
  } catch (...) {
    std::lock_guard lock(side_mutex_);
    // Nothing will answer an id that was never sent, so both entries are taken back before the
    // error goes on to the caller.
    side_requests_.erase(id);
    reload_store_.erase(id);
    throw;
  }
  return true;
}

void IbkrTickFeed::State::OnBar(int request_id, const TwsBar& bar) {
  // main_id_ is 0 until an id is taken, so without the first test an event with id 0 would pass
  // for the main history.
  if (request_id != 0 && request_id == main_id_.load()) {
    main_bars_.push_back(bar);
    return;
  }
  {
    std::lock_guard lock(liquidity_mutex_);
    auto liquidity = liquidity_requests_.find(request_id);
    if (liquidity != liquidity_requests_.end()) {
      // The last bar of the answer is the most recent day.
      volumes_[liquidity->second] = bar.Volume;
      return;
    }
  }
  std::lock_guard lock(side_mutex_);
  auto side = side_requests_.find(request_id);
  if (side != side_requests_.end()) side->second.Bars.push_back(bar);
}

void IbkrTickFeed::State::OnBarsEnded(int request_id) {
  if (request_id != 0 && request_id == main_id_.load()) {
    EndMainHistory();
    return;
  }
  // Carries the candidates out of the locked block, so DecideByLiquidity runs without
  // liquidity_mutex_ held.
  std::optional<std::vector<FrontMonth::Candidate>> decide_with;
  {
    std::lock_guard lock(liquidity_mutex_);
    auto liquidity = liquidity_requests_.find(request_id);
    if (liquidity != liquidity_requests_.end()) {
      liquidity_requests_.erase(liquidity);
      // The last answer outstanding decides. With three requests, the first two ends leave entries
      // in the map and return; the third empties it. Once decided_ is set, a late end is only
      // crossed off.
      if (liquidity_requests_.empty() && !decided_) {
        decide_with = ContractLiquidity::Nearest(candidates_);
      } else {
        return;
      }
    }
  }
  if (decide_with) {
    DecideByLiquidity(*decide_with);
    return;
  }
  EndSideHistory(request_id);
}

// Keeps the order of the bars but may return fewer: a bar that ToCandle gives no candle for is
// skipped.
std::vector<core::FootprintCandle> IbkrTickFeed::State::Candles(
    const std::vector<TwsBar>& bars, const core::Timeframe& timeframe) const {
  std::vector<core::FootprintCandle> candles;
  candles.reserve(bars.size());
  for (const TwsBar& bar : bars) {
    if (auto candle = TwsBars::ToCandle(bar, timeframe, instrument_.TickSize)) {
      candles.push_back(std::move(*candle));
    }
  }
  return candles;
}

// Uses cache_ unchecked, so callers test it first.
void IbkrTickFeed::State::Store(const core::Timeframe& timeframe,
                                const std::vector<core::FootprintCandle>& candles,
                                double covered_from) const {
  // A cache that cannot be written costs the next start a download, never this delivery.
  try {
    cache_->Store(instrument_.Symbol, LocalSymbol(), timeframe, candles, covered_from,
                  std::nullopt);
  } catch (...) {
    core::AppLog::Warning("No se pudo guardar el historial de " + instrument_.Symbol + " " +
                              std::string(timeframe.Code),
                          std::current_exception());
  }
}

void IbkrTickFeed::State::EndMainHistory() {
  std::vector<TwsBar> bars;
  // Leaves main_bars_ empty for whatever is received next.
  bars.swap(main_bars_);
  std::vector<core::FootprintCandle> candles = Candles(bars, *timeframe_);
  core::HistoryRequestPlan plan;
  {
    std::lock_guard lock(side_mutex_);
    if (main_plan_) plan = *main_plan_;
  }
  // Only the downloaded candles are stored, not the cached ones, and before the merge, which moves
  // them away. An empty download stores nothing, yet the cached candles can still be delivered.
  if (cache_ && !candles.empty()) Store(*timeframe_, candles, plan.WindowStart);
  const core::SharedCandles merged = core::HistoryRequestPlanner::Merge(
      plan.Cached, std::make_shared<const std::vector<core::FootprintCandle>>(std::move(candles)));
  if (!merged->empty()) on_history_(*merged);
}

void IbkrTickFeed::State::EndSideHistory(int request_id) {
  SideHistory side;
  std::vector<TwsBar> bars;
  bool store = false;
  {
    std::lock_guard lock(side_mutex_);
    auto found = side_requests_.find(request_id);
    if (found == side_requests_.end()) return;
    side = found->second.Side;
    bars.swap(found->second.Bars);
    // Only reloads have an entry here. They are removed once answered, while a pane's initial
    // request stays registered with its bars taken out and is not stored.
    if (auto reload = reload_store_.find(request_id); reload != reload_store_.end()) {
      store = reload->second;
      reload_store_.erase(reload);
      side_requests_.erase(found);
    }
  }
  std::vector<core::FootprintCandle> candles = Candles(bars, *side.Timeframe);
  if (candles.empty()) return;
  if (store && cache_) {
    // The coverage reaches back from now by the days asked for: 5 effective days give now minus 5
    // times SecondsPerDay, even if the first candle is later.
    Store(
        *side.Timeframe, candles,
        NowSeconds() - static_cast<double>(side.EffectiveDays()) * core::Timeframe::SecondsPerDay);
  }
  // Called after side_mutex_ is released, so the handler may itself ask for a reload.
  if (side.OnHistory && *side.OnHistory) (*side.OnHistory)(std::move(candles));
}

}  // namespace vc::ibkr
