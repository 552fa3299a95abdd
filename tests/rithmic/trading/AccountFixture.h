/*
 * Gives the account tests a fake gateway, accounts connected to it and fake sessions, and records
 * what they produce. A test usually calls Opened, which builds an account, subscribes to its
 * events and opens it, and then StartSession; Account alone leaves out the last two steps for
 * tests of failed or early use. Events and sessions end up in the Gathered members, which tests
 * wait on or read.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/trading/RithmicTradingAccount.h"
#include "support/FutureWait.h"
#include "support/Polling.h"
#include "support/rithmic/FakeAccountSession.h"
#include "support/rithmic/FakeRithmic.h"
#include "support/rithmic/RithmicGatewayTest.h"

namespace vc::rithmic::test {

using namespace std::chrono_literals;
using vc::test::Eventually;
using vc::test::FailureOf;
using vc::test::FakeAccountSession;
using vc::test::FakeRithmic;
using vc::test::FakeRithmicReceived;
using vc::test::FakeTradingUser;
using vc::test::Gathered;
using vc::test::WaitFinished;

// Plant numbers as the fake gateway uses them to pick connections and to mark each received
// message.
inline constexpr int kOrderPlant = 2;
inline constexpr int kPnlPlant = 4;

// A fake gateway serving one trading user, the run log in a temporary folder, and accounts
// named "Demo" that trust the test CA and build fake sessions.
class AccountTest : public vc::test::RithmicGatewayTest {
 protected:
  AccountTest() { fake_.ServeTradingUser(FakeTradingUser{}); }

  // The event handlers and the session factory capture this, so every account must be finished
  // before the members they write to are destroyed. A test may have disposed of its account
  // already, so DisposeAsync has to accept a second call.
  ~AccountTest() override {
    for (const auto& account : accounts_) WaitFinished(account->DisposeAsync());
    accounts_.clear();
  }

  std::shared_ptr<RithmicTradingAccount> Account(const std::string& system_name = "Rithmic Test") {
    auto account = std::make_shared<RithmicTradingAccount>(
        "Demo", Credentials(system_name), TestTransports(), QuickReconnects(), std::nullopt,
        [this](RithmicSessionSetup setup) {
          // The failure is read when a session is built, so a test can set it between two
          // sessions. It stays in force for later ones until it is cleared.
          auto session =
              std::make_shared<FakeAccountSession>(std::move(setup), next_start_failure_);
          // Recorded before the session is started, so sessions that fail to start are listed too.
          sessions_.Add(session);
          return session;
        });
    accounts_.push_back(account);
    return account;
  }

  // An account whose opening succeeded, its texts gathered from the start.
  std::shared_ptr<RithmicTradingAccount> Opened(const std::string& system_name = "Rithmic Test") {
    auto account = Account(system_name);
    // Subscribing has to come before OpenAsync, or texts sent during the opening would be missed.
    Gather(*account);
    EXPECT_EQ(FailureOf(account->OpenAsync()), "");
    return account;
  }

  void Gather(RithmicTradingAccount& account) {
    account.ConnectionMessage.Subscribe([this](const std::string& text) { texts_.Add(text); });
    account.SummaryChanged.Subscribe(
        [this](const RithmicAccountSummary& summary) { summaries_.Add(summary); });
  }

  std::shared_ptr<FakeAccountSession> StartSession(RithmicTradingAccount& account) {
    QFuture<std::shared_ptr<IRithmicAccountSession>> created =
        account.CreateSessionAsync(SharedEs(), "ESZ6", 5);
    EXPECT_EQ(FailureOf(created), "");
    // The cast succeeds because the factory in Account builds only FakeAccountSession objects.
    return std::dynamic_pointer_cast<FakeAccountSession>(created.result());
  }

  std::exception_ptr next_start_failure_;
  Gathered<std::shared_ptr<FakeAccountSession>> sessions_;
  Gathered<std::string> texts_;
  Gathered<RithmicAccountSummary> summaries_;
  std::vector<std::shared_ptr<RithmicTradingAccount>> accounts_;
};

}  // namespace vc::rithmic::test
