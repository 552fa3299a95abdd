/*
 * Checks the view of a Rithmic connection that trading code works with: a port that follows the
 * state of the connection, and its account, sessions and data hub behind core interfaces. Two
 * tests reach the port through a connection to the fake gateway; the last wraps an account built
 * by hand, so that it can supply fake sessions. Client failures must come out as core errors with
 * their text unchanged.
 */
#include <stdexcept>

#include "RithmicConnectionFixture.h"
#include "VelmorinCharts.App/brokers/RithmicTradingPort.h"
#include "core/util/Errors.h"
#include "rithmic/proto/response_front_month_contract.pb.h"
#include "rithmic/protocol/RithmicException.h"
#include "rithmic/trading/RithmicTradingAccount.h"
#include "support/rithmic/FakeAccountSession.h"
#include "support/rithmic/FakeRithmicBook.h"

namespace vc::app::test {
namespace {

core::InstrumentPtr Es() {
  auto es = std::make_shared<core::Instrument>();
  es->Symbol = "ES";
  es->Exchange = "CME";
  es->TickSize = 0.25;
  return es;
}

TEST_F(RithmicConnectionTest, ThePortFollowsTheConnectionAndKeepsHandingOutTheSameAccount) {
  const vc::test::FakeRithmicBook book(fake_);
  core::IRithmicTradingConnection& port = connection_->TradingPort();
  std::atomic<int> port_changes = 0;
  QObject::connect(&port, &core::IRithmicTradingConnection::Changed, [&] { ++port_changes; });
  EXPECT_EQ(port.State(), core::BrokerConnectionState::Disconnected);
  EXPECT_EQ(port.Account(), nullptr);
  EXPECT_EQ(port.DataHub(), nullptr);

  ASSERT_EQ(Connect(Profile()), std::nullopt);
  // Both counters began at zero before the connect, so equal counts mean the port passed on each
  // event of the connection.
  EXPECT_EQ(port_changes, changes_.load());
  EXPECT_EQ(port.State(), core::BrokerConnectionState::Connected);
  EXPECT_EQ(port.ConnectionName(), "Demo");
  const std::shared_ptr<core::IRithmicTradingAccount> account = port.Account();
  ASSERT_NE(account, nullptr);
  // Asking twice must give the same object, so callers can compare pointers to notice that the
  // account was replaced.
  EXPECT_EQ(port.Account(), account);
  EXPECT_EQ(account->AccountId(), "ACC-1");
  EXPECT_EQ(account->IsPaper(), true);
  ASSERT_NE(port.DataHub(), nullptr);
  EXPECT_EQ(port.DataHub(), port.DataHub());

  // The account's own sessions: real orders on the contract.
  QFuture<std::shared_ptr<core::ITradingSession>> created =
      account->CreateSessionAsync(Es(), "ESZ6", 5);
  ASSERT_EQ(FailureOf(created), "");
  const std::shared_ptr<core::ITradingSession> session = created.result();
  EXPECT_EQ(session->Kind(), core::SessionKind::Rithmic);
  EXPECT_FALSE(session->IsSimulated());
  EXPECT_EQ(session->Account(), "ACC-1");
  EXPECT_EQ(session->MaxQuantity(), 5);
  // A new session starts unarmed.
  EXPECT_FALSE(session->Armed());
  ASSERT_TRUE(session->Latest().has_value());
  ASSERT_EQ(FailureOf(account->CloseSessionAsync(session)), "");

  // Connecting again replaces the account. The pointer kept from before stays valid but belongs to
  // a closed account, so it refuses new sessions.
  ASSERT_EQ(Connect(Profile()), std::nullopt);
  EXPECT_NE(port.Account(), account);
  EXPECT_EQ(FailureOf(account->CreateSessionAsync(Es(), "ESZ6", 5)),
            "La cuenta Demo de Rithmic no está conectada");
}

TEST_F(RithmicConnectionTest, TheClientsFailuresReachTradingAsRithmicClientErrors) {
  // Request 113 is answered with an error code and its text, which the client turns into "5 | no
  // such symbol".
  fake_.OnRequest(113, [](const FakeRithmicReceived&) {
    auto answer = std::make_shared<rti::ResponseFrontMonthContract>();
    answer->set_template_id(114);
    answer->add_rp_code("5");
    answer->add_rp_code("no such symbol");
    return std::vector<FakeRithmic::Reply>{answer};
  });
  ASSERT_EQ(Connect(Profile()), std::nullopt);
  const std::shared_ptr<core::IRithmicDataHub> hub = connection_->TradingPort().DataHub();
  ASSERT_NE(hub, nullptr);
  QFuture<std::optional<std::string>> resolved = hub->ResolveFrontMonthAsync(Es());
  EXPECT_EQ(FailureOf(resolved), "Rithmic devolvio un error: 5 | no such symbol");
  // waitForFinished rethrows the exception stored in the future, so the type can be checked after
  // the text.
  EXPECT_THROW(resolved.waitForFinished(), core::RithmicClientError);

  // The hub's own refusal once closed passes as it is.
  ASSERT_TRUE(WaitFinished(connection_->DisconnectAsync()));
  // The shared pointer keeps the hub alive after the disconnect, so the call gets a proper
  // refusal, and one of a different type from a gateway error.
  QFuture<std::optional<std::string>> closed = hub->ResolveFrontMonthAsync(Es());
  EXPECT_EQ(FailureOf(closed), "Los datos de Rithmic (Demo) no están conectados");
  EXPECT_THROW(closed.waitForFinished(), core::InvalidOperationError);
}

TEST_F(RithmicConnectionTest, SessionsThroughThePortAreTheAccountsOwn) {
  // Null at first, so sessions start normally. The factory below holds it by reference, so a value
  // set later applies to the next session created; it is declared before the account so that it
  // outlives it.
  std::exception_ptr start_failure;
  auto account = std::make_shared<rithmic::RithmicTradingAccount>(
      "Demo",
      rithmic::RithmicCredentials{fake_.Url(), "Rithmic Test", "trader1", "s3creto",
                                  "VelmorinCharts", "1.0"},
      rithmic::RithmicTradingAccount::TransportChooser{}, std::nullopt, std::nullopt,
      [&start_failure](rithmic::RithmicSessionSetup setup) {
        return std::make_shared<vc::test::FakeAccountSession>(std::move(setup), start_failure);
      });
  ASSERT_EQ(FailureOf(account->OpenAsync()), "");
  RithmicAccountPort port(account);

  QFuture<std::shared_ptr<core::ITradingSession>> created =
      port.CreateSessionAsync(Es(), "ESZ6", 5);
  ASSERT_EQ(FailureOf(created), "");
  const std::shared_ptr<core::ITradingSession> session = created.result();
  ASSERT_EQ(account->Sessions().size(), 1U);
  // The addresses are compared because the port must hand out the account's own session, not a
  // wrapper around it.
  EXPECT_EQ(session.get(), &account->Sessions().front()->AsTradingSession());
  EXPECT_EQ(session->Account(), "ACC-1");
  EXPECT_EQ(session->MaxQuantity(), 5);

  ASSERT_EQ(FailureOf(port.CloseSessionAsync(session)), "");
  // Closing through the port also takes the session off the account's list.
  EXPECT_TRUE(account->Sessions().empty());

  // From here on the factory gives new sessions this failure. It goes in as a RithmicException and
  // must leave the port as a core::RithmicClientError with the same text.
  start_failure = std::make_exception_ptr(rithmic::RithmicException("Rithmic no respondio"));
  QFuture<std::shared_ptr<core::ITradingSession>> failed = port.CreateSessionAsync(Es(), "ESZ6", 5);
  EXPECT_EQ(FailureOf(failed), "Rithmic no respondio");
  EXPECT_THROW(failed.waitForFinished(), core::RithmicClientError);
  // This account does not belong to the fixture's connection, so the test has to close it itself.
  ASSERT_TRUE(WaitFinished(account->DisposeAsync()));
}

}  // namespace
}  // namespace vc::app::test
