/*
 * Presents the connection's account and hub to the trading panels through small port objects that
 * implement the core interfaces. RithmicTradingPort hands those ports out and remembers the last
 * ones weakly, so the same account or hub gives the same port while someone holds it. Calls that
 * return futures go through Started, which brings failures into the future, and ForTrading, which
 * translates the client's own kinds.
 */
#include "VelmorinCharts.App/brokers/RithmicTradingPort.h"

#include <utility>
#include <vector>

#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "core/trading/SessionFutures.h"
#include "rithmic/protocol/RithmicException.h"
#include "rithmic/transport/WebSocketError.h"

namespace vc::app {

namespace {

// The client's own failure kinds become the one trading knows; the rest pass as they are.
template <typename T>
QFuture<T> ForTrading(QFuture<T> future) {
  // Each handler takes one exception type; a result, or a failure of another type, passes through
  // both.
  return future
      .onFailed([](const rithmic::RithmicException& error) -> T {
        throw core::RithmicClientError(error.what());
      })
      .onFailed([](const rithmic::WebSocketError& error) -> T {
        throw core::RithmicClientError(error.what());
      });
}

// Turns a throw made before there is a future into a failed future, so callers find it in the same
// place as later failures.
template <typename T, typename Start>
QFuture<T> Started(Start start) {
  try {
    return ForTrading(start());
  } catch (...) {
    return core::FailedFuture<T>(std::current_exception());
  }
}

}  // namespace

RithmicAccountPort::RithmicAccountPort(std::shared_ptr<rithmic::RithmicTradingAccount> account)
    : account_(std::move(account)) {}

std::string RithmicAccountPort::AccountId() const {
  const auto identity = account_->Identity();
  return identity ? identity->AccountId : std::string();
}

// None keeps an account whose identity is not known apart from a real one, which gives false.
std::optional<bool> RithmicAccountPort::IsPaper() const {
  const auto identity = account_->Identity();
  if (!identity) return std::nullopt;
  return identity->IsPaper();
}

QFuture<std::shared_ptr<core::ITradingSession>> RithmicAccountPort::CreateSessionAsync(
    core::InstrumentPtr instrument, const std::string& trading_symbol, int32_t max_quantity) {
  using SessionPtr = std::shared_ptr<core::ITradingSession>;
  // Capturing by reference works because Started calls the lambda before it returns.
  return Started<SessionPtr>([&] {
    return account_->CreateSessionAsync(std::move(instrument), trading_symbol, max_quantity)
        .then([](const std::shared_ptr<rithmic::IRithmicAccountSession>& session) {
          // Shares the account session's ownership.
          return SessionPtr(session, &session->AsTradingSession());
        });
  });
}

QFuture<void> RithmicAccountPort::CloseSessionAsync(
    std::shared_ptr<core::ITradingSession> session) {
  // Compares addresses to get from the interface back to the listed session. The session must not
  // be null, since the fallback calls it directly.
  return Started<void>([&] {
    for (const auto& listed : account_->Sessions()) {
      if (&listed->AsTradingSession() == session.get()) {
        return account_->CloseSessionAsync(listed);
      }
    }
    return session->DisposeAsync();
  });
}

RithmicDataHubPort::RithmicDataHubPort(std::shared_ptr<rithmic::RithmicDataHub> hub)
    : hub_(std::move(hub)) {}

QFuture<std::optional<std::string>> RithmicDataHubPort::ResolveFrontMonthAsync(
    core::InstrumentPtr instrument) {
  return Started<std::optional<std::string>>(
      [&] { return hub_->ResolveFrontMonthAsync(*instrument); });
}

RithmicTradingPort::RithmicTradingPort(const RithmicConnection& connection)
    : connection_(connection) {
  // A direct connection re-emits on the raising thread, without waiting for an event loop.
  connect(&connection_, &RithmicConnection::Changed, this, &RithmicTradingPort::Changed,
          Qt::DirectConnection);
}

core::BrokerConnectionState RithmicTradingPort::State() const {
  switch (connection_.State()) {
    case RithmicConnectionState::Connecting:
      return core::BrokerConnectionState::Connecting;
    case RithmicConnectionState::Connected:
      return core::BrokerConnectionState::Connected;
    case RithmicConnectionState::Disconnected:
      break;
  }
  return core::BrokerConnectionState::Disconnected;
}

// Say a panel holds port P for account A: asking again returns P. After a reconnect to account B
// the stored account differs and a new port is made; the same happens once P has been released.
std::shared_ptr<core::IRithmicTradingAccount> RithmicTradingPort::Account() const {
  const std::shared_ptr<rithmic::RithmicTradingAccount> account = connection_.Account();
  if (!account) return nullptr;
  // Taken after the connection has answered, so its lock and this one are never held together.
  std::lock_guard lock(mutex_);
  std::shared_ptr<RithmicAccountPort> port = account_port_.lock();
  // A live port owns its account, so the remembered account is alive whenever the port is, and the
  // comparison is exact.
  if (!port || account_of_port_.lock() != account) {
    port = std::make_shared<RithmicAccountPort>(account);
    account_port_ = port;
    account_of_port_ = account;
  }
  return port;
}

// Works as Account does, with its own pair of weak pointers under the same lock.
std::shared_ptr<core::IRithmicDataHub> RithmicTradingPort::DataHub() const {
  const std::shared_ptr<rithmic::RithmicDataHub> hub = connection_.DataHub();
  if (!hub) return nullptr;
  std::lock_guard lock(mutex_);
  std::shared_ptr<RithmicDataHubPort> port = hub_port_.lock();
  if (!port || hub_of_port_.lock() != hub) {
    port = std::make_shared<RithmicDataHubPort>(hub);
    hub_port_ = port;
    hub_of_port_ = hub;
  }
  return port;
}

std::string RithmicTradingPort::ConnectionName() const { return connection_.ConnectionName(); }

}  // namespace vc::app
