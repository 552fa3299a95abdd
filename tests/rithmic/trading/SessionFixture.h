#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/trading/ExecutionReport.h"
#include "core/trading/TradingSnapshot.h"
#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/trading/RithmicSessionFactories.h"
#include "rithmic/trading/RithmicTradingAccount.h"
#include "rithmic/trading/RithmicTradingSession.h"
#include "support/FutureWait.h"
#include "support/Polling.h"
#include "support/rithmic/FakeRithmic.h"
#include "support/rithmic/FakeRithmicBook.h"
#include "support/rithmic/RithmicGatewayTest.h"

namespace vc::rithmic::test {

using namespace std::chrono_literals;
using vc::test::Eventually;
using vc::test::FailureOf;
using vc::test::FakeBookOrder;
using vc::test::FakeBookPosition;
using vc::test::FakeRithmic;
using vc::test::FakeRithmicBook;
using vc::test::FakeRithmicReceived;
using vc::test::FakeTradingUser;
using vc::test::Gathered;
using vc::test::WaitFinished;

inline constexpr int kSessionOrderPlant = 2;
inline constexpr int kSessionPnlPlant = 4;

// A fake gateway with a small book of ESZ6 on account ACC-1 (route Rithmic-SIM on CME), the run
// log in a temporary folder, and one open account "Demo" whose sessions are the program's own,
// every event of the session gathered from its creation and its rejection clock in the test's
// hands.
class SessionTest : public vc::test::RithmicGatewayTest {
 protected:
  SessionTest() { fake_.ServeTradingUser(FakeTradingUser{}); }

  ~SessionTest() override {
    if (session_) WaitFinished(session_->DisposeAsync());
    if (account_) WaitFinished(account_->DisposeAsync());
    session_.reset();
    account_.reset();
  }

  static RithmicSessionTiming FastTiming() {
    RithmicSessionTiming timing;
    timing.RefreshDelay = 5ms;
    timing.FlattenConfirm = 50ms;
    return timing;
  }

  // Opens the account and starts a session on ESZ6; the test fails when either fails.
  RithmicTradingSession& Start(int32_t max_quantity = 5,
                               RithmicSessionTiming timing = FastTiming()) {
    account_ = std::make_shared<RithmicTradingAccount>(
        "Demo", Credentials(), TestTransports(), QuickReconnects(), timing,
        [this](RithmicSessionSetup setup) {
          auto session = std::dynamic_pointer_cast<RithmicTradingSession>(
              RithmicSessionFactories::Default()(std::move(setup)));
          Gather(*session);
          session_ = session;
          return session;
        });
    EXPECT_EQ(FailureOf(account_->OpenAsync()), "");
    EXPECT_EQ(FailureOf(account_->CreateSessionAsync(SharedEs(), "ESZ6", max_quantity)), "");
    return *session_;
  }

  // Opens, starts and arms.
  RithmicTradingSession& Armed(int32_t max_quantity = 5,
                               RithmicSessionTiming timing = FastTiming()) {
    RithmicTradingSession& session = Start(max_quantity, timing);
    EXPECT_TRUE(WaitFinished(session.SetArmedAsync(true)));
    return session;
  }

  // The receivers keep what they fill alive: a publication on the pool may still come while
  // the test ends.
  void Gather(RithmicTradingSession& session) {
    const std::shared_ptr<Events> events = events_;
    session.SetRejectionClock([events] { return events->NowMs.load(); });
    QObject::connect(
        &session, &core::ITradingSession::SnapshotChanged,
        [events](const core::TradingSnapshot& snapshot) { events->Snapshots.Add(snapshot); });
    QObject::connect(
        &session, &core::ITradingSession::ExecutionReported,
        [events](const core::ExecutionReport& report) { events->Executions.Add(report); });
    QObject::connect(&session, &core::ITradingSession::OrderRejected,
                     [events](const std::string& text) { events->Rejections.Add(text); });
    QObject::connect(&session, &core::ITradingSession::Faulted,
                     [events](const std::exception_ptr& error) {
                       try {
                         std::rethrow_exception(error);
                       } catch (const std::exception& failure) {
                         events->Faults.Add(failure.what());
                       }
                     });
  }

  // The requests of that template the order plant received.
  std::vector<FakeRithmicReceived> Sent(int template_id) const {
    return fake_.ReceivedWithTemplate(template_id, kSessionOrderPlant);
  }
  template <typename Request>
  static const Request& As(const FakeRithmicReceived& received) {
    return dynamic_cast<const Request&>(*received.Message);
  }

  // Waits until the published book satisfies the predicate.
  template <typename Predicate>
  bool BookShows(Predicate predicate) const {
    return Eventually([&] {
      const std::optional<core::TradingSnapshot> latest = session_->Latest();
      return latest && predicate(*latest);
    });
  }
  bool PositionShows(int32_t position) const {
    return BookShows([&](const auto& latest) { return latest.PositionQuantity == position; });
  }
  bool OrderCountShows(size_t count) const {
    return BookShows([&](const auto& latest) { return latest.Orders->size() == count; });
  }

  FakeRithmicBook book_{fake_};
  struct Events {
    std::atomic<int64_t> NowMs{1'000'000};  // the rejection clock
    Gathered<core::TradingSnapshot> Snapshots;
    Gathered<core::ExecutionReport> Executions;
    Gathered<std::string> Rejections;
    Gathered<std::string> Faults;
  };
  const std::shared_ptr<Events> events_ = std::make_shared<Events>();
  std::atomic<int64_t>& now_ms_ = events_->NowMs;
  Gathered<core::TradingSnapshot>& snapshots_ = events_->Snapshots;
  Gathered<core::ExecutionReport>& executions_ = events_->Executions;
  Gathered<std::string>& rejections_ = events_->Rejections;
  Gathered<std::string>& faults_ = events_->Faults;
  std::shared_ptr<RithmicTradingAccount> account_;
  std::shared_ptr<RithmicTradingSession> session_;
};

}  // namespace vc::rithmic::test
