#pragma once

#include <QDate>
#include <QMetaObject>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/marketdata/IHistoryCache.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Tick.h"
#include "core/marketdata/Timeframe.h"
#include "ibkr/feeds/SideHistory.h"

namespace vc::ibkr {

class TwsGateway;

// One chart's live data and history from one gateway: it resolves the instrument to one
// contract (the most liquid of the nearest futures, else the front month), subscribes to its
// tick-by-tick trades and best bid and offer, turns each trade into a Tick carrying the last
// known bid and ask, and downloads the history of the chart's timeframe (only what the bar cache
// lacks) and of the side panes' timeframes.
//
// Threads: Start, Stop and ReloadHistory run on the owner's thread. Ticks, quotes, histories and
// the events arrive on the gateway's reader thread, except a contract chosen when the liquidity
// wait runs out, which proceeds (events included) on the shared timer thread. The tick path
// allocates nothing; the tick handler must only hand the tick on. After Stop, a handler already
// running may still finish. A feed serves one start: the contract it chose stays chosen.
class IbkrTickFeed {
 public:
  using TickHandler = std::function<void(const core::Tick&)>;
  using QuoteHandler = std::function<void(double bid, double ask)>;
  using Today = std::function<QDate()>;
  using FailedHandler = std::function<void(const std::string& text)>;
  using ResolvedHandler = std::function<void(int con_id, const std::string& local_symbol)>;

  static constexpr std::chrono::seconds DefaultLiquidityWait{10};

  // No today: the local date. No timeframe or no history handler: no main history; history
  // days of 0 or less: the timeframe's default depth. No cache: history is always downloaded
  // in full and never stored. The gateway (and the cache) must outlive the feed.
  IbkrTickFeed(TwsGateway& gateway, core::Instrument instrument, TickHandler on_tick,
               QuoteHandler on_quote, Today today = {}, const core::Timeframe* timeframe = nullptr,
               int history_days = 0, HistoryHandler on_history = {},
               std::vector<SideHistory> side_histories = {},
               std::shared_ptr<const core::IHistoryCache> cache = nullptr);
  // Stops the feed.
  ~IbkrTickFeed();
  IbkrTickFeed(const IbkrTickFeed&) = delete;
  IbkrTickFeed& operator=(const IbkrTickFeed&) = delete;

  // The events, each raised at most once per start; set them before Start. ContractResolved
  // comes once the contract's trades and quotes are asked for; Failed when no contract is
  // listed, or with the gateway's reason when they cannot be asked for.
  void OnFailed(FailedHandler handler);
  void OnContractResolved(ResolvedHandler handler);
  // How long daily volumes are awaited before the front month is taken; set before Start.
  void SetLiquidityWait(std::chrono::milliseconds wait);

  // Asks for the instrument's contracts; does nothing when started. Throws the gateway's
  // "Sin conexión con el IB Gateway" when it is not connected.
  void Start();
  // Cancels the tick-by-tick subscriptions, forgets the quote and lets go of the side histories
  // and reloads still awaited; history requests are not cancelled at the gateway.
  void Stop();
  // Downloads one side history again, storing it in the cache when asked; false before a
  // contract was subscribed to and once stopped.
  bool ReloadHistory(const SideHistory& side, bool store);

 private:
  class State;

  std::shared_ptr<State> state_;
  TwsGateway& gateway_;
  bool started_ = false;
  std::array<QMetaObject::Connection, 6> connections_;
};

}  // namespace vc::ibkr
