/*
 * Runs option orders over one gateway connection by turning each public request into a job for a
 * single worker thread. Submit connects if needed, resolves a contract id per leg, builds the
 * contract, registers the order and sends it, then blocks until a callback fills in the outcome or
 * the time runs out. The worker and the callbacks share the pending maps, the link and the
 * order-id state under one mutex, and a condition variable wakes the worker. Anything a callback
 * may answer is registered before its request goes out.
 */
#include "ibkr/options/TwsOptionOrders.h"

#include <QPromise>
#include <type_traits>
#include <utility>

#include "core/options/PutCreditSpread.h"
#include "core/util/AppLog.h"
#include "core/util/AsyncContinuations.h"
#include "core/util/Errors.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"
#include "core/util/UncaughtExceptions.h"
#include "ibkr/twsapi/EClientSocket.h"
#include "ibkr/twsapi/EReader.h"
#include "ibkr/twsapi/EReaderMonitorSignal.h"

namespace vc::ibkr {

namespace {

constexpr const char* kNotOpened =
    "No se pudo abrir la conexión de órdenes de opciones con el Gateway";
constexpr const char* kNoOrderIds =
    "El Gateway no respondió a la conexión de órdenes de opciones; ¿está su clientId en uso?";

// The option contract of a leg as a contract-details request names it.
Contract LegContract(const core::StrategyLeg& leg) {
  Contract contract;
  contract.Symbol = leg.Underlying;
  contract.SecType = leg.SecType;
  contract.Exchange = leg.Exchange;
  contract.Currency = leg.Currency;
  contract.LastTradeDateOrContractMonth = leg.Expiry;
  contract.Strike = leg.Strike;
  // Any right other than Put is sent as a call.
  contract.Right = leg.Right == core::OptionRight::Put ? "P" : "C";
  contract.Multiplier = core::NumberFormat::Custom(leg.Multiplier, "0.####");
  contract.TradingClass = leg.TradingClass;
  return contract;
}

}  // namespace

// One connection: its client, the reader of its socket and the thread that hands what the
// reader read to the callbacks.
struct TwsOptionOrders::Link {
  explicit Link(EWrapper* wrapper) : Client(wrapper, &Signal) {}
  ~Link() {
    // Destroying a std::thread that is still joinable would end the process. After Retire there is
    // nothing left to join.
    if (Thread.joinable()) Thread.join();
  }
  // Declared before Client, which is built with its address, so it also outlives Client.
  EReaderMonitorSignal Signal;
  EClientSocket Client;
  std::unique_ptr<EReader> Reader;  // once the socket is open; destroyed before the client
  std::thread Thread;
};

TwsOptionOrders::TwsOptionOrders(TwsConnectionSettings settings, TwsOptionOrderWaits waits,
                                 QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      waits_(waits),
      worker_(core::StartThread("TWS option orders", [this] { RunJobs(); })) {}

TwsOptionOrders::~TwsOptionOrders() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a waiter cannot test the flag, miss the notification and then
    // sleep until its deadline.
    closing_ = true;
  }
  changed_.notify_all();
  // Also cuts a handshake in progress short, so the worker is free soon.
  if (std::shared_ptr<Link> link = CurrentLink()) link->Client.eDisconnect();
  // The worker's loop ends only once the queue reports completion, so this has to come before the
  // join.
  jobs_.Complete();
  worker_.join();
  std::shared_ptr<Link> link;
  {
    std::lock_guard lock(mutex_);
    // Taken under the lock but retired outside it: the reader's callbacks lock the same mutex, and
    // joining that thread while holding it would deadlock.
    link = std::move(link_);
  }
  if (link) Retire(*link);
}

void TwsOptionOrders::RunJobs() {
  std::function<void()> job;
  while (jobs_.WaitToRead() != core::QueueWait::Completed) {
    while (jobs_.TryRead(job)) {
      core::RunCatching(core::UncaughtWhere::OtherThread, job);
      // Frees what the job captured, its promise included, before the worker waits for the next
      // one.
      job = nullptr;
    }
  }
}

