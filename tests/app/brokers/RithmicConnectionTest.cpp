/*
 * Drives RithmicConnection against a fake gateway and checks what a user of it can see: the answer
 * of a connect, the state, the messages, the log and the number of Changed events. The fixture
 * counts events from the moment the connection is built, so tests that connect first take the
 * count before the step they measure. What the gateway serves, holds or refuses has to be set
 * before the connect that should meet it.
 */
#include <QRegularExpression>

#include "RithmicConnectionFixture.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/proto/response_login.pb.h"

namespace vc::app::test {
namespace {

constexpr const char* kConnectedPaper = "Conectado a la cuenta ACC-1 de Rithmic (simulación)";

// Refuses every login of the plant, as a gateway does for a user without market data.
void RefuseLogins(FakeRithmic& fake, int plant) {
  // The handler is tied to one plant, so logins on the other plants still get the fake's usual
  // answer.
  fake.OnRequest(
      10,
      [](const FakeRithmicReceived&) {
        auto answer = std::make_shared<rti::ResponseLogin>();
        answer->set_template_id(11);
        // The code goes first and its text second; the client joins them, which gives "13 |
        // permission denied" in the message.
        answer->add_rp_code("13");
        answer->add_rp_code("permission denied");
        return std::vector<FakeRithmic::Reply>{answer};
      },
      plant);
}

TEST_F(RithmicConnectionTest, AConnectOpensTheAccountAndTheMarketDataWithTheProfilesCredentials) {
  fake_.RequireLogin("trader1", " s3 creto ", "Rithmic Test");
  core::Connection profile = Profile();
  // Spaces and tabs around the address, system and user must be trimmed, or the login set above
  // would not match. The password has spaces of its own at both ends and must arrive unchanged.
  profile.RithmicUrl = "  " + fake_.Url() + " ";
  profile.RithmicSystem = " Rithmic Test\t";
  profile.RithmicUser = " trader1 ";
  profile.Password = " s3 creto ";
  profile.MarketDataProvider = false;

  EXPECT_EQ(Connect(profile), std::nullopt);
  EXPECT_EQ(connection_->State(), RithmicConnectionState::Connected);
  EXPECT_EQ(connection_->ConnectionName(), "Demo");
  EXPECT_EQ(connection_->LastError(), "");
  ASSERT_NE(connection_->Account(), nullptr);
  EXPECT_EQ(connection_->Account()->Identity()->AccountId, "ACC-1");
  // Every connect opens the market data, whatever the profile says about it.
  ASSERT_NE(connection_->DataHub(), nullptr);
  EXPECT_NE(connection_->DataHub()->TickerPlant(), nullptr);
  std::vector<int> plants;
  for (const FakeRithmicReceived& login : fake_.ReceivedWithTemplate(10)) {
    plants.push_back(login.Plant);
    // A cast to a reference throws std::bad_cast if the recorded message is not a login, which
    // fails the test instead of reading a null pointer.
    EXPECT_EQ(dynamic_cast<const rti::RequestLogin&>(*login.Message).app_name(), "VelmorinCharts");
  }
  // The order is part of the check: the account's order and PnL plants log in before the ticker
  // and history plants of the market data.
  EXPECT_EQ(plants, (std::vector<int>{kOrderPlant, kPnlPlant, kTickerPlant, kHistoryPlant}));
  EXPECT_EQ(Texts(), std::vector<std::string>{kConnectedPaper});
  // Connecting, the connected text, the end of connecting.
  EXPECT_EQ(changes_, 3);
  EXPECT_EQ(LogLinesWith("s3 creto"), 0);
}

TEST_F(RithmicConnectionTest, TheAccountsRoutesSayWhetherTheConnectionIsReal) {
  struct Case {
    std::string route;
    std::string text;
  };
  const Case cases[] = {{"Rithmic-SIM", kConnectedPaper},
                        {"LIVE", "Conectado a la cuenta ACC-1 de Rithmic (REAL)"}};
  // Both cases use the same connection, so the second connect replaces the first and picks up the
  // new route.
  for (const Case& c : cases) {
    FakeTradingUser user;
    user.Routes = {{"CME", c.route, "enabled", true}};
    fake_.ServeTradingUser(user);
    EXPECT_EQ(Connect(Profile()), std::nullopt);
    ASSERT_FALSE(Texts().empty());
    // Messages of the earlier case are still in the list, so just the last one is compared.
    EXPECT_EQ(Texts().back(), c.text);
  }
}

TEST_F(RithmicConnectionTest, ProfilesThatCannotConnectAreRefusedWithoutAnyChange) {
  struct Case {
    core::Connection profile;
    std::string answer;
  };
  // Both profiles start from a good one and differ in a single field, so each answer has one
  // possible cause.
  core::Connection ibkr = Profile();
  ibkr.Kind = core::ConnectionKind::Ibkr;
  core::Connection no_password = Profile();
  no_password.Password.clear();
  const Case cases[] = {
      {ibkr, "La conexión no es de Rithmic"},
      {no_password, "Falta la contraseña: edita la conexión y vuelve a escribirla"},
  };
  for (const Case& c : cases) {
    QFuture<std::optional<std::string>> refused = connection_->ConnectAsync(c.profile);
    // Checked without waiting: a refusal must already be in the future when ConnectAsync returns.
    ASSERT_TRUE(refused.isFinished());
    EXPECT_EQ(refused.result(), c.answer);
  }
  EXPECT_EQ(changes_, 0);
  EXPECT_EQ(connection_->State(), RithmicConnectionState::Disconnected);
  EXPECT_EQ(fake_.Connections(), 0);
}

TEST_F(RithmicConnectionTest, ASecondConnectWhileOneRunsIsAnsweredAtOnce) {
  // Holding the answer to request 300 stops the first connect midway until ReleaseHeld.
  fake_.Hold(300);
  QFuture<std::optional<std::string>> first = connection_->ConnectAsync(Profile());
  // Once the gateway has the request, the connect is surely running, so the state below does not
  // depend on timing.
  ASSERT_TRUE(fake_.WaitForReceived(300));
  EXPECT_EQ(connection_->State(), RithmicConnectionState::Connecting);
  const int changes_before = changes_;

  QFuture<std::optional<std::string>> second = connection_->ConnectAsync(Profile());
  ASSERT_TRUE(second.isFinished());
  EXPECT_EQ(second.result(), "Ya hay una conexión en curso");
  // The refused call must not disturb the running one, so it raises no Changed.
  EXPECT_EQ(changes_, changes_before);

  fake_.ReleaseHeld(300);
  ASSERT_TRUE(WaitFinished(first));
  EXPECT_EQ(first.result(), std::nullopt);
  EXPECT_EQ(connection_->State(), RithmicConnectionState::Connected);
}

TEST_F(RithmicConnectionTest, MarketDataThatFailsLeavesTheConnectionUpWithoutAHub) {
  RefuseLogins(fake_, kTickerPlant);
  EXPECT_EQ(Connect(Profile()), std::nullopt);
  EXPECT_EQ(connection_->State(), RithmicConnectionState::Connected);
  EXPECT_EQ(connection_->DataHub(), nullptr);
  EXPECT_EQ(connection_->LastError(), "");
  // The data failure is told before the connected text, and since the connect as a whole succeeds,
  // LastError stays empty.
  EXPECT_EQ(
      Texts(),
      (std::vector<std::string>{
          "Datos de Rithmic no disponibles: Rithmic devolvio un error: 13 | permission denied",
          kConnectedPaper}));
  EXPECT_EQ(LogLinesWith("Los datos de Rithmic (Demo) no están disponibles"), 1);
  // The refused hub keeps no connection open: the account's two remain.
  EXPECT_TRUE(fake_.WaitForOpenConnections(2));
}

TEST_F(RithmicConnectionTest, AFailedConnectAfterAGoodOneLeavesItDisconnected) {
  ASSERT_EQ(Connect(Profile()), std::nullopt);
  FakeTradingUser no_account;
  // A single blank id counts as no account at all.
  no_account.AccountIds = {""};
  fake_.ServeTradingUser(no_account);

  const std::string failure =
      "No se pudo conectar con Rithmic: Rithmic no devolvió ninguna cuenta para este usuario";
  // This connect starts while the first is still up. Its failure must not fall back to the old
  // account: account, hub and name are all gone, and the gateway ends with no open connection.
  EXPECT_EQ(Connect(Profile()), failure);
  EXPECT_EQ(connection_->State(), RithmicConnectionState::Disconnected);
  EXPECT_EQ(connection_->LastError(), failure);
  EXPECT_EQ(connection_->ConnectionName(), "");
  EXPECT_EQ(connection_->Account(), nullptr);
  EXPECT_EQ(connection_->DataHub(), nullptr);
  EXPECT_TRUE(fake_.WaitForOpenConnections(0));
  EXPECT_EQ(LogLinesWith("No se pudo conectar con Rithmic (Demo)"), 1);

  // The next accepted connect empties the error.
  fake_.ServeTradingUser(FakeTradingUser{});
  EXPECT_EQ(Connect(Profile()), std::nullopt);
  EXPECT_EQ(connection_->LastError(), "");
}

TEST_F(RithmicConnectionTest, TheAccountSummaryIsKeptWhileConnected) {
  ASSERT_EQ(Connect(Profile()), std::nullopt);
  // Taken after the connect, so its own events are left out of the sums below.
  const int changes_before = changes_;
  fake_.Push(*FakeRithmic::AccountPnl("ACC-1", "25000", "-40.5", "12"), kPnlPlant);
  // The push arrives on its own time, so the summary is polled for instead of read at once.
  ASSERT_TRUE(vc::test::Eventually([&] { return connection_->Summary().has_value(); }));
  EXPECT_EQ(connection_->Summary(), (rithmic::RithmicAccountSummary{25000, -40.5, "USD", 12.0}));
  EXPECT_EQ(changes_, changes_before + 1);

  ASSERT_TRUE(WaitFinished(connection_->DisconnectAsync()));
  EXPECT_EQ(connection_->Summary(), std::nullopt);
  EXPECT_EQ(connection_->State(), RithmicConnectionState::Disconnected);
  // One event for the summary and one for the disconnect; clearing the summary adds none of its
  // own.
  EXPECT_EQ(changes_, changes_before + 2);
  EXPECT_TRUE(fake_.WaitForOpenConnections(0));
  // What the user was told stays.
  EXPECT_EQ(Texts(), std::vector<std::string>{kConnectedPaper});
}

TEST_F(RithmicConnectionTest, TheThirtyLatestMessagesAreKeptWithTheirTimes) {
  // One message more than the limit, so "aviso 1" is dropped and "aviso 2" becomes the oldest.
  for (int i = 1; i <= 31; ++i) connection_->AddMessage("aviso " + std::to_string(i));
  const std::vector<std::string> messages = connection_->RecentMessages();
  ASSERT_EQ(messages.size(), 30U);
  EXPECT_TRUE(messages.front().ends_with("  aviso 2"));
  EXPECT_TRUE(messages.back().ends_with("  aviso 31"));
  // Eight characters of time and two spaces make the ten that the fixture's Texts() cuts off.
  const QRegularExpression form(QStringLiteral(R"(^([01]\d|2[0-3]):[0-5]\d:[0-5]\d  aviso \d+$)"));
  for (const std::string& message : messages) {
    EXPECT_TRUE(form.match(QString::fromStdString(message)).hasMatch()) << message;
  }
  // Every message raises Changed, also the one that pushes out the oldest.
  EXPECT_EQ(changes_, 31);
}

TEST_F(RithmicConnectionTest, DisconnectingRaisesChangedOnceAndDisposingRaisesNothing) {
  // Nothing was connected yet, and a disconnect still raises its one event.
  ASSERT_TRUE(WaitFinished(connection_->DisconnectAsync()));
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(connection_->State(), RithmicConnectionState::Disconnected);

  ASSERT_EQ(Connect(Profile()), std::nullopt);
  const int changes_before = changes_;
  // Dispose closes everything as a disconnect does, but listeners hear nothing of it.
  ASSERT_TRUE(WaitFinished(connection_->DisposeAsync()));
  EXPECT_EQ(changes_, changes_before);
  EXPECT_EQ(connection_->State(), RithmicConnectionState::Disconnected);
  EXPECT_EQ(connection_->Account(), nullptr);
  EXPECT_TRUE(fake_.WaitForOpenConnections(0));
}

}  // namespace
}  // namespace vc::app::test
