/*
 * Stands in for the IBKR and Rithmic connections, session openers and copy groups, with answers
 * that a test sets and records of what was asked. Each object guards its changing state with its
 * own mutex, and getters return copies. Asynchronous calls either complete at once or park a
 * QPromise that the test finishes later. Signals and promises are fired after the mutex is
 * released, because a slot or continuation may run right there and call back into the same object,
 * which would deadlock on the non-recursive mutex.
 */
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

// The four values change under one lock, but a reader fetches them with separate calls, so only a
// slot of Changed, or code on the same thread, can count on a matching set.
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

// Applies to requests that come later. Those already held stay pending until Answer or Fail.
void FakeIbkrSessionOpener::AnswerEveryRequest(core::ResolvedContract contract) {
  std::lock_guard lock(mutex_);
  every_ = std::move(contract);
}

QFuture<core::ResolvedContract> FakeIbkrSessionOpener::ResolveContractAsync(
    const std::shared_ptr<core::IIbGateway>&, core::InstrumentPtr) {
  std::lock_guard lock(mutex_);
  // Counts requests answered at once as well, while held_ gets only the pending ones. One held
  // request followed by one answered at once gives Requests() == 2, yet index 1 is unknown to
  // Held.
  ++requests_;
  if (every_) return core::CompletedFuture(*every_);
  auto promise = std::make_shared<QPromise<core::ResolvedContract>>();
  promise->start();
  // The stored pointer keeps the promise alive; destroying an unfinished QPromise would cancel the
  // caller's future.
  held_.push_back(promise);
  return promise->future();
}

std::shared_ptr<core::ITradingSession> FakeIbkrSessionOpener::CreateSession(
    const std::shared_ptr<core::IIbGateway>&, const std::string& account, int32_t, int64_t,
    core::InstrumentPtr instrument, int32_t max_quantity) {
  auto session = std::make_shared<FakeTradingSession>(account, std::move(instrument), max_quantity);
  std::lock_guard lock(mutex_);
  // Kept as the concrete type, so the test can drive the session through the fake's own controls.
  created_.push_back(session);
  return session;
}

void FakeIbkrSessionOpener::RefreshPositions(const std::shared_ptr<core::IIbGateway>&) {
  std::lock_guard lock(mutex_);
  ++refreshes_;
}

// Hands out a shared pointer, so Answer and Fail can finish the promise without holding the mutex.
// An index out of range gives null, which turns both into no-ops.
std::shared_ptr<QPromise<core::ResolvedContract>> FakeIbkrSessionOpener::Held(
    size_t request) const {
  std::lock_guard lock(mutex_);
  return request < held_.size() ? held_[request] : nullptr;
}

// The promise stays in held_ after it is answered, so the indices of the other requests don't
// shift.
void FakeIbkrSessionOpener::Answer(size_t request, core::ResolvedContract contract) {
  if (auto promise = Held(request)) {
    promise->addResult(std::move(contract));
    promise->finish();
  }
}

void FakeIbkrSessionOpener::Fail(size_t request, std::exception_ptr error) {
  if (auto promise = Held(request)) {
    promise->setException(std::move(error));
    promise->finish();
  }
}

size_t FakeIbkrSessionOpener::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::shared_ptr<FakeTradingSession>> FakeIbkrSessionOpener::Created() const {
  std::lock_guard lock(mutex_);
  return created_;
}

int32_t FakeIbkrSessionOpener::PositionRefreshes() const {
  std::lock_guard lock(mutex_);
  return refreshes_;
}

// The symbol is recorded whether or not the session is held back, so CreatedSymbols() lists
// requests and not deliveries.
QFuture<std::shared_ptr<core::ITradingSession>> FakeRithmicAccount::CreateSessionAsync(
    core::InstrumentPtr instrument, const std::string& trading_symbol, int32_t max_quantity) {
  std::shared_ptr<core::ITradingSession> session =
      std::make_shared<FakeTradingSession>(account_id_, std::move(instrument), max_quantity);
  std::lock_guard lock(mutex_);
  created_.push_back(trading_symbol);
  if (!holding_) return core::CompletedFuture(std::move(session));
  auto promise = std::make_shared<SessionPromise>();
  promise->start();
  // The finished session waits beside its promise, to be handed over by ReleaseSessions.
  held_.emplace_back(promise, std::move(session));
  return promise->future();
}

