/*
 * Runs the Rithmic login as a chain of futures: ConnectAsync claims the connecting flag, the old
 * account and hub are closed, a new account is opened, then its data hub, and FinishConnect
 * publishes both together. Handlers subscribed on the account and the hub feed the summary and the
 * message list. Failures of the expected kinds end as text for the user, the others stay
 * exceptions. Shared fields are copied or swapped under one mutex, while waiting, closing and
 * signalling happen outside it, because receivers of Changed read the state back through that same
 * mutex.
 */
#include "VelmorinCharts.App/brokers/RithmicConnection.h"

#include <QTime>
#include <exception>
#include <ios>
#include <utility>

#include "VelmorinCharts.App/brokers/RithmicTradingPort.h"
#include "core/trading/SessionFutures.h"
#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/Utf8.h"
#include "rithmic/protocol/RithmicException.h"
#include "rithmic/transport/WebSocketError.h"

namespace vc::app {

namespace {

// Both the account and the hub log in with these, built afresh for each.
rithmic::RithmicCredentials CredentialsFor(const core::Connection& profile) {
  // Blanks around the address, system and user are dropped; the password goes through as stored,
  // since blanks may belong to it.
  return {core::TrimWhiteSpace(profile.RithmicUrl),
          core::TrimWhiteSpace(profile.RithmicSystem),
          core::TrimWhiteSpace(profile.RithmicUser),
          profile.Password,
          "VelmorinCharts",
          "1.0"};
}

// The text of a failure a connect reports to the user instead of letting it through: the
// broker's refusals and the client's own errors, time-outs, I/O and cancellations.
std::optional<std::string> ReportedText(std::exception_ptr failure) {
  // Rethrowing is the way to match a stored exception by type. None means the failure is not one
  // of these kinds, and the callers then let it propagate.
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const rithmic::RithmicException& error) {
    return error.what();
  } catch (const core::InvalidOperationError& error) {
    return error.what();
  } catch (const core::TimeoutError& error) {
    return error.what();
  } catch (const std::ios_base::failure& error) {
    return error.what();
  } catch (const rithmic::WebSocketError& error) {
    return error.what();
  } catch (const core::OperationCanceledError& error) {
    return error.what();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

// The port connects to Changed in its constructor, which works because the QObject base already
// exists. The mutex and the fields are declared after port_ and are not built yet, so that
// constructor must not read the connection.
RithmicConnection::RithmicConnection(QObject* parent)
    : QObject(parent), port_(std::make_unique<RithmicTradingPort>(*this)) {}

RithmicConnection::~RithmicConnection() {
  // The stop request comes first, so that the wait below does not last as long as the network
  // does.
  life_.request_stop();
  std::optional<QFuture<ConnectResult>> running;
  {
    // The future is copied out and waited on without the lock, because the end of the connect
    // takes the lock itself in EndConnect.
    std::lock_guard lock(mutex_);
    running = running_;
  }
  try {
    if (running) running->waitForFinished();
  } catch (...) {
    // Its caller has it; nothing is left to do with it here.
  }
  // Comes after the wait, since a connect that still succeeded has stored an account and a hub to
  // close. A failure is logged, as an exception leaving a destructor would end the program.
  try {
    DisconnectCoreAsync().waitForFinished();
  } catch (...) {
    core::AppLog::Warning("No se pudo cerrar la conexión con Rithmic", std::current_exception());
  }
}

core::IRithmicTradingConnection& RithmicConnection::TradingPort() const { return *port_; }

RithmicConnectionState RithmicConnection::State() const {
  std::lock_guard lock(mutex_);
  // The flag outranks the account: between FinishConnect and EndConnect the account is already
  // stored, yet the state still reads Connecting.
  if (connecting_) return RithmicConnectionState::Connecting;
  return account_.Account ? RithmicConnectionState::Connected
                          : RithmicConnectionState::Disconnected;
}

std::string RithmicConnection::ConnectionName() const {
  std::lock_guard lock(mutex_);
  return connection_name_;
}

std::string RithmicConnection::LastError() const {
  std::lock_guard lock(mutex_);
  return last_error_;
}

// The returned pointer shares ownership, so the object outlives a disconnect on another thread,
// although it may be closed by then.
std::shared_ptr<rithmic::RithmicTradingAccount> RithmicConnection::Account() const {
  std::lock_guard lock(mutex_);
  return account_.Account;
}

std::shared_ptr<rithmic::RithmicDataHub> RithmicConnection::DataHub() const {
  std::lock_guard lock(mutex_);
  return hub_.Hub;
}

std::optional<rithmic::RithmicAccountSummary> RithmicConnection::Summary() const {
  std::lock_guard lock(mutex_);
  return summary_;
}

std::vector<std::string> RithmicConnection::RecentMessages() const {
  std::lock_guard lock(mutex_);
  return {recent_messages_.begin(), recent_messages_.end()};
}

void RithmicConnection::AddMessage(const std::string& text) {
  const std::string time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
  {
    std::lock_guard lock(mutex_);
    recent_messages_.push_back(time + "  " + text);
    // One message is added at a time, so removing one is enough: the 31st pushes out the first.
    if (recent_messages_.size() > MaxRecentMessages) recent_messages_.pop_front();
  }
  emit Changed();
}

// A refused profile leaves the state untouched: LastError keeps its text and Changed is not
// raised. The same goes for a call that finds another connect running.
QFuture<std::optional<std::string>> RithmicConnection::ConnectAsync(core::Connection profile) {
  if (profile.Kind != core::ConnectionKind::Rithmic) {
    return core::CompletedFuture<ConnectResult>("La conexión no es de Rithmic");
  }
  // A password of blanks only is still a password.
  if (profile.Password.empty()) {
    return core::CompletedFuture<ConnectResult>(
        "Falta la contraseña: edita la conexión y vuelve a escribirla");
  }
  {
    std::lock_guard lock(mutex_);
    // Test and set happen under one lock, so of two callers arriving together only one goes on.
    if (connecting_) return core::CompletedFuture<ConnectResult>("Ya hay una conexión en curso");
    connecting_ = true;
    last_error_.clear();
  }
  emit Changed();
  QFuture<ConnectResult> connected;
  try {
    connected = RunConnectAsync(std::move(profile));
  } catch (...) {
    // A throw before there is a future becomes a failed one; otherwise EndConnect would not run,
    // and the flag left set would refuse every later connect.
    connected = core::FailedFuture<ConnectResult>(std::current_exception());
  }
  // However the connect ends, the state leaves Connecting and says so.
  QFuture<ConnectResult> ended = connected.then([this](QFuture<ConnectResult> done) {
    EndConnect();
    // Hands on the result, or rethrows the failure, after the flag is cleared.
    return done.result();
  });
  {
    std::lock_guard lock(mutex_);
    // Kept for the destructor, which waits for it. The stored future includes EndConnect, so the
    // wait covers that last use of this object too.
    running_ = ended;
  }
  return ended;
}

void RithmicConnection::EndConnect() {
  {
    std::lock_guard lock(mutex_);
    connecting_ = false;
  }
  emit Changed();
}

QFuture<RithmicConnection::ConnectResult> RithmicConnection::RunConnectAsync(
    core::Connection profile) {
  // The old account and hub are closed before the new login starts.
  return DisconnectCoreAsync()
      .then([this, profile = std::move(profile)] { return OpenAccountAsync(profile); })
      .unwrap();
}

// Opens account and hub in turn and publishes them only when both steps are through. The
// continuations hold copies of the linked account, which keep it alive until the chain ends.
QFuture<RithmicConnection::ConnectResult> RithmicConnection::OpenAccountAsync(
    const core::Connection& profile) {
  LinkedAccount linked;
  linked.Account =
      std::make_shared<rithmic::RithmicTradingAccount>(profile.Name, CredentialsFor(profile));
  // Both handlers are attached before OpenAsync, so what the account reports during the login is
  // kept as well.
  linked.SummaryId =
      linked.Account->SummaryChanged.Subscribe([this](const rithmic::RithmicAccountSummary& s) {
        {
          std::lock_guard lock(mutex_);
          summary_ = s;
        }
        emit Changed();
      });
  linked.MessageId = linked.Account->ConnectionMessage.Subscribe(
      [this](const std::string& text) { AddMessage(text); });

  return linked.Account->OpenAsync(life_.get_token())
      .then([this, profile] { return OpenDataHubAsync(profile); })
      .unwrap()
      .then([this, profile, linked](const LinkedHub& hub) {
        FinishConnect(profile, linked, hub);
        return ConnectResult();
      })
      .then([this, linked, name = profile.Name](QFuture<ConnectResult> done) {
        // This step takes the future itself, so it also runs after a failure in any step above;
        // waitForFinished rethrows that failure here.
        try {
          done.waitForFinished();
          return core::CompletedFuture<ConnectResult>(std::nullopt);
        } catch (...) {
          const std::exception_ptr failure = std::current_exception();
          const std::optional<std::string> reported = ReportedText(failure);
          if (reported)
            core::AppLog::Error("No se pudo conectar con Rithmic (" + name + ")", failure);
          // The account is closed before the caller hears of the failure. A reported one becomes
          // the result and LastError; any other is thrown again and leaves LastError empty.
          return DropAccountAsync(linked).then([this, failure, reported]() -> ConnectResult {
            if (!reported) std::rethrow_exception(failure);
            std::string text = "No se pudo conectar con Rithmic: " + *reported;
            std::lock_guard lock(mutex_);
            last_error_ = text;
            return text;
          });
        }
      })
      .unwrap();
}

// Stores account, hub and name under one lock, so no reader sees a new account beside an old name.
// The hub may be empty when market data failed to open.
void RithmicConnection::FinishConnect(const core::Connection& profile, const LinkedAccount& account,
                                      const LinkedHub& hub) {
  {
    std::lock_guard lock(mutex_);
    account_ = account;
    hub_ = hub;
    connection_name_ = profile.Name;
  }
  // Without an identity the message carries an empty id and counts the account as not simulated.
  const std::shared_ptr<const rithmic::RithmicAccountIdentity> identity =
      account.Account->Identity();
  const std::string account_id = identity ? identity->AccountId : std::string();
  const bool paper = identity && identity->IsPaper();
  AddMessage("Conectado a la cuenta " + account_id + " de Rithmic " +
             (paper ? "(simulación)" : "(REAL)"));
}

QFuture<RithmicConnection::LinkedHub> RithmicConnection::OpenDataHubAsync(
    const core::Connection& profile) {
  LinkedHub linked;
  linked.Hub = std::make_shared<rithmic::RithmicDataHub>(profile.Name, CredentialsFor(profile));
  // Attached before opening, so the hub's login messages reach the list too.
  linked.MessageId = linked.Hub->ConnectionMessage.Subscribe(
      [this](const std::string& text) { AddMessage(text); });
  return linked.Hub->OpenAsync(life_.get_token())
      .then([this, linked, name = profile.Name](QFuture<void> opened) {
        try {
          // Rethrows the hub's failure, if there was one; on success the linked hub is passed on
          // to FinishConnect.
          opened.waitForFinished();
          return core::CompletedFuture(linked);
        } catch (...) {
          const std::exception_ptr failure = std::current_exception();
          const std::optional<std::string> reported = ReportedText(failure);
          if (reported) {
            core::AppLog::Error("Los datos de Rithmic (" + name + ") no están disponibles",
                                failure);
            AddMessage("Datos de Rithmic no disponibles: " + *reported);
          }
          // The connect goes on without market data, or fails with what is not the hub's.
          return DropHubAsync(linked).then([failure, reported] {
            if (!reported) std::rethrow_exception(failure);
            return LinkedHub();
          });
        }
      })
      .unwrap();
}

// The continuation takes the future itself, so Changed is raised even when closing failed; the
// wait after it then passes the failure to the caller.
QFuture<void> RithmicConnection::DisconnectAsync() {
  return DisconnectCoreAsync().then([this](QFuture<void> dropped) {
    emit Changed();
    dropped.waitForFinished();
  });
}

QFuture<void> RithmicConnection::DisposeAsync() { return DisconnectCoreAsync(); }

// Empties the fields in one step before any closing starts, so readers stop seeing the old
// connection at once and a second call running alongside finds nothing left to close. The local
// copies keep the objects alive meanwhile. With nothing open, both steps are already complete.
QFuture<void> RithmicConnection::DisconnectCoreAsync() {
  LinkedAccount account;
  LinkedHub hub;
  {
    std::lock_guard lock(mutex_);
    account = std::exchange(account_, {});
    hub = std::exchange(hub_, {});
    summary_.reset();
    connection_name_.clear();
  }
  QFuture<void> hub_closed = hub.Hub ? DropHubAsync(hub) : core::CompletedFuture();
  return hub_closed
      .then([account] {
        return account.Account ? DropAccountAsync(account) : core::CompletedFuture();
      })
      .unwrap();
}

// Handlers are removed only after the disposal, so messages sent while closing still arrive. The
// wait stands last because it rethrows a failed disposal, which would otherwise skip the removal.
QFuture<void> RithmicConnection::DropAccountAsync(LinkedAccount account) {
  return account.Account->DisposeAsync().then([account](QFuture<void> disposed) {
    account.Account->SummaryChanged.Unsubscribe(account.SummaryId);
    account.Account->ConnectionMessage.Unsubscribe(account.MessageId);
    disposed.waitForFinished();
  });
}

// Follows the same order as DropAccountAsync: dispose, unsubscribe, then pass on a failure.
QFuture<void> RithmicConnection::DropHubAsync(LinkedHub hub) {
  return hub.Hub->DisposeAsync().then([hub](QFuture<void> disposed) {
    hub.Hub->ConnectionMessage.Unsubscribe(hub.MessageId);
    disposed.waitForFinished();
  });
}

}  // namespace vc::app
