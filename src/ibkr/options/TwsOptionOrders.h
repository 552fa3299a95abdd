#pragma once

#include <QFuture>
#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/options/OptionOrderPlan.h"
#include "core/options/StrategyLeg.h"
#include "core/util/MpscQueue.h"
#include "ibkr/gateway/TwsConnectionSettings.h"
#include "ibkr/options/OptionOrderOutcome.h"
#include "ibkr/twsapi/Contract.h"
#include "ibkr/twsapi/EWrapper.h"

namespace vc::ibkr {

// How long an order connection waits; tests shorten them.
struct TwsOptionOrderWaits {
  std::chrono::milliseconds Connect{10000};  // for the first order id once the socket is open
  std::chrono::milliseconds Answer{20000};   // for a contract lookup, and for an order's answer
};

// Sends the option orders of the option chain window, a single option or a combination, as a
// what-if check or for real, over a TWS connection of its own that the first submission opens
// (and the next one reopens after the connection closed). Contract ids of the legs are looked up
// once per leg key for the object's life.
//
// Threads: the broker's callbacks run on the "TWS option orders reader" thread; Updated is raised
// there, so receivers that touch UI state connect queued. Submissions, lookups and connects run
// one at a time, in the order asked, on the object's worker thread "TWS option orders", where
// they may wait; a submission therefore waits for the one before it to have its outcome (or to
// give up waiting). Their futures finish there, but continuations attached without a context run
// on the pool, never on either thread. Cancel and Dispose may be called from any thread.
//
// Lifetime: the destructor ends the waits in progress (their futures fail with
// ObjectDisposedError), disconnects and joins both threads; never destroy it from a continuation
// of its own futures without a context, nor from a receiver of Updated connected directly.
class TwsOptionOrders : public QObject, public DefaultEWrapper {
  Q_OBJECT

 public:
  static constexpr int kFirstRequestId = 720'000'001;
  static constexpr const char* ObjectName = "TwsOptionOrders";

  // The settings carry the client id and the account the orders go out with.
  explicit TwsOptionOrders(TwsConnectionSettings settings, TwsOptionOrderWaits waits = {},
                           QObject* parent = nullptr);
  ~TwsOptionOrders() override;
  TwsOptionOrders(const TwsOptionOrders&) = delete;
  TwsOptionOrders& operator=(const TwsOptionOrders&) = delete;

  const TwsConnectionSettings& Settings() const { return settings_; }
  // Connected, with the first order id received.
  bool IsConnected() const;

  // Opens the connection unless it is up. Fails with core::InvalidOperationError when the socket
  // does not open, with core::TimeoutError when no order id comes in time.
  QFuture<void> EnsureConnectedAsync();
  // The contract id of a leg. Fails with core::InvalidOperationError when IBKR knows no such
  // contract, with core::TimeoutError when it does not answer in time.
  QFuture<int> ResolveAsync(core::StrategyLeg leg);
  // A limit order for the day of the plan at the given price: connects, looks the legs up, sends
  // it and waits for IBKR's answer. A failure to connect or to look a leg up fails the future and
  // sends nothing. Without an answer in time the outcome says "Sin respuesta": not accepted for a
  // what-if, accepted for a real order, which may still reach IBKR and must not be sent again.
  QFuture<OptionOrderOutcome> SubmitAsync(core::OptionOrderPlan plan, double limit_price,
                                          bool what_if);
  // Asks IBKR to cancel the order; nothing without a connection.
  void Cancel(int order_id);
  // The contract an order of the plan goes to, given one contract id per leg: the option itself
  // for one leg, a "BAG" of the legs in plan order for more.
  static Contract ContractFor(const core::OptionOrderPlan& plan,
                              const std::vector<int>& contract_ids);
  // Disconnects; the next submission connects again.
  void Dispose();

  void error(int id, int64_t error_time, int error_code, const std::string& error_msg,
             const std::string& advanced_order_reject_json) override;
  void connectionClosed() override;
  void nextValidId(int order_id) override;
  void contractDetails(int req_id, const ContractDetails& details) override;
  void openOrder(int order_id, const Contract& contract, const Order& order,
                 const OrderState& order_state) override;
  void orderStatus(int order_id, const std::string& status, Decimal filled, Decimal remaining,
                   double avg_fill_price, int64_t perm_id, int parent_id, double last_fill_price,
                   int client_id, const std::string& why_held, double mkt_cap_price) override;

 signals:
  // A real order's status changed; raised on the reader thread.
  void Updated(const vc::ibkr::OptionOrderUpdate& update);

 private:
  using Clock = std::chrono::steady_clock;
  struct Link;
  // A contract lookup that has not ended; under mutex_.
  struct PendingLookup {
    std::optional<int> ConId;
    std::exception_ptr Failure;
  };
  // An order sent and still followed; under mutex_. Real orders stay followed after their first
  // answer, for their status updates.
  struct PendingOrder {
    bool WhatIf = false;
    std::optional<OptionOrderOutcome> Outcome;
  };
  // Where the wait for the connection's first order id stands.
  enum class OrderIds { NotAwaited, Awaited, Received };

  template <typename T>
  QFuture<T> Post(std::function<T()> work);
  void RunJobs();
  // The blocking steps, on the worker thread.
  void EnsureConnected();
  int Resolve(const core::StrategyLeg& leg);
  OptionOrderOutcome Submit(const core::OptionOrderPlan& plan, double limit_price, bool what_if);
  // Waits under the lock until the condition holds, the deadline passes or the object closes;
  // throws ObjectDisposedError in the last case.
  template <typename Condition>
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds wait,
                 Condition condition);
  std::shared_ptr<Link> CurrentLink() const;
  static void ReadLoop(Link& link);
  // Disconnects the link and joins its reader; not on that reader.
  static void Retire(Link& link);

  const TwsConnectionSettings settings_;
  const TwsOptionOrderWaits waits_;
  std::atomic<int32_t> next_order_id_{0};
  std::atomic<int32_t> next_request_id_{kFirstRequestId - 1};

  mutable std::mutex mutex_;
  std::condition_variable changed_;  // notified whenever a callback changed what is below
  std::shared_ptr<Link> link_;
  OrderIds order_ids_ = OrderIds::NotAwaited;
  bool closing_ = false;
  std::map<int, std::shared_ptr<PendingLookup>> lookups_;
  std::map<int, std::shared_ptr<PendingOrder>> orders_;
  std::map<std::string, int> resolved_;  // StrategyLeg::Key -> contract id

  core::MpscQueue<std::function<void()>> jobs_;
  std::thread worker_;  // last: started once everything above exists
};

}  // namespace vc::ibkr
