#include "ibkr/gateway/TwsGateway.h"

#include <QLocale>
#include <QThreadPool>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"
#include "core/util/NumberFormat.h"
#include "ibkr/gateway/TwsOrders.h"
#include "ibkr/gateway/TwsPacingException.h"
#include "ibkr/twsapi/EReader.h"
#include "ibkr/twsapi/EReaderMonitorSignal.h"

namespace vc::ibkr {

namespace {

constexpr const char* kNotConnected = "Sin conexión con el IB Gateway";

}  // namespace

int64_t TwsGateway::SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One connection's client with the signal its reader issues. Shared: a request that took the
// client keeps it alive while it sends, even when a reconnect has replaced it meanwhile.
struct TwsGateway::Link {
  explicit Link(EWrapper* wrapper) : Client(wrapper, &Signal) {}
  EReaderMonitorSignal Signal;
  EClientSocket Client;
};

// The reader of one connection and the thread that processes what it reads. Owned by the
// gateway alone and destroyed only once the thread has been joined.
struct TwsGateway::ReaderRun {
  std::shared_ptr<Link> Connection;  // first: outlives the reader built on its client
  std::unique_ptr<EReader> Reader;
  std::thread Thread;
};

TwsGateway::TwsGateway(TwsConnectionSettings settings, std::optional<QTimeZone> time_zone,
                       bool data_only, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      time_zone_(time_zone.value_or(QTimeZone::systemTimeZone())),
      data_only_(data_only),
      account_(settings_.Account) {}

TwsGateway::~TwsGateway() {
  Disconnect();
  std::vector<std::unique_ptr<ReaderRun>> runs;
  {
    std::lock_guard lock(link_mutex_);
    runs.swap(runs_);
  }
  for (auto& run : runs) run->Thread.join();
  runs.clear();
  CancelPendingTrades();
}

TwsConnectionState TwsGateway::State() const {
  std::lock_guard lock(state_mutex_);
  return state_;
}

void TwsGateway::SetState(TwsConnectionState state) {
  {
    std::lock_guard lock(state_mutex_);
    if (state_ == state) return;
    state_ = state;
  }
  emit StateChanged(state);
}

std::shared_ptr<EClientSocket> TwsGateway::CurrentClient() const {
  std::lock_guard lock(link_mutex_);
  return link_ ? std::shared_ptr<EClientSocket>(link_, &link_->Client) : nullptr;
}

std::shared_ptr<EClientSocket> TwsGateway::Client() const {
  std::shared_ptr<EClientSocket> client = CurrentClient();
  if (!client || !client->IsConnected() || State() != TwsConnectionState::Connected) {
    throw core::InvalidOperationError(kNotConnected);
  }
  return client;
}

void TwsGateway::Connect() {
  if (State() != TwsConnectionState::Disconnected) return;
  RetireEarlierConnections();
  {
    std::lock_guard lock(state_mutex_);
    if (state_ != TwsConnectionState::Disconnected) return;
    state_ = TwsConnectionState::Connecting;
  }
  emit StateChanged(TwsConnectionState::Connecting);

  auto link = std::make_shared<Link>(this);
  {
    std::lock_guard lock(link_mutex_);
    link_ = link;  // published first, so a Disconnect meanwhile cancels the handshake
  }
  // A failure is reported through error (code 502), which also sets the state.
  if (!link->Client.eConnect(settings_.Host, settings_.Port, settings_.ClientId)) {
    SetState(TwsConnectionState::Disconnected);
    return;
  }
  auto run = std::make_unique<ReaderRun>();
  run->Connection = link;
  run->Reader = std::make_unique<EReader>(&link->Client, &link->Signal);
  run->Reader->Start();
  run->Thread = std::thread(&TwsGateway::ReadLoop, this, std::ref(*run));
  std::lock_guard lock(link_mutex_);
  runs_.push_back(std::move(run));
}

void TwsGateway::RetireEarlierConnections() {
  // The last client may still be connected when the state went to Disconnected without it
  // (error 502 from TWS): end it before its reader is joined. Its connectionClosed, if still
  // due, arrives here, while the state is still Disconnected.
  if (std::shared_ptr<EClientSocket> client = CurrentClient(); client && client->IsConnected()) {
    client->eDisconnect();
  }
  std::vector<std::unique_ptr<ReaderRun>> finished;
  {
    std::lock_guard lock(link_mutex_);
    for (auto it = runs_.begin(); it != runs_.end();) {
      // A reconnect from a handler on the old reader thread cannot wait for itself.
      if ((*it)->Thread.get_id() == std::this_thread::get_id()) {
        ++it;
        continue;
      }
      finished.push_back(std::move(*it));
      it = runs_.erase(it);
    }
  }
  for (auto& run : finished) run->Thread.join();
}

void TwsGateway::Disconnect() {
  if (std::shared_ptr<EClientSocket> client = CurrentClient()) client->eDisconnect();
  SetState(TwsConnectionState::Disconnected);
}

void TwsGateway::ReadLoop(ReaderRun& run) {
  core::AppLog::SetCurrentThreadName("TWS reader");
  EClientSocket& client = run.Connection->Client;
  while (client.IsConnected()) {
    run.Connection->Signal.waitForSignal();
    try {
      run.Reader->processMsgs();
    } catch (...) {
      const std::exception_ptr failure = std::current_exception();
      core::AppLog::Warning("Error leyendo del Gateway", failure);
      try {
        emit MessageReceived(
            TwsMessage{-1, 0, "Error leyendo del Gateway: " + core::ExceptionMessage(failure)});
      } catch (...) {
        core::AppLog::Uncaught("TWS reader", std::current_exception());
      }
    }
  }
}

int TwsGateway::NextRequestId() { return next_request_id_.fetch_add(1) + 1; }

std::string TwsGateway::Account() const {
  std::lock_guard lock(account_mutex_);
  return account_;
}

std::vector<std::string> TwsGateway::ManagedAccounts() const {
  std::lock_guard lock(account_mutex_);
  return managed_accounts_;
}

void TwsGateway::SetOrderDispatcher(core::IbOrderDispatcher dispatcher) {
  std::lock_guard lock(dispatcher_mutex_);
  dispatcher_ = std::move(dispatcher);
}

void TwsGateway::Dispatch(core::IbOrderAction action) {
  core::IbOrderDispatcher dispatcher;
  {
    std::lock_guard lock(dispatcher_mutex_);
    dispatcher = dispatcher_;
  }
  if (dispatcher) dispatcher(std::move(action));
}

int32_t TwsGateway::NextOrderId() {
  Client();
  return next_order_id_.fetch_add(1);
}

void TwsGateway::PlaceOrder(const core::IbOrderTicket& ticket) {
  using core::NumberFormat::General;
  core::AppLog::Info("ORDEN enviada al Gateway: id " + std::to_string(ticket.OrderId) + " conId " +
                     std::to_string(ticket.ConId) + " " + ticket.Action + " " +
                     std::to_string(ticket.TotalQuantity) + " " + ticket.OrderType + " lmt " +
                     General(ticket.LmtPrice) + " aux " + General(ticket.AuxPrice) + " oca " +
                     ticket.OcaGroup + " ref " + ticket.OrderRef);
  SendOrder(ticket);
}

void TwsGateway::SendOrder(const core::IbOrderTicket& ticket) {
  const std::string& exchange = ticket.Exchange.empty() ? settings_.Exchange : ticket.Exchange;
  Client()->placeOrder(ticket.OrderId, TwsOrders::ContractFor(ticket.ConId, exchange),
                       TwsOrders::ToTwsOrder(ticket, Account()));
}

void TwsGateway::CancelOrder(int32_t order_id) {
  core::AppLog::Info("ORDEN cancelada en el Gateway: id " + std::to_string(order_id));
  Client()->cancelOrder(order_id, OrderCancel{});
}

void TwsGateway::RequestAllOpenOrders() { Client()->reqAllOpenOrders(); }

void TwsGateway::RequestExecutions() {
  {
    std::lock_guard lock(executions_mutex_);
    executions_.clear();
  }
  Client()->reqExecutions(kExecutionsRequestId, ExecutionFilter{});
}

void TwsGateway::RefreshPositions() {
  std::shared_ptr<EClientSocket> client = Client();
  client->cancelPositions();
  client->reqPositions();
}

void TwsGateway::RequestContractDetails(int request_id, const Contract& contract) {
  Client()->reqContractDetails(request_id, contract);
}

void TwsGateway::RequestHistoricalBars(int request_id, const Contract& contract,
                                       const std::string& duration, const std::string& bar_size) {
  Client()->reqHistoricalData(request_id, contract, "", duration, bar_size, "TRADES", 0, 2, false,
                              {});
}

void TwsGateway::RequestMarketData(int request_id, const Contract& contract) {
  Client()->reqMktData(request_id, contract, "", false, false, {});
}

void TwsGateway::MeasureLatency() {
  std::shared_ptr<EClientSocket> client = Client();
  latency_stamp_ns_ = SteadyNanoseconds();
  client->reqCurrentTimeInMillis();
}

void TwsGateway::RequestAccountFigures() {
  std::shared_ptr<EClientSocket> client = CurrentClient();
  if (!client) return;
  const std::string account = Account();
  client->reqAccountSummary(kAccountSummaryRequestId, "All", kAccountSummaryTags);
  if (!account.empty()) client->reqPnL(kPnlRequestId, account, "");
  client->reqAccountUpdates(true, account);
}

void TwsGateway::HandleLinkStatus(int code) {
  switch (code) {
    case 502:
      SetState(TwsConnectionState::Disconnected);
      break;
    case 1100:
      link_to_broker_up_ = false;
      break;
    case 1101:
    case 1102:
      link_to_broker_up_ = true;
      if (std::shared_ptr<EClientSocket> client = CurrentClient()) client->reqPositions();
      Dispatch([](core::IIbOrderCallbacks& router) { router.PollOpenOrders(); });
      break;
    default:
      break;
  }
}

QFuture<std::vector<TwsTrade>> TwsGateway::RequestHistoricalTradesAsync(
    const Contract& contract, double from, std::stop_token cancellation) {
  const int id = NextRequestId();
  auto promise = std::make_shared<QPromise<std::vector<TwsTrade>>>();
  QFuture<std::vector<TwsTrade>> future = promise->future();
  promise->start();
  {
    std::lock_guard lock(pending_mutex_);
    pending_trades_[id] = PendingTrades{promise, nullptr};
  }
  // Runs at once when the cancellation was already requested.
  auto on_stop = std::make_shared<std::stop_callback<std::function<void()>>>(
      cancellation, [this, id] { CompleteTrades(id, TradesCancelled{}); });
  {
    std::lock_guard lock(pending_mutex_);
    auto pending = pending_trades_.find(id);
    if (pending == pending_trades_.end()) return future;  // already cancelled
    pending->second.OnStop = std::move(on_stop);
  }

  const QDateTime start =
      QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(from)), QTimeZone::utc());
  const std::string start_text =
      QLocale::c().toString(start, QStringLiteral("yyyyMMdd-HH:mm:ss")).toStdString();
  try {
    Client()->reqHistoricalTicks(id, contract, start_text, "", 1000, "TRADES", 0, false, {});
  } catch (...) {
    CompleteTrades(id, std::current_exception());
  }
  return future;
}

