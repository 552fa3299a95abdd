/*
 * Runs the life of the option chain's own gateway: opens it, watches the connect, shuts it down
 * and publishes snapshots for the window. Evaluate leads to Start, which opens the gateway through
 * OpenAsync and then loads the chosen underlying. Failures and lost conditions end in Stop, which
 * halts the chain and publishes a closing message. Generation and serial counters let
 * continuations recognise that their chain has been replaced. Quotes and chain fields sit behind
 * one mutex, and Publish copies them into a new state object before raising Changed.
 */
#include "VelmorinCharts.App/options/OptionChainService.h"

#include <QPromise>
#include <algorithm>
#include <exception>
#include <utility>

#include "core/options/ChainStrikes.h"
#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"
#include "core/util/Errors.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

namespace {

constexpr const char* kNoConnection =
    "el Gateway no respondió a la conexión de la cadena; ¿está su clientId en uso?";
constexpr int kDelayedFrozen = 4;

// A gateway of the chain: it belongs to no thread (every handler is called directly), and it is
// destroyed on the pool, never on its own reader or on the UI thread, whoever lets it go last.
std::shared_ptr<ibkr::TwsGateway> MakeGateway(const ibkr::TwsConnectionSettings& settings) {
  auto* gateway = new ibkr::TwsGateway(settings, std::nullopt, true);
  gateway->moveToThread(nullptr);
  return std::shared_ptr<ibkr::TwsGateway>(
      gateway, [](ibkr::TwsGateway* done) { core::RunDetached([done] { delete done; }); });
}

}  // namespace

OptionChainService::OptionChainService(IbkrConnection& connection, OptionChainTimings timings,
                                       ConnectionRunner run_connection, QObject* parent)
    : QObject(parent),
      connection_(connection),
      timings_(timings),
      run_connection_(run_connection ? std::move(run_connection)
                                     : ConnectionRunner([](std::function<void()> step) {
                                         core::RunDetached(std::move(step));
                                       })),
      state_(
          std::make_shared<const core::OptionChainState>(core::OptionChainState::Empty(IdleText))) {
  publish_timer_.setInterval(timings_.PublishPeriod);
  connect(&publish_timer_, &QTimer::timeout, this, [this] { Publish(false); });
  // Raised on varying threads; Evaluate runs on this object's thread.
  connect(&connection_, &IbkrConnection::Changed, this, &OptionChainService::Evaluate,
          Qt::QueuedConnection);
}

OptionChainService::~OptionChainService() {
  handlers_.Close();
  Halt();
}

// Keep the list ascending and not empty, because SetStrikesEachSide takes its first and last
// entries as the clamp limits: 3 becomes 5, 30 becomes 20, and 7 stays 7 although it is not
// listed.
const std::vector<int>& OptionChainService::StrikeChoices() {
  static const std::vector<int> choices{5, 8, 10, 15, 20};
  return choices;
}

void OptionChainService::SetStrikesEachSide(int strikes_each_side) {
  strikes_each_side_ =
      std::clamp(strikes_each_side, StrikeChoices().front(), StrikeChoices().back());
}

// Can be called repeatedly: a chain that is already running is left alone, so a Changed signal
// that alters nothing here does not restart it.
void OptionChainService::Evaluate() {
  const bool should_run = wanted_ && connection_.State() == ibkr::TwsConnectionState::Connected;
  if (!should_run) {
    if (!gateway_) {
      SetMessage(IdleText);
      Publish(true);
    } else {
      Stop(wanted_ ? IdleText : "");
    }
    return;
  }
  if (gateway_) return;
  Start(++generation_);
}

