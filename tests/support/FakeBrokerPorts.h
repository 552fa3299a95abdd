#pragma once

#include <QPromise>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/trading/CopyGroupPorts.h"
#include "core/trading/IbkrTradingPorts.h"
#include "core/trading/RithmicTradingPorts.h"
#include "support/FakeTradingSession.h"

namespace vc::test {

// The IBKR connection as a trading panel reads it, with every answer set by the test.
class FakeIbkrConnection final : public core::IIbkrTradingConnection {
 public:
  core::BrokerConnectionState State() const override;
  std::shared_ptr<core::IIbGateway> Gateway() const override;
  std::string Account() const override;
  core::IbkrEndpoint Settings() const override;

  // Raises Changed on the calling thread.
  void Set(core::BrokerConnectionState state, std::shared_ptr<core::IIbGateway> gateway,
           std::string account, core::IbkrEndpoint settings);

 private:
  mutable std::mutex mutex_;
  core::BrokerConnectionState state_ = core::BrokerConnectionState::Disconnected;
  std::shared_ptr<core::IIbGateway> gateway_;
  std::string account_;
  core::IbkrEndpoint settings_;
};

// A gateway that takes every request and sends nothing: its identity is all a panel reads.
class NullIbGateway final : public core::IIbGateway {
 public:
  int32_t NextOrderId() override { return 1; }
  void PlaceOrder(const core::IbOrderTicket&) override {}
  void CancelOrder(int32_t) override {}
  void RequestAllOpenOrders() override {}
  void RequestExecutions() override {}
};

// The IBKR session openings. Contract answers are held until the test gives them, unless an
// answer for every request is set; the sessions are FakeTradingSessions.
class FakeIbkrSessionOpener final : public core::IIbkrSessionOpener {
 public:
  void AnswerEveryRequest(core::ResolvedContract contract);

  QFuture<core::ResolvedContract> ResolveContractAsync(const std::shared_ptr<core::IIbGateway>&,
                                                       core::InstrumentPtr) override;
  std::shared_ptr<core::ITradingSession> CreateSession(const std::shared_ptr<core::IIbGateway>&,
                                                       const std::string& account,
                                                       int32_t client_id, int64_t con_id,
                                                       core::InstrumentPtr instrument,
                                                       int32_t max_quantity) override;
  void RefreshPositions(const std::shared_ptr<core::IIbGateway>&) override;

  // Answers or fails the held request of that index (in the order they came).
  void Answer(size_t request, core::ResolvedContract contract);
  void Fail(size_t request, std::exception_ptr error);
  size_t Requests() const;
  std::vector<std::shared_ptr<FakeTradingSession>> Created() const;
  int32_t PositionRefreshes() const;

 private:
  std::shared_ptr<QPromise<core::ResolvedContract>> Held(size_t request) const;

  mutable std::mutex mutex_;
  std::optional<core::ResolvedContract> every_;
  std::vector<std::shared_ptr<QPromise<core::ResolvedContract>>> held_;
  size_t requests_ = 0;
  std::vector<std::shared_ptr<FakeTradingSession>> created_;
  int32_t refreshes_ = 0;
};

// An open Rithmic account whose identity the test decides; its sessions are FakeTradingSessions.
class FakeRithmicAccount final : public core::IRithmicTradingAccount {
 public:
  FakeRithmicAccount(std::string account_id, std::optional<bool> is_paper)
      : account_id_(std::move(account_id)), is_paper_(is_paper) {}

  std::string AccountId() const override { return account_id_; }
  std::optional<bool> IsPaper() const override { return is_paper_; }
  QFuture<std::shared_ptr<core::ITradingSession>> CreateSessionAsync(
      core::InstrumentPtr instrument, const std::string& trading_symbol,
      int32_t max_quantity) override;
  QFuture<void> CloseSessionAsync(std::shared_ptr<core::ITradingSession> session) override;

  // From now on each session created is handed over only when the test releases it.
  void HoldSessions();
  // Hands over every session held so far, in the order they were asked for.
  void ReleaseSessions();
  size_t HeldSessions() const;
  // The symbols sessions were created for, in order.
  std::vector<std::string> CreatedSymbols() const;
  int32_t Closed() const;

 private:
  using SessionPromise = QPromise<std::shared_ptr<core::ITradingSession>>;

  const std::string account_id_;
  const std::optional<bool> is_paper_;
  mutable std::mutex mutex_;
  std::vector<std::string> created_;
  int32_t closed_ = 0;
  bool holding_ = false;
  std::vector<std::pair<std::shared_ptr<SessionPromise>, std::shared_ptr<core::ITradingSession>>>
      held_;
};

// A market-data hub whose front-month answer the test sets: a symbol, none, or a failure.
class FakeRithmicDataHub final : public core::IRithmicDataHub {
 public:
  explicit FakeRithmicDataHub(std::optional<std::string> front) : front_(std::move(front)) {}

  void FailWith(std::exception_ptr error);
  QFuture<std::optional<std::string>> ResolveFrontMonthAsync(core::InstrumentPtr) override;
  int32_t Requests() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> front_;
  std::exception_ptr error_;
  int32_t requests_ = 0;
};

// The Rithmic connection as a trading panel reads it, with every answer set by the test.
class FakeRithmicConnection final : public core::IRithmicTradingConnection {
 public:
  core::BrokerConnectionState State() const override;
  std::shared_ptr<core::IRithmicTradingAccount> Account() const override;
  std::shared_ptr<core::IRithmicDataHub> DataHub() const override;
  std::string ConnectionName() const override;

  // Raises Changed on the calling thread.
  void Set(core::BrokerConnectionState state, std::shared_ptr<core::IRithmicTradingAccount> account,
           std::shared_ptr<core::IRithmicDataHub> data_hub, std::string connection_name);

 private:
  mutable std::mutex mutex_;
  core::BrokerConnectionState state_ = core::BrokerConnectionState::Disconnected;
  std::shared_ptr<core::IRithmicTradingAccount> account_;
  std::shared_ptr<core::IRithmicDataHub> data_hub_;
  std::string name_;
};

// Saved copy groups set by the test; a group's session is a FakeTradingSession named after it.
class FakeCopyGroups final : public core::ICopyGroups {
 public:
  void SetGroups(std::vector<core::CopyGroup> groups);

  std::vector<core::CopyGroup> Load() const override;
  std::shared_ptr<core::ITradingSession> CreateSession(
      const core::CopyGroup& group,
      std::map<std::string, std::shared_ptr<core::ITradingSession>> sessions) override;

  // The member sessions of each group session created, in order.
  std::vector<std::map<std::string, std::shared_ptr<core::ITradingSession>>> Created() const;

 private:
  mutable std::mutex mutex_;
  std::vector<core::CopyGroup> groups_;
  std::vector<std::map<std::string, std::shared_ptr<core::ITradingSession>>> created_;
};

}  // namespace vc::test
