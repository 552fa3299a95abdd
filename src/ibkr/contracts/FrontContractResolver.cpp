/*
 * Turns a contract-details request, answered through gateway signals, into a future. ResolveAsync
 * builds a Resolution, hooks it to the signals and a timer, and sends the request. Details pile up
 * as candidates until the end signal, the time-out or a failed send settles the matter; whichever
 * sets done_ first decides alone. The handlers hold shared pointers, which keep the Resolution
 * alive after ResolveAsync has returned.
 */
#include "ibkr/contracts/FrontContractResolver.h"

#include <QPromise>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "core/util/Errors.h"
#include "core/util/TimerThread.h"
#include "core/util/UncaughtExceptions.h"
#include "ibkr/contracts/FrontMonth.h"
#include "ibkr/gateway/TwsGateway.h"

namespace vc::ibkr {

namespace {

// One resolution in flight: the contracts received so far and how it ends. The first of the
// details' end and the time-out decides; the other finds it done.
class Resolution : public std::enable_shared_from_this<Resolution> {
 public:
  Resolution(const core::Instrument& instrument, FrontContractResolver::Today today,
             std::chrono::milliseconds timeout)
      : symbol_(instrument.Symbol),
        exchange_(instrument.Exchange),
        stock_(instrument.IsStock()),
        today_(std::move(today)),
        timeout_(timeout) {
    // Marks the future as running before anyone can hold it.
    promise_.start();
  }

  QFuture<ResolvedContract> Future() { return promise_.future(); }

  // Needs a shared_ptr owner already in place for shared_from_this, so the constructor cannot do
  // this work.
  void Hook(TwsGateway& gateway, int request_id) {
    std::shared_ptr<Resolution> self = shared_from_this();
    // Held until the three handles are stored. An end or time-out arriving meanwhile on another
    // thread waits in Unhook instead of reading handles that are still empty.
    std::lock_guard lock(mutex_);
    details_ = QObject::connect(&gateway, &TwsGateway::ContractDetailsReceived,
                                [self, request_id](int id, const ContractDetails& details) {
                                  // The signal also carries answers to other requests, so the id
                                  // picks out ours.
                                  if (id == request_id) self->Add(details.Contract);
                                });
    ended_ =
        QObject::connect(&gateway, &TwsGateway::ContractDetailsEnded, [self, request_id](int id) {
          if (id == request_id) self->Complete(false);
        });
    timer_ = core::TimerThread::Shared().After(timeout_, [self] { self->Complete(true); });
  }

  // Ends without a choice: the request could not be sent.
  void Fail(std::exception_ptr failure) {
    // The exchange tests and claims in one step, so two threads cannot both settle the promise.
    if (done_.exchange(true)) return;
    Unhook(true);
    // Finished directly on the calling thread: ResolveAsync has not returned the future yet, so no
    // continuation can be attached to it.
    promise_.setException(failure);
    promise_.finish();
  }

 private:
  // Keeps the order of arrival, which decides for stocks.
  void Add(const Contract& contract) {
    std::lock_guard lock(mutex_);
    candidates_.push_back(
        {contract.ConId, contract.LocalSymbol, contract.LastTradeDateOrContractMonth});
  }

  void Unhook(bool cancel_timer) {
    QMetaObject::Connection details;
    QMetaObject::Connection ended;
    core::TimerThread::Id timer = 0;
    {
      // The handles are copied under the lock and used after it, so neither Qt nor the timer
      // thread is called with mutex_ held.
      std::lock_guard lock(mutex_);
      details = details_;
      ended = ended_;
      timer = timer_;
    }
    QObject::disconnect(details);
    QObject::disconnect(ended);
    if (cancel_timer) core::TimerThread::Shared().Cancel(timer);
  }

  void Complete(bool timed_out) {
    if (done_.exchange(true)) return;
    // On a time-out this runs inside the timer's own callback, so there is no pending timer to
    // cancel.
    Unhook(!timed_out);
    std::exception_ptr failure;
    std::optional<FrontMonth::Candidate> chosen;
    if (timed_out) {
      // The text gives whole seconds, cut off: a wait of 1500 ms reads "1 s".
      failure = std::make_exception_ptr(core::TimeoutError(
          "IBKR no respondió con los contratos de " + symbol_ + " en " +
          std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout_).count()) +
          " s"));
    } else {
      std::lock_guard lock(mutex_);
      if (stock_) {
        if (!candidates_.empty()) chosen = candidates_.front();
      } else {
        chosen = FrontMonth::Pick(candidates_, today_ ? today_() : QDate::currentDate(),
                                  FrontMonth::RollDays);
      }
      // Reached with an empty list, and also for a future when no candidate has a readable expiry.
      if (!chosen) {
        failure = std::make_exception_ptr(core::InvalidOperationError(
            "IBKR no devolvió contratos para " + symbol_ + " en " + exchange_));
      }
    }
    // Continuations attached without a context run where the promise finishes: on a pool
    // thread, never on the gateway's reader, which would wait for them.
    core::RunDetached([self = shared_from_this(), failure, chosen] {
      if (failure) {
        self->promise_.setException(failure);
      } else {
        // chosen holds a value here, since an empty choice has set failure above.
        self->promise_.addResult(ResolvedContract{chosen->ConId, chosen->LocalSymbol});
      }
      self->promise_.finish();
    });
  }

  const std::string symbol_;
  const std::string exchange_;
  const bool stock_;
  const FrontContractResolver::Today today_;
  const std::chrono::milliseconds timeout_;
  QPromise<ResolvedContract> promise_;
  // Kept outside mutex_, so that a late finisher returns without waiting for the lock.
  std::atomic<bool> done_{false};

  // Guards the candidates and the three handles below.
  std::mutex mutex_;
  std::vector<FrontMonth::Candidate> candidates_;
  QMetaObject::Connection details_;
  QMetaObject::Connection ended_;
  core::TimerThread::Id timer_ = 0;
};

}  // namespace

// Sets neither a contract id nor an expiry, so the answer for a future can list several contracts
// to choose from.
Contract FrontContractResolver::ContractOf(const core::Instrument& instrument) {
  Contract contract;
  contract.Symbol = instrument.Symbol;
  contract.SecType = instrument.SecType;
  contract.Exchange = instrument.Exchange;
  contract.Currency = instrument.Currency;
  contract.PrimaryExch = instrument.PrimaryExchange;
  return contract;
}

QFuture<ResolvedContract> FrontContractResolver::ResolveAsync(
    TwsGateway& gateway, const core::Instrument& instrument, Today today,
    std::optional<std::chrono::milliseconds> timeout, ContractRequest request) {
  const int request_id = gateway.NextRequestId();
  auto resolution = std::make_shared<Resolution>(
      instrument, std::move(today),
      timeout.value_or(std::chrono::duration_cast<std::chrono::milliseconds>(DefaultTimeout)));
  QFuture<ResolvedContract> future = resolution->Future();
  // Hooked before the request is sent: a quick answer finds its handlers, and the time-out covers
  // the sending too.
  resolution->Hook(gateway, request_id);
  try {
    const Contract contract = ContractOf(instrument);
    if (request) {
      request(request_id, contract);
    } else {
      gateway.RequestContractDetails(request_id, contract);
    }
  } catch (...) {
    // A request that throws fails the future, so the caller handles it in the same place as a
    // time-out.
    resolution->Fail(std::current_exception());
  }
  return future;
}

}  // namespace vc::ibkr
