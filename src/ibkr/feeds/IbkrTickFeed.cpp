/*
 * Runs a chart's feed as a chain of gateway answers. Start asks for contract details, OnDetails
 * collects them, and OnDetailsEnded either chooses at once or first measures daily volumes.
 * Proceed then subscribes, announces the contract and requests histories. IbkrTickFeed connects
 * the signals, while the shared State does the work on whichever thread delivers. liquidity_mutex_
 * guards the choice, choice_mutex_ sets Subscribe against Stop, and side_mutex_ guards the side
 * requests; Subscribe takes side_mutex_ inside choice_mutex_, an order to keep.
 */
#include "ibkr/feeds/IbkrTickFeed.h"

#include <utility>

#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"
#include "ibkr/contracts/ContractLiquidity.h"
#include "ibkr/contracts/FrontContractResolver.h"
#include "ibkr/feeds/IbkrTickFeedState.h"
#include "ibkr/feeds/TwsBars.h"

namespace vc::ibkr {

IbkrTickFeed::IbkrTickFeed(TwsGateway& gateway, core::Instrument instrument, TickHandler on_tick,
                           QuoteHandler on_quote, Today today, const core::Timeframe* timeframe,
                           int history_days, HistoryHandler on_history,
                           std::vector<SideHistory> side_histories,
                           std::shared_ptr<const core::IHistoryCache> cache)
    : state_(std::make_shared<State>(gateway, std::move(instrument), std::move(on_tick),
                                     std::move(on_quote), std::move(today), timeframe, history_days,
                                     std::move(on_history), std::move(side_histories),
                                     std::move(cache))),
      gateway_(gateway) {}

IbkrTickFeed::~IbkrTickFeed() { Stop(); }

void IbkrTickFeed::OnFailed(FailedHandler handler) { state_->Failed = std::move(handler); }

void IbkrTickFeed::OnContractResolved(ResolvedHandler handler) {
  state_->Resolved = std::move(handler);
}

void IbkrTickFeed::SetLiquidityWait(std::chrono::milliseconds wait) {
  state_->LiquidityWait = wait;
}

void IbkrTickFeed::Start() {
  // If the request below throws, started_ stays true, so Stop or the destructor still disconnects
  // the handlers.
  if (!std::exchange(started_, true)) {
    // The handlers hold the state: one still running after Stop finds it alive.
    const std::shared_ptr<State> state = state_;
    TwsGateway* gateway = &gateway_;
    // Direct delivery runs the handlers on the emitting thread, without passing through an event
    // loop.
    const auto direct = Qt::DirectConnection;
    // Connected before the request goes out, so the first answer finds its handler. The array in
    // the header has room for exactly these six.
    connections_ = {
        QObject::connect(
            gateway, &TwsGateway::ContractDetailsReceived, gateway,
            [state](int id, const ContractDetails& details) { state->OnDetails(id, details); },
            direct),
        QObject::connect(
            gateway, &TwsGateway::ContractDetailsEnded, gateway,
            [state](int id) { state->OnDetailsEnded(id); }, direct),
        QObject::connect(
            gateway, &TwsGateway::TradeReceived, gateway,
            [state](int id, const TwsTrade& trade) { state->OnTrade(id, trade); }, direct),
        QObject::connect(
            gateway, &TwsGateway::QuoteReceived, gateway,
            [state](int id, const TwsQuote& quote) { state->OnQuote(id, quote); }, direct),
        QObject::connect(
            gateway, &TwsGateway::HistoricalBarReceived, gateway,
            [state](int id, const TwsBar& bar) { state->OnBar(id, bar); }, direct),
        QObject::connect(
            gateway, &TwsGateway::HistoricalBarsEnded, gateway,
            [state](int id, const std::string&, const std::string&) { state->OnBarsEnded(id); },
            direct),
    };
    state_->Start();
  }
}

void IbkrTickFeed::Stop() {
  // Makes a second Stop, such as the destructor's after an explicit one, do nothing.
  if (!std::exchange(started_, false)) return;
  // Cuts off new deliveries before the state is torn down.
  for (QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
  state_->Stop();
}

bool IbkrTickFeed::ReloadHistory(const SideHistory& side, bool store) {
  return state_->ReloadHistory(side, store);
}

// timeframe_ tests on_history before on_history_ moves it away, so it must be declared earlier in
// the class. Without a handler it is null, and Subscribe takes no request id for a main history.
IbkrTickFeed::State::State(TwsGateway& gateway, core::Instrument instrument, TickHandler on_tick,
                           QuoteHandler on_quote, Today today, const core::Timeframe* timeframe,
                           int history_days, HistoryHandler on_history,
                           std::vector<SideHistory> side_histories,
                           std::shared_ptr<const core::IHistoryCache> cache)
    : gateway_(gateway),
      instrument_(std::move(instrument)),
      on_tick_(std::move(on_tick)),
      on_quote_(std::move(on_quote)),
      today_(std::move(today)),
      timeframe_(on_history ? timeframe : nullptr),
      history_days_(history_days > 0 ? history_days
                                     : (timeframe ? timeframe->DefaultHistoryDays : 0)),
      on_history_(std::move(on_history)),
      side_histories_(std::move(side_histories)),
      cache_(std::move(cache)) {}

void IbkrTickFeed::State::Start() {
  started_ = true;
  const int id = gateway_.NextRequestId();
  // Stored before sending, because the answer may arrive on another thread before the request call
  // returns.
  details_id_ = id;
  gateway_.RequestContractDetails(id, FrontContractResolver::ContractOf(instrument_));
}

void IbkrTickFeed::State::Stop() {
  // Cleared before choice_mutex_ is taken. A Subscribe already inside the lock finishes and leaves
  // its ids to be cancelled below; a later one sees the flag and gives up.
  started_ = false;
  {
    std::lock_guard lock(liquidity_mutex_);
    core::TimerThread::Shared().Cancel(liquidity_timer_);
  }
  {
    std::lock_guard lock(choice_mutex_);
    // Zero means no subscription. The exchange hands over the ids to cancel and also makes late
    // quotes fail the id test in OnQuote.
    const int ids[] = {all_last_id_.exchange(0), bid_ask_id_.exchange(0)};
    std::shared_ptr<EClientSocket> client;
    try {
      client = gateway_.Client();
    } catch (const core::InvalidOperationError&) {
      // Without a connection there is no subscription left to cancel.
    }
    for (int id : ids) {
      if (client && id != 0) client->cancelTickByTickData(id);
    }
  }
  {
    // What the side histories and reloads still await reaches nobody now: their receivers go.
    std::lock_guard lock(side_mutex_);
    side_requests_.clear();
    reload_store_.clear();
  }
  last_bid_ = kUnknown;
  last_ask_ = kUnknown;
}

void IbkrTickFeed::State::OnDetails(int request_id, const ContractDetails& details) {
  if (request_id != details_id_.load()) return;
  // Candidates are added on the gateway's thread but may be read on the timer thread when the wait
  // runs out.
  std::lock_guard lock(liquidity_mutex_);
  candidates_.push_back({details.Contract.ConId, details.Contract.LocalSymbol,
                         details.Contract.LastTradeDateOrContractMonth});
}

// The caller holds liquidity_mutex_, which covers candidates_.
std::optional<FrontMonth::Candidate> IbkrTickFeed::State::ChooseAtOnceLocked() const {
  if (instrument_.IsStock()) {
    if (candidates_.empty()) return std::nullopt;
    return candidates_.front();
  }
  return FrontMonth::Pick(candidates_, TodayDate(), FrontMonth::RollDays);
}

void IbkrTickFeed::State::OnDetailsEnded(int request_id) {
  if (request_id != details_id_.load()) return;
  std::optional<FrontMonth::Candidate> chosen;
  {
    std::lock_guard lock(liquidity_mutex_);
    const std::vector<FrontMonth::Candidate> nearest =
        instrument_.IsStock() ? std::vector<FrontMonth::Candidate>()
                              : ContractLiquidity::Nearest(candidates_);
    // Volumes are worth comparing between two or more dated contracts. A stock leaves the list
    // empty and, like a lone future, is chosen at once.
    if (nearest.size() >= 2) {
      // A choice by liquidity is made once per feed.
      if (!decided_) MeasureLiquidityLocked(nearest);
      return;
    }
    decided_ = true;
    chosen = ChooseAtOnceLocked();
  }
  // Called after the lock is released, since it runs the owner's handlers and takes other locks.
  Proceed(chosen);
}

void IbkrTickFeed::State::MeasureLiquidityLocked(
    const std::vector<FrontMonth::Candidate>& nearest) {
  // The wait starts first, so a request that cannot be sent still ends in a choice.
  const std::weak_ptr<State> weak = weak_from_this();
  liquidity_timer_ = core::TimerThread::Shared().After(LiquidityWait, [weak, nearest] {
    if (std::shared_ptr<State> state = weak.lock()) state->DecideByLiquidity(nearest);
  });
  for (const FrontMonth::Candidate& candidate : nearest) {
    const int id = gateway_.NextRequestId();
    // Recorded before the request is sent, so a bar arriving under this id can be traced to its
    // contract.
    liquidity_requests_[id] = candidate.ConId;
    Contract contract;
    contract.ConId = candidate.ConId;
    contract.Exchange = instrument_.Exchange;
    gateway_.RequestHistoricalBars(id, contract, "2 D", "1 day");
  }
}

void IbkrTickFeed::State::DecideByLiquidity(const std::vector<FrontMonth::Candidate>& nearest) {
  std::optional<FrontMonth::Candidate> chosen;
  {
    std::lock_guard lock(liquidity_mutex_);
    // The first decision stands, and a feed stopped during the wait makes none.
    if (decided_ || !started_) return;
    decided_ = true;
    core::TimerThread::Shared().Cancel(liquidity_timer_);
    // Volumes of 900 for the nearest contract and 15,000 for the next choose the next one,
    // although it expires later.
    chosen = ContractLiquidity::MostLiquid(nearest, volumes_);
    // Without any volume the expiry rule decides, over the full list of candidates and not just
    // the nearest.
    if (!chosen) chosen = ChooseAtOnceLocked();
  }
  Proceed(chosen);
}

void IbkrTickFeed::State::Proceed(const std::optional<FrontMonth::Candidate>& chosen) {
  // A quick way out only; the check that counts is repeated under the lock in Subscribe.
  if (!started_) return;
  if (!chosen) {
    if (Failed) {
      Failed("IBKR no devolvió contratos para " + instrument_.Symbol + " en " +
             instrument_.Exchange);
    }
    return;
  }
  Contract contract;
  contract.ConId = chosen->ConId;
  contract.Exchange = instrument_.Exchange;
  // Subscribed before the contract is announced: a gateway lost meanwhile ends in Failed, never
  // in a chart that names its contract and waits for trades nobody asked for.
  std::vector<int> side_ids;
  try {
    if (!Subscribe(contract, chosen->LocalSymbol, side_ids)) return;  // stopped meanwhile
  } catch (...) {
    Fail(std::current_exception());
    return;
  }
  // Announced once Subscribe has released its locks.
  if (Resolved) Resolved(chosen->ConId, chosen->LocalSymbol);
  try {
    RequestHistories(contract, side_ids);
  } catch (...) {
    // This failure follows the announcement, so one start can raise both Resolved and Failed.
    Fail(std::current_exception());
  }
}

bool IbkrTickFeed::State::Subscribe(const Contract& contract, const std::string& local_symbol,
                                    std::vector<int>& side_ids) {
  std::lock_guard lock(choice_mutex_);
  // Checked under the lock that Stop takes to collect the ids, so no subscription can slip in
  // behind a finished Stop.
  if (!started_) return false;
  const int all_last = gateway_.NextRequestId();
  const int bid_ask = gateway_.NextRequestId();
  const int main = timeframe_ ? gateway_.NextRequestId() : 0;
  for (size_t i = 0; i < side_histories_.size(); ++i) side_ids.push_back(gateway_.NextRequestId());
  // Fetched before any id is stored: if the connection is gone, this throws and leaves no
  // subscription recorded.
  std::shared_ptr<EClientSocket> client = gateway_.Client();
  // Both ids are published before their requests, so the first tick already matches.
  all_last_id_ = all_last;
  bid_ask_id_ = bid_ask;
  client->reqTickByTickData(all_last, contract, "AllLast", 0, false);
  client->reqTickByTickData(bid_ask, contract, "BidAsk", 0, false);
  contract_ = contract;
  local_symbol_ = local_symbol;
  main_id_ = main;
  std::lock_guard sides(side_mutex_);
  for (size_t i = 0; i < side_ids.size(); ++i) {
    // The two lists run in step: side_ids[i] is the request for side_histories_[i].
    side_requests_[side_ids[i]] = SideRequest{side_histories_[i], {}};
  }
  return true;
}

void IbkrTickFeed::State::Fail(const std::exception_ptr& error) {
  // Hands on the message alone; without a handler the error ends here.
  if (Failed) Failed(core::ExceptionMessage(error));
}

void IbkrTickFeed::State::OnQuote(int request_id, const TwsQuote& quote) {
  if (request_id != bid_ask_id_.load(std::memory_order_relaxed)) return;
  double bid = last_bid_.load(std::memory_order_relaxed);
  double ask = last_ask_.load(std::memory_order_relaxed);
  // A price of 0 or less leaves that side as it was. After 5300.25 / 5300.50, a quote of 0 /
  // 5300.75 is passed on as 5300.25 / 5300.75.
  if (quote.Bid > 0) {
    bid = quote.Bid;
    last_bid_.store(bid, std::memory_order_relaxed);
  }
  if (quote.Ask > 0) {
    ask = quote.Ask;
    last_ask_.store(ask, std::memory_order_relaxed);
  }
  // NaN marks a side not yet seen, so the handler waits until both are known.
  if (!std::isnan(bid) && !std::isnan(ask) && on_quote_) on_quote_(bid, ask);
}

}  // namespace vc::ibkr