template <typename T>
QFuture<T> TwsOptionOrders::Post(std::function<T()> work) {
  // Shared because std::function needs a copyable callable and QPromise can only be moved.
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  QFuture<T> future = promise->future();
  const bool queued = jobs_.TryWrite([promise, work = std::move(work)] {
    try {
      if constexpr (std::is_void_v<T>) {
        work();
      } else {
        promise->addResult(work());
      }
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  // A queue that refuses the job would leave the future unfinished for good, so it is failed here.
  if (!queued) {
    promise->setException(std::make_exception_ptr(core::ObjectDisposedError(ObjectName)));
    promise->finish();
  }
  return core::WithAsyncContinuations(future);
}

template <typename Condition>
bool TwsOptionOrders::WaitUntil(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds wait,
                                Condition condition) {
  // The deadline is fixed once, so wake-ups for other changes do not extend the wait. At the
  // deadline the result is whatever the condition says then.
  const bool met =
      changed_.wait_until(lock, Clock::now() + wait, [&] { return closing_ || condition(); });
  // Tested before the result is used: closing wins even when the condition also holds.
  if (closing_) throw core::ObjectDisposedError(ObjectName);
  return met;
}

std::shared_ptr<TwsOptionOrders::Link> TwsOptionOrders::CurrentLink() const {
  std::lock_guard lock(mutex_);
  // The copy keeps the link alive while the caller uses its client without the lock, even if the
  // worker replaces link_ meanwhile.
  return link_;
}

bool TwsOptionOrders::IsConnected() const {
  std::shared_ptr<Link> link;
  {
    std::lock_guard lock(mutex_);
    // An open socket is not enough: until the first order id arrives, next_order_id_ does not
    // belong to this connection.
    if (order_ids_ != OrderIds::Received) return false;
    link = link_;
  }
  return link && link->Client.IsConnected();
}

QFuture<void> TwsOptionOrders::EnsureConnectedAsync() {
  return Post<void>([this] { EnsureConnected(); });
}

QFuture<int> TwsOptionOrders::ResolveAsync(core::StrategyLeg leg) {
  return Post<int>([this, leg = std::move(leg)] { return Resolve(leg); });
}

QFuture<OptionOrderOutcome> TwsOptionOrders::SubmitAsync(core::OptionOrderPlan plan,
                                                         double limit_price, bool what_if) {
  return Post<OptionOrderOutcome>([this, plan = std::move(plan), limit_price, what_if] {
    return Submit(plan, limit_price, what_if);
  });
}

void TwsOptionOrders::ReadLoop(Link& link) {
  while (link.Client.IsConnected()) {
    link.Signal.waitForSignal();
    link.Reader->processMsgs();
  }
}

// The order matters: disconnecting lets ReadLoop end, and the reader may go only after the join
// because the loop calls it. A link whose connection failed has no thread to join.
void TwsOptionOrders::Retire(Link& link) {
  link.Client.eDisconnect();
  if (link.Thread.joinable()) link.Thread.join();
  link.Reader.reset();
}

void TwsOptionOrders::EnsureConnected() {
  if (IsConnected()) return;
  std::shared_ptr<Link> old;
  {
    std::lock_guard lock(mutex_);
    if (closing_) throw core::ObjectDisposedError(ObjectName);
    // This may also be a link whose earlier attempt failed or timed out; those stay in link_ until
    // the next attempt retires them here.
    old = std::exchange(link_, nullptr);
  }
  // Joined before the new connection starts: nothing the old one still delivers can be taken for
  // an answer on the new one.
  if (old) Retire(*old);
  auto link = std::make_shared<Link>(this);
  {
    std::lock_guard lock(mutex_);
    if (closing_) throw core::ObjectDisposedError(ObjectName);
    // Set after the old link is retired, since its closing resets the state, and before eConnect,
    // since nextValidId only moves Awaited on to Received.
    order_ids_ = OrderIds::Awaited;
    link_ = link;  // published first, so a Dispose meanwhile cuts the handshake short
  }
  link->Client.eConnect(settings_.Host, settings_.Port, settings_.ClientId);
  if (!link->Client.IsConnected()) throw core::InvalidOperationError(kNotOpened);
  link->Reader = std::make_unique<EReader>(&link->Client, &link->Signal);
  link->Reader->Start();
  // The thread holds a plain reference, which stays valid because the link joins it before going
  // away.
  link->Thread = core::StartThread("TWS option orders reader", [&read = *link] { ReadLoop(read); });
  std::unique_lock lock(mutex_);
  if (!WaitUntil(lock, waits_.Connect, [this] { return order_ids_ == OrderIds::Received; })) {
    throw core::TimeoutError(kNoOrderIds);
  }
}

int TwsOptionOrders::Resolve(const core::StrategyLeg& leg) {
  const std::string key = leg.Key();
  // The counter starts one below kFirstRequestId, so the first request gets 720000001.
  const int request_id = next_request_id_.fetch_add(1) + 1;
  auto lookup = std::make_shared<PendingLookup>();
  {
    std::lock_guard lock(mutex_);
    if (closing_) throw core::ObjectDisposedError(ObjectName);
    // A known leg returns without asking the gateway; the request id just taken is simply skipped.
    if (auto known = resolved_.find(key); known != resolved_.end()) return known->second;
    // Registered before sending, because the answer may reach the reader thread before this one
    // goes on.
    lookups_[request_id] = lookup;
  }
  // A request the client cannot send fails the lookup through error, on this thread.
  if (std::shared_ptr<Link> link = CurrentLink()) {
    link->Client.reqContractDetails(request_id, LegContract(leg));
  } else {
    std::lock_guard lock(mutex_);
    lookups_.erase(request_id);
    throw core::InvalidOperationError(kNotOpened);
  }
  std::unique_lock lock(mutex_);
  const bool ended =
      WaitUntil(lock, waits_.Answer, [&] { return lookup->ConId || lookup->Failure; });
  if (!ended) {
    // A callback that ends the lookup removes it itself; after a time-out it is removed here, so a
    // late answer finds nothing to fill.
    lookups_.erase(request_id);
    throw core::TimeoutError("IBKR no encontró el contrato " + leg.Underlying + " " + leg.Expiry +
                             " " + core::LocaleNumber::Custom(leg.Strike, "0.####"));
  }
  if (lookup->Failure) std::rethrow_exception(lookup->Failure);
  // Only successes are remembered, so a leg that failed is asked for again next time.
  resolved_[key] = *lookup->ConId;
  return *lookup->ConId;
}

Contract TwsOptionOrders::ContractFor(const core::OptionOrderPlan& plan,
                                      const std::vector<int>& contract_ids) {
  if (plan.Legs.empty() || contract_ids.size() != plan.Legs.size()) {
    throw core::ArgumentError("La orden necesita un contrato por cada pata");
  }
  const core::StrategyLeg& first = plan.Legs.front().Leg;
  Contract contract;
  if (!plan.IsCombo()) {
    // The contract id identifies the option, so only the exchange is added.
    contract.ConId = contract_ids.front();
    contract.Exchange = first.Exchange;
    return contract;
  }
  contract.Symbol = first.Underlying;
  contract.SecType = "BAG";
  contract.Currency = first.Currency;
  contract.Exchange = first.Exchange;
  // Legs and ids are paired by position: contract_ids[i] must belong to plan.Legs[i], as Submit
  // builds them.
  for (size_t i = 0; i < plan.Legs.size(); ++i) {
    ComboLeg leg;
    leg.ConId = contract_ids[i];
    leg.Ratio = plan.Legs[i].Ratio;
    leg.Action = plan.Legs[i].Action;
    leg.Exchange = plan.Legs[i].Leg.Exchange;
    contract.ComboLegs.push_back(std::move(leg));
  }
  return contract;
}

OptionOrderOutcome TwsOptionOrders::Submit(const core::OptionOrderPlan& plan, double limit_price,
                                           bool what_if) {
  // Steps that can fail without an order existing come first; an exception here leaves nothing
  // sent or registered.
  EnsureConnected();
  std::vector<int> contract_ids;
  for (const core::OptionOrderLeg& leg : plan.Legs) contract_ids.push_back(Resolve(leg.Leg));
  const Contract contract = ContractFor(plan, contract_ids);

  Order order;
  order.Action = std::string(plan.Action());
  order.OrderType = "LMT";
  order.TotalQuantity = plan.Contracts;
  order.LmtPrice = limit_price;
  order.Tif = "DAY";
  order.OrderRef = std::string(core::PutCreditSpread::OrderRefPrefix);
  order.WhatIf = what_if;
  order.Transmit = true;
  if (!settings_.Account.empty()) order.Account = settings_.Account;

  // fetch_add returns the value before the increase: if the gateway gave 41, this order is 41 and
  // the next is 42.
  const int order_id = next_order_id_.fetch_add(1);
  order.OrderId = order_id;
  auto pending = std::make_shared<PendingOrder>();
  pending->WhatIf = what_if;
  std::shared_ptr<Link> link;
  {
    std::lock_guard lock(mutex_);
    // Registered before placeOrder, since callbacks ignore order ids they do not find here.
    orders_[order_id] = pending;
    link = link_;
  }
  core::AppLog::Info(std::string("ORDEN OPCIONES ") + (what_if ? "what-if" : "REAL") + ": id " +
                     std::to_string(order_id) + " " + plan.Describe() + " " + order.Action + " " +
                     std::to_string(plan.Contracts) + " lmt " +
                     core::NumberFormat::General(limit_price));
  // A request the client cannot send is reported through error with the order id, which
  // rejects the order.
  if (link) link->Client.placeOrder(order_id, contract, order);

  std::unique_lock lock(mutex_);
  if (WaitUntil(lock, waits_.Answer, [&] { return pending->Outcome.has_value(); })) {
    return *pending->Outcome;
  }
  // The order stays followed: a late answer to a real order still raises Updated.
  OptionOrderOutcome silent;
  silent.OrderId = order_id;
  // Silence counts against a what-if but not against a real order, which may already be live.
  silent.Accepted = !what_if;
  silent.Status = OptionOrderOutcome::NoAnswerStatus;
  silent.Message =
      what_if ? "IBKR no respondió a la validación"
              : "IBKR no ha confirmado la orden todavía: míralo en TWS antes de reenviarla";
  return silent;
}

// Runs on the caller's thread, so it need not queue behind a submission still waiting for its
// answer. The result comes later, through the callbacks.
void TwsOptionOrders::Cancel(int order_id) {
  core::AppLog::Info("ORDEN OPCIONES cancelada: id " + std::to_string(order_id));
  if (std::shared_ptr<Link> link = CurrentLink()) link->Client.cancelOrder(order_id, OrderCancel{});
}

void TwsOptionOrders::Dispose() {
  // The link stays in place and closing_ stays false, so the next EnsureConnected finds it down
  // and replaces it. Resolved contract ids are kept.
  if (std::shared_ptr<Link> link = CurrentLink()) link->Client.eDisconnect();
}

}  // namespace vc::ibkr
