/*
 * Opens a market data connection and turns each watched instrument into requests whose answers
 * land in a shared quote book. Opening runs on two tracks: a pool thread makes the blocking
 * connect while a timer keeps polling the gateway's state until it is connected, stopped or out of
 * time. Once connected, stocks are requested directly and other instruments after their front
 * contract is resolved; both paths meet in one method that claims the symbol in the book before
 * sending anything. Day histories pass through a paced queue, so they trail behind the prices.
 * Work that is put off holds the connection weakly or checks the stop flag before it sends.
 */
#include "ibkr/feeds/QuotesConnection.h"

#include <QDateTime>
#include <QPromise>
#include <QString>
#include <algorithm>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

#include "core/util/Errors.h"
#include "core/util/TimerThread.h"
#include "core/util/UncaughtExceptions.h"
#include "ibkr/contracts/FrontContractResolver.h"
#include "ibkr/gateway/TwsGateway.h"
#include "ibkr/gateway/TwsRequestWait.h"

namespace vc::ibkr {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kNotConnected = "Sin conexión con el IB Gateway";

// Describes the stock by symbol, exchange and currency, with no contract id; the primary exchange
// tells apart listings that share a symbol.
Contract StockContract(const core::Instrument& instrument) {
  Contract contract;
  contract.Symbol = instrument.Symbol;
  contract.SecType = "STK";
  contract.Exchange = instrument.Exchange;
  contract.Currency = instrument.Currency;
  contract.PrimaryExch = instrument.PrimaryExchange;
  return contract;
}

// The contract id found by the resolver identifies the contract, so symbol and expiry stay unset.
Contract FrontContract(const core::Instrument& instrument, const ResolvedContract& resolved) {
  Contract contract;
  contract.ConId = resolved.ConId;
  contract.Exchange = instrument.Exchange;
  contract.Currency = instrument.Currency;
  contract.SecType = instrument.SecType;
  return contract;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The trading hours of the details: only those listed on the instrument's primary exchange when
// some are; the regular hours of a stock, the full hours of anything else.
std::vector<core::TradingSessions> SessionsOf(const core::Instrument& instrument,
                                              std::vector<ContractDetails> details) {
  // The test for a match comes first because erasing without one would leave nothing. Of three
  // details with one listed on the primary exchange, that one stays; with none listed there, all
  // three do.
  if (!instrument.PrimaryExchange.empty()) {
    const auto listed_there = [&instrument](const ContractDetails& d) {
      return SameIgnoringCase(d.Contract.PrimaryExch, instrument.PrimaryExchange);
    };
    if (std::any_of(details.begin(), details.end(), listed_there)) {
      std::erase_if(details, [&](const ContractDetails& d) { return !listed_there(d); });
    }
  }
  std::vector<core::TradingSessions> sessions;
  for (const ContractDetails& d : details) {
    const std::string& hours = instrument.IsStock() ? d.LiquidHours : d.TradingHours;
    // Hours that cannot be parsed are skipped, so the result may be empty.
    if (std::optional<core::TradingSessions> parsed =
            core::TradingSessions::Parse(hours, d.TimeZoneId)) {
      sessions.push_back(std::move(*parsed));
    }
  }
  return sessions;
}

// The contract details one request has received so far.
class ReceivedDetails {
 public:
  // Runs in the gateway's handler, possibly while Copy is reading on another thread: after a
  // timeout, details can still be coming in.
  void Add(const ContractDetails& details) {
    std::lock_guard lock(mutex_);
    details_.push_back(details);
  }
  std::vector<ContractDetails> Copy() const {
    std::lock_guard lock(mutex_);
    return details_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ContractDetails> details_;
};

}  // namespace

// Lets posted work out one item at a time on the pool, each followed by a pause before the next.
// The pause is waited on the timer thread, which holds the queue only weakly: a queue whose
// connection is gone drops what it still holds.
class QuotesConnection::PacedQueue : public std::enable_shared_from_this<PacedQueue> {
 public:
  explicit PacedQueue(std::chrono::milliseconds pause) : pause_(pause) {}

  // Starts the work at once when the queue is idle, otherwise lines it up. With a pause of 700 ms
  // and three items posted together, the second starts no sooner than 700 ms after the first has
  // returned, and the third likewise after the second.
  void Post(std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      if (busy_) {
        waiting_.push_back(std::move(work));
        return;
      }
      busy_ = true;
    }
    Run(std::move(work));
  }

 private:
  void Run(std::function<void()> work) {
    core::RunDetached([self = shared_from_this(), work = std::move(work)] {
      // An exception from the work is caught here; otherwise the pause below would never be
      // scheduled, busy_ would stay true and later items would wait forever.
      core::RunCatching(core::UncaughtWhere::Task, work);
      std::weak_ptr<PacedQueue> queue = self;
      core::TimerThread::Shared().After(self->pause_, [queue] {
        if (std::shared_ptr<PacedQueue> alive = queue.lock()) alive->Next();
      });
    });
  }

  void Next() {
    std::function<void()> work;
    {
      // Finding the queue empty and clearing busy_ happen under one lock. Otherwise a Post in
      // between could add an item that nobody would start.
      std::lock_guard lock(mutex_);
      if (waiting_.empty()) {
        busy_ = false;
        return;
      }
      work = std::move(waiting_.front());
      waiting_.pop_front();
    }
    Run(std::move(work));
  }

  const std::chrono::milliseconds pause_;
  std::mutex mutex_;
  // True while an item runs and also during the pause after it, so work posted in the pause waits
  // too.
  bool busy_ = false;
  std::deque<std::function<void()>> waiting_;
};

// One open attempt: its promise, finished once by whichever ending comes first.
struct QuotesConnection::Opening {
  explicit Opening(Clock::time_point deadline) : Deadline(deadline) { Promise.start(); }