// Must run with no gateway in place. The generation passed in is compared again in each
// continuation, since a stop or a restart may happen while the connect is pending.
void OptionChainService::Start(int generation) {
  {
    std::lock_guard lock(mutex_);
    sticky_message_.clear();
  }
  ibkr::TwsConnectionSettings settings = connection_.Settings();
  // TWS refuses two connections with the same client id, so a saved id of 3 gives 7 for the chain
  // and 8 for the orders.
  settings.ClientId += ChainClientIdOffset;
  std::shared_ptr<ibkr::TwsGateway> gateway = MakeGateway(settings);
  Hook(*gateway);
  gateway_ = gateway;
  // Each gateway gets a flag of its own. Reusing one would clear the halt that a late connect step
  // of the previous chain still has to see.
  gateway_halted_ = std::make_shared<std::atomic<bool>>(false);
  SetMessage("Conectando…");
  publish_timer_.start();
  const QFuture<void> opened =
      core::ContinueOn(this, OpenAsync(gateway, gateway_halted_), [this, gateway, generation] {
        if (generation_ != generation) return QtFuture::makeReadyFuture();
        if (underlying_) return LoadUnderlyingAsync(gateway, *underlying_, generation);
        SetMessage("Elige un subyacente");
        return QtFuture::makeReadyFuture();
      }).unwrap();
  // The future has already finished here, so waitForFinished does not block; it rethrows the
  // stored failure. The generation check keeps a late timeout of an old chain from stopping its
  // successor.
  core::ContinueOn(this, opened, [this, generation](QFuture<void> done) {
    try {
      done.waitForFinished();
    } catch (const core::TimeoutError& failure) {
      if (generation_ == generation) Stop(std::string("Cadena detenida: ") + failure.what());
    } catch (const core::InvalidOperationError& failure) {
      if (generation_ == generation) Stop(std::string("Cadena detenida: ") + failure.what());
    } catch (...) {
      core::AppLog::Uncaught(core::UncaughtWhere::Task, std::current_exception());
    }
  });
}

QFuture<void> OptionChainService::OpenAsync(std::shared_ptr<ibkr::TwsGateway> gateway,
                                            std::shared_ptr<std::atomic<bool>> halted) {
  // The handshake blocks the thread that connects; the state is watched here meanwhile.
  run_connection_([gateway, halted] {
    if (halted->load()) return;
    gateway->Connect();
    // The halt's disconnect may have come before the connection existed and closed nothing:
    // the chain's client id must not stay taken until the connect wait ends.
    if (halted->load()) gateway->Disconnect();
  });
  // With the default timings the state is checked at once and then every 100 ms, until 8000 ms
  // have passed.
  const QFuture<bool> connected =
      PollUntil([gateway] { return gateway->State() == ibkr::TwsConnectionState::Connected; },
                Clock::now() + timings_.ConnectWait, timings_.ConnectPoll);
  // The throw travels through the returned future to Start, which turns it into the stop message.
  // The market data type is requested only once the connection is up.
  return core::ContinueOn(this, connected, [gateway](bool connected) {
    if (!connected) throw core::TimeoutError(kNoConnection);
    gateway->Client()->reqMarketDataType(kDelayedFrozen);
  });
}

void OptionChainService::SetMessage(std::string message) {
  message_ = std::move(message);
  dirty_ = true;
}

// Raising the counters first makes pending continuations stale before anything is torn down. A
// second call finds no gateway and merely clears empty fields again. The underlying is kept, so
// the next Start loads it anew.
void OptionChainService::Halt() {
  ++generation_;
  ++load_serial_;
  ++subscribe_serial_;
  publish_timer_.stop();
  if (std::shared_ptr<ibkr::TwsGateway> gateway = std::exchange(gateway_, nullptr)) {
    // The flag is set before the disconnect is handed over. If the connect finishes after that
    // disconnect, it finds the flag set and closes the connection itself.
    std::exchange(gateway_halted_, nullptr)->store(true);
    disconnect(gateway.get(), nullptr, this, nullptr);
    run_connection_([gateway] { gateway->Disconnect(); });
  }
  std::lock_guard lock(mutex_);
  quotes_by_id_.clear();
  quotes_by_strike_.clear();
  families_.clear();
  family_.reset();
  expiries_.clear();
  expiry_.reset();
  shown_strikes_.clear();
}

void OptionChainService::Stop(const std::string& message) {
  Halt();
  SetMessage(message);
  // Forced, because Halt has stopped the timer that would otherwise deliver the message.
  Publish(true);
}