// There is no way back: ReleaseSessions leaves holding_ set, so sessions requested after a release
// are held again.
void FakeRithmicAccount::HoldSessions() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void FakeRithmicAccount::ReleaseSessions() {
  std::vector<std::pair<std::shared_ptr<SessionPromise>, std::shared_ptr<core::ITradingSession>>>
      released;
  {
    std::lock_guard lock(mutex_);
    // Empties the list in one step. A continuation that asks for another session then adds to the
    // fresh held_ and not to the list being walked, and that session waits for the next release.
    released.swap(held_);
  }
  for (auto& [promise, session] : released) {
    promise->addResult(std::move(session));
    promise->finish();
  }
}

size_t FakeRithmicAccount::HeldSessions() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

// Counts the request before disposal ends, and returns the session's own future, so a session that
// holds its disposal keeps the closing pending too. The session must not be null.
QFuture<void> FakeRithmicAccount::CloseSessionAsync(
    std::shared_ptr<core::ITradingSession> session) {
  {
    std::lock_guard lock(mutex_);
    ++closed_;
  }
  return session->DisposeAsync();
}

std::vector<std::string> FakeRithmicAccount::CreatedSymbols() const {
  std::lock_guard lock(mutex_);
  return created_;
}

int32_t FakeRithmicAccount::Closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

// The failure lasts for all later requests until a null pointer clears it, after which front_ is
// the answer again.
void FakeRithmicDataHub::FailWith(std::exception_ptr error) {
  std::lock_guard lock(mutex_);
  error_ = std::move(error);
}

QFuture<std::optional<std::string>> FakeRithmicDataHub::ResolveFrontMonthAsync(
    core::InstrumentPtr) {
  std::lock_guard lock(mutex_);
  ++requests_;
  // A set failure wins over the front month, and the request has been counted either way.
  if (error_) return core::FailedFuture<std::optional<std::string>>(error_);
  return core::CompletedFuture(front_);
}

int32_t FakeRithmicDataHub::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

core::BrokerConnectionState FakeRithmicConnection::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::shared_ptr<core::IRithmicTradingAccount> FakeRithmicConnection::Account() const {
  std::lock_guard lock(mutex_);
  return account_;
}

std::shared_ptr<core::IRithmicDataHub> FakeRithmicConnection::DataHub() const {
  std::lock_guard lock(mutex_);
  return data_hub_;
}

std::string FakeRithmicConnection::ConnectionName() const {
  std::lock_guard lock(mutex_);
  return name_;
}

void FakeRithmicConnection::Set(core::BrokerConnectionState state,
                                std::shared_ptr<core::IRithmicTradingAccount> account,
                                std::shared_ptr<core::IRithmicDataHub> data_hub,
                                std::string connection_name) {
  {
    std::lock_guard lock(mutex_);
    state_ = state;
    account_ = std::move(account);
    data_hub_ = std::move(data_hub);
    name_ = std::move(connection_name);
  }
  emit Changed();
}

// Raises no signal; a reader sees the new groups at its next Load.
void FakeCopyGroups::SetGroups(std::vector<core::CopyGroup> groups) {
  std::lock_guard lock(mutex_);
  groups_ = std::move(groups);
}

std::vector<core::CopyGroup> FakeCopyGroups::Load() const {
  std::lock_guard lock(mutex_);
  return groups_;
}

std::shared_ptr<core::ITradingSession> FakeCopyGroups::CreateSession(
    const core::CopyGroup& group,
    std::map<std::string, std::shared_ptr<core::ITradingSession>> sessions) {
  // Read before the map is moved into created_ below. The instrument is that of the first session
  // in key order, or null for a group without sessions.
  const core::InstrumentPtr instrument =
      sessions.empty() ? nullptr : sessions.begin()->second->TradeInstrument();
  std::lock_guard lock(mutex_);
  created_.push_back(std::move(sessions));
  return std::make_shared<FakeTradingSession>(group.Name, instrument);
}

std::vector<std::map<std::string, std::shared_ptr<core::ITradingSession>>> FakeCopyGroups::Created()
    const {
  std::lock_guard lock(mutex_);
  return created_;
}

}  // namespace vc::test
