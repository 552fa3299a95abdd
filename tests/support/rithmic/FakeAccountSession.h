/*
 * Stands in for an account session: its asynchronous calls finish at once and leave counters,
 * flags or template ids that a test reads back. Order and PnL messages go to separate lists, so
 * arrival order is kept within each list but not between them.
 */
#pragma once

#include <QFuture>
#include <atomic>
#include <exception>
#include <stop_token>
#include <utility>

#include "core/trading/SessionFutures.h"
#include "rithmic/protocol/RithmicFields.h"
#include "rithmic/trading/IRithmicAccountSession.h"
#include "support/FakeTradingSession.h"
#include "support/Polling.h"

namespace vc::test {

// A session the account drives, recording what reaches it.
class FakeAccountSession final : public rithmic::IRithmicAccountSession {
 public:
  // trading_ reads setup_, not the moved-from parameter, so setup_ must stay declared before it.
  // The setup's Identity must be set, as it is dereferenced here.
  FakeAccountSession(rithmic::RithmicSessionSetup setup, std::exception_ptr start_failure)
      : setup_(std::move(setup)),
        start_failure_(std::move(start_failure)),
        trading_(setup_.Identity->AccountId, setup_.Instrument, setup_.MaxQuantity) {}

  // The start is counted before the outcome is chosen, so a failing start counts too. A null
  // start_failure_ means success, and the stop token is ignored because the future is already
  // finished.
  QFuture<void> StartAsync(std::stop_token) override {
    ++starts_;
    return start_failure_ ? core::FailedFuture(start_failure_) : core::CompletedFuture();
  }
  QFuture<void> DisposeAsync() override {
    disposed_ = true;
    return core::CompletedFuture();
  }
  void SwitchOff() override { switched_off_ = true; }
  void OnOrderPlantMessage(const rithmic::RithmicMessage& message) override {
    order_messages_.Add(rithmic::RithmicFields::TemplateId(*message));
  }
  void OnPnlPlantMessage(const rithmic::RithmicMessage& message) override {
    pnl_messages_.Add(rithmic::RithmicFields::TemplateId(*message));
  }
  void RequestRefresh() override { ++refreshes_; }
  core::ITradingSession& AsTradingSession() override { return trading_; }

  const rithmic::RithmicSessionSetup& Setup() const { return setup_; }
  int Starts() const { return starts_; }
  int Refreshes() const { return refreshes_; }
  bool Disposed() const { return disposed_; }
  bool SwitchedOff() const { return switched_off_; }
  // Template ids of the messages handed over, in order.
  const Gathered<int>& OrderMessages() const { return order_messages_; }
  const Gathered<int>& PnlMessages() const { return pnl_messages_; }

 private:
  const rithmic::RithmicSessionSetup setup_;
  const std::exception_ptr start_failure_;
  FakeTradingSession trading_;
  // Atomic so that a test can read these while another thread drives the session.
  std::atomic<int> starts_ = 0;
  std::atomic<int> refreshes_ = 0;
  std::atomic<bool> disposed_ = false;
  std::atomic<bool> switched_off_ = false;
  Gathered<int> order_messages_;
  Gathered<int> pnl_messages_;
};

}  // namespace vc::test