void OptionChainService::Publish(bool force) {
  // The flag is cleared before the fields are read, so a tick arriving during the copy marks the
  // chain dirty again for the next period. The exchange comes first in the condition so that a
  // forced publication clears it too.
  if (!dirty_.exchange(false) && !force) return;
  auto state = std::make_shared<core::OptionChainState>();
  {
    std::lock_guard lock(mutex_);
    const std::optional<double> reference =
        underlying_quote_ ? underlying_quote_->Reference() : std::nullopt;
    state->Underlying = underlying_;
    state->Families = families_;
    state->Family = family_;
    state->Expiries = expiries_;
    state->Expiry = expiry_;
    state->UnderlyingPrice = reference;
    if (reference) state->AtTheMoney = core::ChainStrikes::AtTheMoney(shown_strikes_, *reference);
    for (double strike : shown_strikes_) {
      core::ChainRow row{strike, std::nullopt, std::nullopt};
      if (auto call = quotes_by_strike_.find({strike, true}); call != quotes_by_strike_.end()) {
        row.Call = call->second->View();
      }
      if (auto put = quotes_by_strike_.find({strike, false}); put != quotes_by_strike_.end()) {
        row.Put = put->second->View();
      }
      state->Rows.push_back(std::move(row));
    }
    // The sticky message shows only while there is no ordinary message.
    state->Message = message_.empty() ? sticky_message_ : message_;
  }
  state_ = std::move(state);
  // Raised after the lock is released: a directly connected slot may call ChooseExpiry, which
  // takes the same non-recursive mutex.
  emit Changed();
}

QFuture<bool> OptionChainService::PollUntil(std::function<bool()> condition,
                                            Clock::time_point deadline,
                                            std::chrono::milliseconds period) {
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> future = promise->future();
  const auto settle = [promise](bool met) {
    promise->addResult(met);
    promise->finish();
  };
  const bool met = condition();
  // A condition that already holds gives true even when the deadline has passed.
  if (met || Clock::now() >= deadline) {
    settle(met);
    return future;
  }
  // A child of the service, so a poll still pending when the service goes ends with it, and what
  // its check holds (a connection) is let go of there and then, not at the event loop's exit.
  auto* timer = new QTimer(this);
  timer->setInterval(period);
  connect(timer, &QTimer::timeout, timer,
          [timer, settle, condition = std::move(condition), deadline] {
            const bool met = condition();
            if (!met && Clock::now() < deadline) return;
            timer->stop();
            // Deletion is deferred because this lambda belongs to the timer's own connection and
            // is still running.
            timer->deleteLater();
            settle(met);
          });
  timer->start();
  return future;
}

// Unlike a failed connect, a failure here leaves the gateway running and changes only the message.
QFuture<void> OptionChainService::Settle(QFuture<void> work, std::function<bool()> current) {
  return core::ContinueOn(this, work, [current = std::move(current), this](QFuture<void> done) {
    try {
      done.waitForFinished();
    } catch (const core::TimeoutError& failure) {
      if (current()) SetMessage(failure.what());
    } catch (const core::InvalidOperationError& failure) {
      if (current()) SetMessage(failure.what());
    } catch (...) {
      core::AppLog::Uncaught(core::UncaughtWhere::Task, std::current_exception());
    }
  });
}

void OptionChainService::ChooseExpiry(const core::ChainExpiry& expiry) {
  if (!gateway_) return;
  {
    std::lock_guard lock(mutex_);
    expiry_ = expiry;
  }
  SubscribeChainAsync(gateway_, generation_);
}

void OptionChainService::ChooseStrikesEachSide(int strikes_each_side) {
  if (strikes_each_side == strikes_each_side_) return;
  SetStrikesEachSide(strikes_each_side);
  // Without a running chain the new number is just stored.
  if (gateway_) SubscribeChainAsync(gateway_, generation_);
}

ibkr::TwsOptionOrders* OptionChainService::OrderConnection() {
  if (orders_) return orders_.get();
  const std::string account = connection_.Account();
  // Nothing is cached in this case, so a later call tries again once the account is known.
  if (account.empty()) return nullptr;
  ibkr::TwsConnectionSettings settings = connection_.Settings();
  settings.ClientId += OrdersClientIdOffset;
  settings.Account = account;
  orders_ = std::make_unique<ibkr::TwsOptionOrders>(std::move(settings));
  return orders_.get();
}

void OptionChainService::Dispose() {
  Stop("");
  if (orders_) orders_->Dispose();
}

}  // namespace vc::app
