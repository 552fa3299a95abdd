#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/trading/IbkrTradingPorts.h"
#include "core/trading/RithmicTradingPorts.h"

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

// An open Rithmic account whose identity the test decides; its sessions are the test's.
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

 private:
  const std::string account_id_;
  const std::optional<bool> is_paper_;
};

}  // namespace vc::test