  void Succeed() {
    // exchange returns the old value, so just the first ending sees false and goes on; later ones
    // do nothing.
    if (done_.exchange(true)) return;
    Promise.finish();
  }
  void Fail(std::exception_ptr failure) {
    if (done_.exchange(true)) return;
    // Has to come before finish, since a finished promise takes no exception.
    Promise.setException(failure);
    Promise.finish();
  }

  const Clock::time_point Deadline;
  QPromise<void> Promise;

 private:
  std::atomic<bool> done_{false};
};

namespace {

// The subscriptions of one opening: the opening ends when the last one has, failed with the
// first failure among them.
class SubscriptionCount {
 public:
  // The count must be above zero, as the end is called from Arrive alone; SubscribeAll handles an
  // empty watch list itself.
  SubscriptionCount(size_t count, std::function<void(std::exception_ptr)> end)
      : left_(count), end_(std::move(end)) {}

  void Arrive(std::exception_ptr failure) {
    if (failure) {
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = failure;
    }
    // fetch_sub returns the value before the subtraction: three arrivals see 3, 2 and 1, and the
    // one that sees 1 ends the opening. Failures are recorded before this step, so that last
    // arrival finds them.
    if (left_.fetch_sub(1) != 1) return;
    std::exception_ptr first;
    {
      std::lock_guard lock(mutex_);
      first = failure_;
    }
    end_(first);
  }

