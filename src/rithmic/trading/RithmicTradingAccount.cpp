/*
 * Opens a Rithmic account over two plants, one for orders and one for profit and loss, and passes
 * their messages on to the trading sessions created on it. Opening connects the plants, reads the
 * identity, subscribes to both streams and last installs the hooks that subscribe again after a
 * reconnection. A session can be created only once the identity and both plants exist. The plants'
 * handlers hold the shared part and not the account; its mutex guards the session list and the
 * identity.
 */
#include "rithmic/trading/RithmicTradingAccount.h"

#include <QPromise>
#include <algorithm>
#include <exception>
#include <utility>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/trading/RithmicSessionFactories.h"

namespace vc::rithmic {

namespace {

constexpr int kResponseLoginInfo = 301;
constexpr int kResponseAccountList = 303;
constexpr int kResponseSubscribeForOrderUpdates = 309;
constexpr int kResponseTradeRoutes = 311;
constexpr int kResponsePnlPositionUpdates = 401;

void LogNoticeFailure(std::exception_ptr failure) {
  core::AppLog::Error("Error atendiendo un aviso de conexión de Rithmic", failure);
}

void LogSummaryFailure(std::exception_ptr failure) {
  core::AppLog::Error("Error atendiendo el resumen de la cuenta de Rithmic", failure);
}

template <typename T>
QFuture<T> Failed(std::exception_ptr failure) {
  // The future is taken first and the promise then goes through start, exception and finish.
  // Without finish, whoever waits on the future would never be released.
  QPromise<T> promise;
  QFuture<T> future = promise.future();
  promise.start();
  promise.setException(std::move(failure));
  promise.finish();
  return future;
}

std::string JoinedRoutes(const RithmicAccountIdentity& identity) {
  std::string joined;
  for (const RithmicTradeRoute& route : identity.Routes) {
    if (!joined.empty()) joined += ", ";
    joined += route.Route;
  }
  return joined;
}

// Serves both the first set-up and the hook after a reconnection, which is why the plant comes as
// a parameter.
QFuture<void> SubscribeOrders(RithmicPlant& order_plant, const RithmicAccountIdentity& identity,
                              std::stop_token cancellation) {
  return order_plant
      .RequestAsync(RithmicAccountMessages::OrderUpdatesRequest(identity),
                    kResponseSubscribeForOrderUpdates, std::move(cancellation))
      .then([](const RithmicMessages&) {});
}

QFuture<void> SubscribePnl(RithmicPlant& pnl_plant, const RithmicAccountIdentity& identity,
                           std::stop_token cancellation) {
  return pnl_plant
      .RequestAsync(RithmicAccountMessages::PnlUpdatesRequest(identity),
                    kResponsePnlPositionUpdates, std::move(cancellation))
      .then([](const RithmicMessages&) {});
}

}  // namespace

std::vector<std::shared_ptr<IRithmicAccountSession>> RithmicTradingAccount::Shared::SessionsCopy()
    const {
  // Callers walk the copy with the mutex released, so a session may call back into the account,
  // for instance to be closed, without blocking on the lock or changing the list under the loop.
  std::lock_guard lock(Mutex);
  return Sessions;
}

void RithmicTradingAccount::Shared::OnOrderPlantMessage(const RithmicMessage& message) const {
  for (const auto& session : SessionsCopy()) session->OnOrderPlantMessage(message);
}

void RithmicTradingAccount::Shared::OnPnlPlantMessage(const RithmicMessage& message) {
  if (const auto* update = dynamic_cast<const rti::AccountPnLPositionUpdate*>(message.get())) {
    // Only the pointer is copied under the lock. The identity is not altered after being
    // published, so it can be read freely afterwards.
    std::shared_ptr<const RithmicAccountIdentity> identity;
    {
      std::lock_guard lock(Mutex);
      identity = Identity;
    }
    // Updates of another account do not touch the summary, and neither do those that arrive before
    // the identity is known.
    if (identity && update->account_id() == identity->AccountId) {
      if (const std::optional<RithmicAccountSummary> summary = Summaries.Read(*update)) {
        Summary.Raise(LogSummaryFailure, *summary);
      }
    }
  }
  // Sessions receive each message, whatever its type or account; the filter above concerns the
  // summary only.
  for (const auto& session : SessionsCopy()) session->OnPnlPlantMessage(message);
}

void RithmicTradingAccount::Shared::OnConnectionLost() {
  // DisposeAsync sets this flag before closing the plants, so a loss caused by a wanted close is
  // not announced as a retry.
  if (Disposed) return;
  Message.Raise(LogNoticeFailure, "Aviso " + Name + ": conexión perdida, reintentando…");
}

// Nothing connects here: that waits for OpenAsync. An empty session factory is replaced by the
// default one, and the timings are passed on as they come, empty or not.
RithmicTradingAccount::RithmicTradingAccount(std::string name, RithmicCredentials credentials,
                                             TransportChooser transport_chooser,
                                             std::optional<RithmicTiming> timing,
                                             std::optional<RithmicSessionTiming> session_timing,
                                             RithmicSessionFactory session_factory)
    : shared_(std::make_shared<Shared>()),
      SummaryChanged(shared_->Summary),
      ConnectionMessage(shared_->Message),
      plants_(std::make_shared<RithmicPlantPair>(RithmicPlantKind::Order, RithmicPlantKind::Pnl,
                                                 std::move(credentials),
                                                 std::move(transport_chooser), timing)),
      session_timing_(session_timing),
      session_factory_(session_factory ? std::move(session_factory)
                                       : RithmicSessionFactories::Default()) {
  shared_->Name = std::move(name);
}

RithmicTradingAccount::~RithmicTradingAccount() {
  // The plants' handlers keep the shared part; the sessions it lists keep the plants.
  std::lock_guard lock(shared_->Mutex);
  shared_->Sessions.clear();
}

std::string RithmicTradingAccount::SystemName() const { return plants_->SystemName(); }

std::shared_ptr<const RithmicAccountIdentity> RithmicTradingAccount::Identity() const {
  std::lock_guard lock(shared_->Mutex);
  return shared_->Identity;
}

std::shared_ptr<RithmicPlant> RithmicTradingAccount::OrderPlant() const { return plants_->First(); }

std::shared_ptr<RithmicPlant> RithmicTradingAccount::PnlPlant() const { return plants_->Second(); }

std::vector<std::shared_ptr<IRithmicAccountSession>> RithmicTradingAccount::Sessions() const {
  return shared_->SessionsCopy();
}

QFuture<void> RithmicTradingAccount::OpenAsync(std::stop_token cancellation) {
  // Allows the loss notices again when an account that was disposed of is opened once more.
  shared_->Disposed = false;
  auto self = shared_from_this();
  return plants_->ConnectAsync(cancellation)
      .then([self, cancellation] { return self->SetUpAsync(cancellation); })
      .unwrap();
}

QFuture<void> RithmicTradingAccount::SetUpAsync(std::stop_token cancellation) {
  auto self = shared_from_this();
  QFuture<void> set_up;
  // ReadIdentityAsync may throw before it has a future to return. Turning that into a failed
  // future gives both kinds of failure the same clean-up below.
  try {
    set_up =
        ReadIdentityAsync(cancellation)
            .then([self, cancellation] {
              const std::shared_ptr<const RithmicAccountIdentity> identity = self->Identity();
              core::AppLog::Info("Cuenta " + self->Name() + " de Rithmic: " + identity->AccountId +
                                 " (simulada: " + (identity->IsPaper() ? "True" : "False") +
                                 ", rutas: " + JoinedRoutes(*identity) + ")");
              return self->SubscribeAsync(cancellation);
            })
            .unwrap();
  } catch (...) {
    set_up = Failed<void>(std::current_exception());
  }
  // Whatever fails from here on leaves no plant behind.
  return set_up
      .then([self](QFuture<void> done) {
        try {
          done.waitForFinished();
        } catch (...) {
          const std::exception_ptr failure = std::current_exception();
          // The failure is kept and thrown again after the plants are closed, so the caller learns
          // the cause and not just that the account was closed.
          return self->plants_->DisposeAsync().then([failure] { std::rethrow_exception(failure); });
        }
        return QtFuture::makeReadyFuture();
      })
      .unwrap();
}

QFuture<void> RithmicTradingAccount::ReadIdentityAsync(std::stop_token cancellation) {
  const std::shared_ptr<RithmicPlant> order = OrderPlant();
  if (!order)
    throw core::InvalidOperationError("La cuenta " + Name() + " de Rithmic no está conectada");
  // Filled step by step by the three answers and private to this chain until the last one.
  // Identity() therefore gives either nothing new or a complete identity, never one without its
  // routes.
  auto identity = std::make_shared<RithmicAccountIdentity>();
  return order
      ->RequestAsync(RithmicAccountMessages::LoginInfoRequest(), kResponseLoginInfo, cancellation)
      .then([order, identity, cancellation](const RithmicMessages& answers) {
        const rti::ResponseLoginInfo* login_info = RithmicAccountMessages::LoginInfoOf(answers);
        if (login_info == nullptr) {
          throw core::InvalidOperationError("Rithmic no devolvió los datos del usuario");
        }
        identity->FcmId = login_info->fcm_id();
        identity->IbId = login_info->ib_id();
        // The account list is asked for with the login data just received, so these two requests
        // cannot be swapped or sent together.
        return order->RequestAsync(RithmicAccountMessages::AccountListRequest(*login_info),
                                   kResponseAccountList, cancellation);
      })
      .unwrap()
      .then([order, identity, cancellation](const RithmicMessages& answers) {
        // A user with several accounts gets the first one listed; an answer with none stops the
        // opening.
        std::optional<std::string> account = RithmicAccountMessages::FirstAccountOf(answers);
        if (!account) {
          throw core::InvalidOperationError("Rithmic no devolvió ninguna cuenta para este usuario");
        }
        identity->AccountId = std::move(*account);
        return order->RequestAsync(RithmicAccountMessages::TradeRoutesRequest(),
                                   kResponseTradeRoutes, cancellation);
      })
      .unwrap()
      .then([shared = shared_, identity](const RithmicMessages& answers) {
        identity->Routes = RithmicAccountMessages::RoutesOf(answers);
        // The lock covers the publication only. From here on readers share this same object.
        std::lock_guard lock(shared->Mutex);
        shared->Identity = identity;
      });
}

QFuture<void> RithmicTradingAccount::SubscribeAsync(std::stop_token cancellation) {
  const std::shared_ptr<RithmicPlant> order = OrderPlant();
  const std::shared_ptr<RithmicPlant> pnl = PnlPlant();
  const std::shared_ptr<const RithmicAccountIdentity> identity = Identity();
  if (!order || !pnl) {
    throw core::InvalidOperationError("La cuenta " + Name() + " de Rithmic no está conectada");
  }
  const std::shared_ptr<Shared> shared = shared_;
  // The handlers are in place before the subscriptions are requested, so updates that come along
  // with the answer are not missed. They capture the shared part because a plant holding the
  // account that owns it would keep both alive.
  order->MessageReceived.Subscribe(
      [shared](const RithmicMessage& message) { shared->OnOrderPlantMessage(message); });
  pnl->MessageReceived.Subscribe(
      [shared](const RithmicMessage& message) { shared->OnPnlPlantMessage(message); });
  auto self = shared_from_this();
  // Profit and loss is requested only after the order subscription is answered, and the hooks come
  // last, so a failure in either leaves them uninstalled.
  return SubscribeOrders(*order, *identity, cancellation)
      .then([pnl, identity, cancellation] { return SubscribePnl(*pnl, *identity, cancellation); })
      .unwrap()
      .then([self] { self->InstallHooks(); });
}

void RithmicTradingAccount::InstallHooks() {
  const std::shared_ptr<RithmicPlant> order = OrderPlant();
  const std::shared_ptr<RithmicPlant> pnl = PnlPlant();
  const std::shared_ptr<const RithmicAccountIdentity> identity = Identity();
  if (!order || !pnl) {
    throw core::InvalidOperationError("La cuenta " + Name() + " de Rithmic no está conectada");
  }
  const std::shared_ptr<Shared> shared = shared_;
  // Installed after the first login, so they run after each reconnection only. Each plant
  // gives itself to its hook, so no plant keeps another.
  order->SetAfterLogin([shared, identity](RithmicPlant& plant) {
    return SubscribeOrders(plant, *identity, {}).then([shared] {
      shared->Message.Raise(LogNoticeFailure, "Cuenta " + shared->Name + " reconectada");
      // Order changes during the outage may not have been received, so each session rereads its
      // working orders, and only after the new subscription has been accepted.
      for (const auto& session : shared->SessionsCopy()) session->RequestRefresh();
    });
  });
  pnl->SetAfterLogin(
      [identity](RithmicPlant& plant) { return SubscribePnl(plant, *identity, {}); });
  // Both plants report on their own, so an outage that takes down the two of them can give two
  // notices.
  order->ConnectionLost.Subscribe([shared] { shared->OnConnectionLost(); });
  pnl->ConnectionLost.Subscribe([shared] { shared->OnConnectionLost(); });
}

QFuture<std::shared_ptr<IRithmicAccountSession>> RithmicTradingAccount::CreateSessionAsync(
    core::InstrumentPtr instrument, std::string trading_symbol, int32_t max_quantity,
    std::stop_token cancellation) {
  using SessionPtr = std::shared_ptr<IRithmicAccountSession>;
  SessionPtr session;
  try {
    RithmicSessionSetup setup{
        OrderPlant(),          PnlPlant(),   Identity(),     std::move(trading_symbol),
        std::move(instrument), max_quantity, session_timing_};
    // Checked on the finished setup, so the very pointers that were tested are the ones the
    // session receives.
    if (!setup.Identity || !setup.OrderPlant || !setup.PnlPlant) {
      throw core::InvalidOperationError("La cuenta " + Name() + " de Rithmic no está conectada");
    }
    session = session_factory_(std::move(setup));
    {
      std::lock_guard lock(shared_->Mutex);
      // Listed before it starts, so messages that arrive while it is starting already reach it.
      // Each failure path below must therefore take it off the list again.
      shared_->Sessions.push_back(session);
    }
    QFuture<void> started = session->StartAsync(std::move(cancellation));
    return started
        .then([shared = shared_, session](QFuture<void> done) {
          // A failed start unlists the session, waits for its disposal and only then throws the
          // original failure, so the caller never holds a session that did not start.
          try {
            done.waitForFinished();
          } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            {
              std::lock_guard lock(shared->Mutex);
              std::erase(shared->Sessions, session);
            }
            return session->DisposeAsync().then(
                [failure]() -> SessionPtr { std::rethrow_exception(failure); });
          }
          return QtFuture::makeReadyFuture(session);
        })
        .unwrap();
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    // No session means that the check or the factory failed: nothing was listed and there is
    // nothing to dispose of.
    if (!session) return Failed<SessionPtr>(failure);
    // The start itself threw: the session goes as one whose start failed.
    {
      std::lock_guard lock(shared_->Mutex);
      std::erase(shared_->Sessions, session);
    }
    return session->DisposeAsync().then(
        [failure]() -> SessionPtr { std::rethrow_exception(failure); });
  }
}

QFuture<void> RithmicTradingAccount::CloseSessionAsync(
    std::shared_ptr<IRithmicAccountSession> session) {
  {
    std::lock_guard lock(shared_->Mutex);
    // Taken off the list before its disposal, so later messages are not sent to it. A loop already
    // walking an earlier copy may still deliver one.
    std::erase(shared_->Sessions, session);
  }
  return session->DisposeAsync();
}

QFuture<void> RithmicTradingAccount::DisposeAsync() {
  shared_->Disposed = true;
  // The sessions are switched off while the plants still exist, and the list is emptied before the
  // plants close, so messages that arrive during the closing find no session to go to.
  for (const auto& session : shared_->SessionsCopy()) session->SwitchOff();
  {
    std::lock_guard lock(shared_->Mutex);
    shared_->Sessions.clear();
  }
  return plants_->DisposeAsync();
}

}  // namespace vc::rithmic
