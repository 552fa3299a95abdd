#pragma once

#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/marketdata/HistoryRequestPlanner.h"
#include "core/util/TimerThread.h"
#include "ibkr/contracts/FrontMonth.h"
#include "ibkr/feeds/IbkrTickFeed.h"
#include "ibkr/gateway/TwsGateway.h"

namespace vc::ibkr {

// What a feed shares with the gateway's handlers and the liquidity timer: they hold it, so it
// outlives the feed while one of them still runs.
class IbkrTickFeed::State : public std::enable_shared_from_this<State> {
 public:
  State(TwsGateway& gateway, core::Instrument instrument, TickHandler on_tick,
        QuoteHandler on_quote, Today today, const core::Timeframe* timeframe, int history_days,
        HistoryHandler on_history, std::vector<SideHistory> side_histories,
        std::shared_ptr<const core::IHistoryCache> cache);

  // The gateway's events, on its reader thread.
  void OnDetails(int request_id, const ContractDetails& details);
  void OnDetailsEnded(int request_id);
  void OnTrade(int request_id, const TwsTrade& trade) {
    if (request_id != all_last_id_.load(std::memory_order_relaxed) || !(trade.Size > 0)) return;
    core::Tick tick;
    tick.Timestamp = static_cast<double>(trade.Time);
    tick.Price = trade.Price;
    tick.Size = trade.Size;
    if (const double bid = last_bid_.load(std::memory_order_relaxed); !std::isnan(bid))
      tick.Bid = bid;
    if (const double ask = last_ask_.load(std::memory_order_relaxed); !std::isnan(ask))
      tick.Ask = ask;
    on_tick_(tick);
  }
  void OnQuote(int request_id, const TwsQuote& quote);
  void OnBar(int request_id, const TwsBar& bar);
  void OnBarsEnded(int request_id);

  void Start();
  void Stop();
  bool ReloadHistory(const SideHistory& side, bool store);

  FailedHandler Failed;
  ResolvedHandler Resolved;
  std::chrono::milliseconds LiquidityWait = DefaultLiquidityWait;

 private:
  // A history download of a side pane and the bars received for it.
  struct SideRequest {
    SideHistory Side;
    std::vector<TwsBar> Bars;
  };

  static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

  std::optional<FrontMonth::Candidate> ChooseAtOnceLocked() const;
  void MeasureLiquidityLocked(const std::vector<FrontMonth::Candidate>& nearest);
  void DecideByLiquidity(const std::vector<FrontMonth::Candidate>& nearest);
  void Proceed(const std::optional<FrontMonth::Candidate>& chosen);
  // Takes the request ids and subscribes to the contract's trades and quotes, the side histories
  // registered under the ids in side_ids; false, doing nothing, once stopped. Throws when the
  // gateway is not connected.
  bool Subscribe(const Contract& contract, const std::string& local_symbol,
                 std::vector<int>& side_ids);
  // Raises Failed with the error's text.
  void Fail(const std::exception_ptr& error);
  void RequestHistories(const Contract& contract, const std::vector<int>& side_ids);
  void EndMainHistory();
  void EndSideHistory(int request_id);
  std::vector<core::FootprintCandle> Candles(const std::vector<TwsBar>& bars,
                                             const core::Timeframe& timeframe) const;
  void Store(const core::Timeframe& timeframe, const std::vector<core::FootprintCandle>& candles,
             double covered_from) const;
  std::string LocalSymbol() const;
  QDate TodayDate() const { return today_ ? today_() : QDate::currentDate(); }

  TwsGateway& gateway_;
  const core::Instrument instrument_;
  const TickHandler on_tick_;
  const QuoteHandler on_quote_;
  const Today today_;
  const core::Timeframe* const timeframe_;
  const int history_days_;
  const HistoryHandler on_history_;
  const std::vector<SideHistory> side_histories_;
  const std::shared_ptr<const core::IHistoryCache> cache_;

  std::atomic<bool> started_{false};
  std::atomic<int> details_id_{0};

  // The contracts listed and the choice among them.
  mutable std::mutex liquidity_mutex_;
  std::vector<FrontMonth::Candidate> candidates_;
  bool decided_ = false;
  std::map<int, int> liquidity_requests_;  // request id -> contract id
  std::map<int, double> volumes_;          // contract id -> latest daily volume
  core::TimerThread::Id liquidity_timer_ = 0;

  // The chosen contract; Stop and the subscriptions take turns under it.
  mutable std::mutex choice_mutex_;
  std::optional<Contract> contract_;
  std::string local_symbol_;

  std::atomic<int> all_last_id_{0};
  std::atomic<int> bid_ask_id_{0};
  std::atomic<int> main_id_{0};
  // Only on the reader thread, but for Stop forgetting the quote.
  std::atomic<double> last_bid_{kUnknown};
  std::atomic<double> last_ask_{kUnknown};
  std::vector<TwsBar> main_bars_;  // reader thread only

  mutable std::mutex side_mutex_;
  std::optional<core::HistoryRequestPlan> main_plan_;
  std::map<int, SideRequest> side_requests_;
  std::map<int, bool> reload_store_;  // reloads: request id -> store in the cache
};

}  // namespace vc::ibkr
