#include "FakeBrokerPorts.h"

#include <utility>

#include "FakeTradingSession.h"
#include "core/trading/SessionFutures.h"

namespace vc::test {

core::BrokerConnectionState FakeIbkrConnection::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::shared_ptr<core::IIbGateway> FakeIbkrConnection::Gateway() const {
  std::lock_guard lock(mutex_);
  return gateway_;
}

std::string FakeIbkrConnection::Account() const {
  std::lock_guard lock(mutex_);
  return account_;
}

core::IbkrEndpoint FakeIbkrConnection::Settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void FakeIbkrConnection::Set(core::BrokerConnectionState state,
                             std::shared_ptr<core::IIbGateway> gateway, std::string account,
                             core::IbkrEndpoint settings) {
  {
    std::lock_guard lock(mutex_);
    state_ = state;
    gateway_ = std::move(gateway);
    account_ = std::move(account);
    settings_ = std::move(settings);
  }
  emit Changed();
}

QFuture<std::shared_ptr<core::ITradingSession>> FakeRithmicAccount::CreateSessionAsync(
    core::InstrumentPtr instrument, const std::string&, int32_t max_quantity) {
  return core::CompletedFuture<std::shared_ptr<core::ITradingSession>>(
      std::make_shared<FakeTradingSession>(account_id_, std::move(instrument), max_quantity));
}

QFuture<void> FakeRithmicAccount::CloseSessionAsync(
    std::shared_ptr<core::ITradingSession> session) {
  return session->DisposeAsync();
}

}  // namespace vc::test