 private:
  std::atomic<size_t> left_;
  std::mutex mutex_;
  std::exception_ptr failure_;
  const std::function<void(std::exception_ptr)> end_;
};

}  // namespace

std::shared_ptr<QuotesConnection> QuotesConnection::Create(const TwsConnectionSettings& settings,
                                                           QuotesConnectionWaits waits,
                                                           std::shared_ptr<core::QuoteBook> book,
                                                           WatchlistSource watchlist) {
  // make_shared cannot reach the private constructor. Shared ownership is required, because the
  // methods rely on shared_from_this and weak_from_this.
  return std::shared_ptr<QuotesConnection>(
      new QuotesConnection(settings, waits, std::move(book), std::move(watchlist)));
}

QuotesConnection::QuotesConnection(const TwsConnectionSettings& settings,
                                   QuotesConnectionWaits waits,
                                   std::shared_ptr<core::QuoteBook> book, WatchlistSource watchlist)
    : waits_(waits),
      book_(std::move(book)),
      watchlist_(std::move(watchlist)),
      reached_connected_(std::make_shared<std::atomic<bool>>(false)),
      history_gate_(std::make_shared<PacedQueue>(waits.HistoryGate)),
      gateway_(std::make_unique<TwsGateway>(settings, std::nullopt, true)) {
  // Its handlers are called directly and it is let go on whichever pool thread holds it last.
  gateway_->moveToThread(nullptr);
  // weak_from_this is still empty inside a constructor, so the handlers connected here can capture
  // members but no reference to the connection's owner.
  HookGateway();
}

// Defined here, where TwsGateway is a complete type, as the unique_ptr needs to delete it.
QuotesConnection::~QuotesConnection() = default;

// Connects without a receiver object, so each handler runs directly on the thread that emits the
// signal. The handlers capture shared pointers by value and stay valid whatever happens to the
// connection object.
void QuotesConnection::HookGateway() {
  TwsGateway* gateway = gateway_.get();
  const std::shared_ptr<core::QuoteBook> book = book_;
  QObject::connect(gateway, &TwsGateway::PriceReceived,
                   [book](int request_id, int tick_type, double price) {
                     book->OnPrice(request_id, tick_type, price);
                   });
  QObject::connect(
      gateway, &TwsGateway::HistoricalBarReceived, [book](int request_id, const TwsBar& bar) {
        book->OnHistoricalBar(request_id, bar.Time, bar.Close, QDateTime::currentSecsSinceEpoch());
      });
  QObject::connect(gateway, &TwsGateway::HistoricalBarsEnded,
                   [book](int request_id, const std::string&, const std::string&) {
                     book->OnHistoricalEnd(request_id);
                   });
  QObject::connect(gateway, &TwsGateway::StateChanged,
                   [reached = reached_connected_](TwsConnectionState state) {
                     if (state == TwsConnectionState::Connected) reached->store(true);
                   });
}

QFuture<void> QuotesConnection::OpenAsync() {
  // The time allowed counts from this call, not from when the pool gets to the connect. It is
  // checked at each poll, so with 8000 ms and polls 100 ms apart a timeout is noticed at the first
  // look after 8000 ms.
  auto opening = std::make_shared<Opening>(Clock::now() + waits_.Connect);
  QFuture<void> future = opening->Promise.future();
  // The handshake blocks the thread that connects; the deadline is watched beside it.
  core::RunDetached([self = shared_from_this()] { self->ConnectGateway(); });
  SchedulePoll(weak_from_this(), opening, waits_.ConnectPoll);
  return future;
}

// Checks the flag on both sides of the connect. Disconnect sets the flag before it closes the
// gateway, so a stop during the connect is seen by the second check.
void QuotesConnection::ConnectGateway() {
  if (stopped_) return;
  gateway_->Connect();
  // A disconnect that came while the connect was starting may have found nothing to close.
  if (stopped_) gateway_->Disconnect();
}

void QuotesConnection::SchedulePoll(std::weak_ptr<QuotesConnection> connection,
                                    std::shared_ptr<Opening> opening,
                                    std::chrono::milliseconds delay) {
  // The timer thread only hands the look over to the pool, so it never holds the connection.
  core::TimerThread::Shared().After(delay, [connection, opening] {
    core::RunDetached([connection, opening] { Poll(connection, opening); });
  });
}

// Takes one look and either ends the opening, goes on to subscribe or schedules the next look. The
// state is tested before the deadline, so a connection found at 8050 ms with a deadline of 8000
// still counts.
void QuotesConnection::Poll(const std::weak_ptr<QuotesConnection>& connection,
                            const std::shared_ptr<Opening>& opening) {
  const std::shared_ptr<QuotesConnection> self = connection.lock();
  if (!self || self->stopped_) {
    opening->Fail(std::make_exception_ptr(core::InvalidOperationError(kNotConnected)));
  } else if (self->gateway_->State() == TwsConnectionState::Connected) {
    self->SubscribeAll(opening);
  } else if (Clock::now() >= opening->Deadline) {
    opening->Fail(std::make_exception_ptr(core::TimeoutError(ConnectTimedOut)));
  } else {
    SchedulePoll(connection, opening, self->waits_.ConnectPoll);
  }
}

void QuotesConnection::SubscribeAll(const std::shared_ptr<Opening>& opening) {
  try {
    // Sent before the subscriptions, because the market data type applies to the requests that
    // follow it.
    gateway_->Client()->reqMarketDataType(DelayedFrozenData);
  } catch (...) {
    opening->Fail(std::current_exception());
    return;
  }
  const std::vector<core::InstrumentPtr> watched = watchlist_();
  if (watched.empty()) {
    opening->Succeed();
    return;
  }
  auto count =
      std::make_shared<SubscriptionCount>(watched.size(), [opening](std::exception_ptr failure) {
        if (failure) {
          opening->Fail(failure);
        } else {
          opening->Succeed();
        }
      });
  for (const core::InstrumentPtr& instrument : watched) {
    // Taking the future itself as argument makes this continuation run after a failure as well, so
    // every subscription arrives and the count can reach its end.
    SubscribeAsync(instrument).then([count](QFuture<void> done) {
      std::exception_ptr failure;
      try {
        // The future is already finished here, so this does not block; it is called to rethrow the
        // stored exception.
        done.waitForFinished();
      } catch (...) {
        failure = std::current_exception();
      }
      count->Arrive(failure);
    });
  }
}

QFuture<void> QuotesConnection::SubscribeAsync(core::InstrumentPtr instrument) {
  QFuture<void> subscribed;
  if (instrument->IsStock()) {
    // A stock's requests go out on the calling thread, and what they throw is put in the future,
    // so callers meet failures in one place.
    try {
      Request(*instrument, StockContract(*instrument));
      subscribed = QtFuture::makeReadyFuture();
    } catch (...) {
      subscribed = QtFuture::makeExceptionalFuture(std::current_exception());
    }
  } else {
    // The lookup holds the connection weakly: its handlers sit on the gateway, so a strong hold
    // would keep a stopped connection, its gateway and the gateway's reader thread until the
    // lookup timed out, and for good when the program ends first.
    subscribed =
        FrontContractResolver::ResolveAsync(*gateway_, *instrument, {}, waits_.Details)
            .then([connection = weak_from_this(), instrument](const ResolvedContract& front) {
              const std::shared_ptr<QuotesConnection> self = connection.lock();
              // A stop during the lookup is no failure: the subscription finishes normally without
              // having sent anything.
              if (!self || self->stopped_) return;
              self->Request(*instrument, FrontContract(*instrument, front));
            });
  }
  // No contract, no answer or no connection: the symbol stays without data.
  return subscribed.onFailed([](const core::TimeoutError&) {})
      .onFailed([](const core::InvalidOperationError&) {});
}

void QuotesConnection::Request(const core::Instrument& instrument, const Contract& contract) {
  const int request_id = gateway_->NextRequestId();
  // Claimed before the request goes out, so the book knows the id when the first price arrives. A
  // refused claim costs no more than an unused id.
  if (!book_->Claim(instrument.Symbol, request_id)) return;
  gateway_->RequestMarketData(request_id, contract);
  RequestDayHistory(contract, instrument.Symbol);
  // The instrument is copied because the reference may be gone when the trading hours arrive.
  LoadSessions(contract, std::make_shared<const core::Instrument>(instrument));
}

void QuotesConnection::RequestDayHistory(const Contract& contract, const std::string& symbol) {
  // Only queued here, so a subscription can finish before its history is asked for. With pauses of
  // 700 ms, the last of 30 symbols posted together waits at least 29 × 700 ms, or 20.3 s, which is
  // why the connection is checked again when its turn comes.
  history_gate_->Post([connection = weak_from_this(), contract, symbol] {
    const std::shared_ptr<QuotesConnection> self = connection.lock();
    if (!self || self->stopped_) return;
    const int request_id = self->gateway_->NextRequestId();
    // Announced to the book before the request, so that the bars, which carry just the id, can be
    // matched to the symbol.
    self->book_->BeginHistory(request_id, symbol);
    try {
      self->gateway_->RequestHistoricalBars(request_id, contract, "1 D", "5 mins");
    } catch (const core::InvalidOperationError&) {
    } catch (const std::system_error&) {
    }
  });
}

void QuotesConnection::LoadSessions(const Contract& contract,
                                    const core::InstrumentPtr& instrument) {
  const int request_id = gateway_->NextRequestId();
  auto wait = TwsRequestWait<bool>::Start();
  auto received = std::make_shared<ReceivedDetails>();
  // Connected before the request is sent, so no answer is missed. The signals carry the answers to
  // all contract detail requests on this gateway, hence the comparison of ids.
  wait->Attach(QObject::connect(gateway_.get(), &TwsGateway::ContractDetailsReceived,
                                [received, request_id](int id, const ContractDetails& details) {
                                  if (id == request_id) received->Add(details);
                                }));
  wait->Attach(QObject::connect(gateway_.get(), &TwsGateway::ContractDetailsEnded,
                                [wait, request_id](int id) {
                                  if (id == request_id) wait->Succeed(true);
                                }));
  // Running out of time is no failure: whatever arrived is used.
  wait->TimeOutAfter(waits_.Details, "IBKR no respondió con el horario de " + instrument->Symbol);
  try {
    gateway_->RequestContractDetails(request_id, contract);
  } catch (...) {
    // Ends the wait instead of throwing: prices and history have been dealt with by now, and
    // missing trading hours must not fail the subscription.
    wait->Fail(std::current_exception());
  }
  // Holds the book and not the connection. A timeout goes on with the details received so far, the
  // two other errors caught end it quietly, and anything else is left to LogIfFailed.
  core::LogIfFailed(wait->Future().then([received, book = book_, instrument](QFuture<bool> done) {
    try {
      done.waitForFinished();
    } catch (const core::TimeoutError&) {
    } catch (const core::InvalidOperationError&) {
      return;
    } catch (const std::system_error&) {
      return;
    }
    std::vector<core::TradingSessions> sessions = SessionsOf(*instrument, received->Copy());
    // Without usable hours the book is left as it was.
    if (!sessions.empty()) book->SetSessions(instrument->Symbol, std::move(sessions));
  }));
}

void QuotesConnection::CancelMarketData(int request_id) {
  try {
    gateway_->Client()->cancelMktData(request_id);
  } catch (const core::InvalidOperationError&) {
  }
}

void QuotesConnection::Disconnect() {
  // Set before the gateway is closed, as ConnectGateway's second check depends on that order.
  // Nothing here clears it again, so connecting anew takes a new object.
  stopped_ = true;
  gateway_->Disconnect();
}

}  // namespace vc::ibkr
