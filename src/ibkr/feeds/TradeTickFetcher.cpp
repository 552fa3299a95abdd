/*
 * Turns a request for historical trades into a future of ticks that outlasts pacing refusals. Each
 * call of the function made by Create builds one Fetch, which asks the source and then converts
 * the answer, or waits and asks again. Continuations on the source's and the delay's futures drive
 * it from step to step, so it blocks no thread in between. Success, failure and cancellation all
 * pass through one flag, and the first to set it decides the result. For binds the source to a
 * gateway, and AsBatchSource turns the future into a blocking call.
 */
#include "ibkr/feeds/TradeTickFetcher.h"

#include <QPromise>
#include <atomic>
#include <memory>

#include "core/util/Errors.h"
#include "core/util/TimerThread.h"
#include "ibkr/gateway/TwsGateway.h"
#include "ibkr/gateway/TwsPacingException.h"

namespace vc::ibkr {

namespace {

// One call of a fetch function: its attempts, its waits and how it ends. Every step continues
// where the previous one finished (the gateway's pool thread, the timer thread or the thread
// that cancelled), never on the reader thread.
class Fetch : public std::enable_shared_from_this<Fetch> {
 public:
  Fetch(TradeTickFetcher::TradeSource source, TradeTickFetcher::Delay delay,
        std::stop_token cancellation, double start)
      : source_(std::move(source)),
        delay_(std::move(delay)),
        cancellation_(std::move(cancellation)),
        start_(start) {
    promise_.start();
  }

  QFuture<std::vector<core::Tick>> Future() { return promise_.future(); }

  void Attempt() {
    // Checked before each request, so a stop that came after a wait had finished sends nothing
    // more.
    if (cancellation_.stop_requested()) return Cancel();
    QFuture<std::vector<TwsTrade>> trades;
    try {
      trades = source_(start_);
    } catch (...) {
      return Fail(std::current_exception());
    }
    // The continuations own the fetch: Create drops its pointer on return, and promise_ must live
    // until the answer comes.
    const std::shared_ptr<Fetch> self = shared_from_this();
    // Taking the future, the continuation also sees a failure; a plain cancellation skips it
    // and reaches onCanceled.
    trades
        .then(QtFuture::Launch::Sync,
              [self](QFuture<std::vector<TwsTrade>> done) { self->OnAnswer(done); })
        .onCanceled([self] { self->Cancel(); });
  }

 private:
  void OnAnswer(QFuture<std::vector<TwsTrade>>& done) {
    std::vector<TwsTrade> trades;
    try {
      trades = done.result();
    } catch (const TwsPacingException&) {
      // attempt_ counts from 1, so refusals 1 to 6 wait 10, 20 and up to 60 s, 210 s in all, and
      // the 7th fails the call.
      if (attempt_ < TradeTickFetcher::MaxAttempts) return WaitAndRetry();
      return Fail(std::current_exception());
    } catch (...) {
      return Fail(std::current_exception());
    }
    std::vector<core::Tick> ticks;
    ticks.reserve(trades.size());
    for (const TwsTrade& trade : trades) {
      core::Tick tick;
      tick.Timestamp = static_cast<double>(trade.Time);
      tick.Price = trade.Price;
      tick.Size = trade.Size;
      ticks.push_back(tick);
    }
    if (done_.exchange(true)) return;
    promise_.addResult(std::move(ticks));
    promise_.finish();
  }

  void WaitAndRetry() {
    QFuture<void> wait;
    try {
      wait = delay_(std::chrono::seconds(10) * attempt_, cancellation_);
    } catch (...) {
      return Fail(std::current_exception());
    }
    // Raised before the continuation is attached, because a wait that is already over runs it
    // right here, and the next attempt must see the new count.
    ++attempt_;
    const std::shared_ptr<Fetch> self = shared_from_this();
    wait.then(QtFuture::Launch::Sync,
              [self](QFuture<void> done) {
                try {
                  // The wait is over by now; this call only rethrows a failure of the delay.
                  done.waitForFinished();
                } catch (...) {
                  return self->Fail(std::current_exception());
                }
                self->Attempt();
              })
        .onCanceled([self] { self->Cancel(); });
  }

  void Fail(std::exception_ptr failure) {
    if (done_.exchange(true)) return;
    promise_.setException(failure);
    promise_.finish();
  }

  void Cancel() {
    if (done_.exchange(true)) return;
    promise_.future().cancel();
    promise_.finish();
  }

  const TradeTickFetcher::TradeSource source_;
  const TradeTickFetcher::Delay delay_;
  const std::stop_token cancellation_;
  const double start_;
  int attempt_ = 1;
  std::atomic<bool> done_{false};
  QPromise<std::vector<core::Tick>> promise_;
};

}  // namespace

TradeTickFetcher::FetchFunction TradeTickFetcher::Create(TradeSource source, Delay delay,
                                                         std::stop_token cancellation) {
  return [source = std::move(source), delay = std::move(delay),
          cancellation = std::move(cancellation)](double start) {
    // source and delay are copied, not moved, so the function can be called again; each call
    // starts with its own attempt count.
    auto fetch = std::make_shared<Fetch>(source, delay, cancellation, start);
    QFuture<std::vector<core::Tick>> future = fetch->Future();
    fetch->Attempt();
    return future;
  };
}

TradeTickFetcher::FetchFunction TradeTickFetcher::For(TwsGateway& gateway, int con_id,
                                                      const std::string& exchange,
                                                      std::stop_token cancellation) {
  Contract contract;
  contract.ConId = con_id;
  contract.Exchange = exchange;
  // Copies the token, which is moved into Create below: the request and the waits then obey the
  // same stop.
  TradeSource source = [&gateway, contract, cancellation](double start) {
    return gateway.RequestHistoricalTradesAsync(contract, start, cancellation);
  };
  Delay delay = [](core::TimeSpan wait, std::stop_token token) {
    return core::DelayAsync(wait, std::move(token));
  };
  return Create(std::move(source), std::move(delay), std::move(cancellation));
}

core::TickBatchSource TradeTickFetcher::AsBatchSource(FetchFunction fetch) {
  return [fetch = std::move(fetch)](double from, std::stop_token) {
    QFuture<std::vector<core::Tick>> answer = fetch(from);
    answer.waitForFinished();  // rethrows the request's failure
    // A cancelled future holds no result, so this has to come before result().
    if (answer.isCanceled()) throw core::OperationCanceledError();
    return answer.result();
  };
}

}  // namespace vc::ibkr