void TwsGateway::CompleteTrades(int request_id, TradesOutcome outcome) {
  PendingTrades pending;
  {
    std::lock_guard lock(pending_mutex_);
    auto found = pending_trades_.find(request_id);
    if (found == pending_trades_.end()) return;
    pending = std::move(found->second);
    pending_trades_.erase(found);
  }
  // The cancellation hook captures this gateway: released here, it can never fire after the
  // gateway is gone. Inside its own call it cannot be released; it has fired then, and never
  // fires twice, so it goes along with the promise.
  std::shared_ptr<std::stop_callback<std::function<void()>>> hook;
  if (std::holds_alternative<TradesCancelled>(outcome)) {
    hook = std::move(pending.OnStop);
  } else {
    pending.OnStop.reset();
  }
  // Continuations attached without a context run where the promise finishes: never on the
  // reader thread, where they would hold up every tick behind them. The pacing failure is made
  // there too, so it reaches the waiter only through the promise.
  QThreadPool::globalInstance()->start([promise = std::move(pending.Promise),
                                        outcome = std::move(outcome),
                                        hook = std::move(hook)]() mutable {
    if (auto* trades = std::get_if<std::vector<TwsTrade>>(&outcome)) {
      promise->addResult(std::move(*trades));
    } else if (auto* paced = std::get_if<TradesPaced>(&outcome)) {
      promise->setException(std::make_exception_ptr(TwsPacingException(paced->Text)));
    } else if (auto* failure = std::get_if<std::exception_ptr>(&outcome)) {
      promise->setException(*failure);
    } else {
      promise->future().cancel();
    }
    promise->finish();
  });
}

void TwsGateway::CancelPendingTrades() {
  std::map<int, PendingTrades> pending;
  {
    std::lock_guard lock(pending_mutex_);
    pending.swap(pending_trades_);
  }
  for (auto& [id, request] : pending) {
    request.OnStop.reset();  // waits for a cancellation running elsewhere, which finds nothing
    request.Promise->future().cancel();
    request.Promise->finish();
  }
}

}  // namespace vc::ibkr
