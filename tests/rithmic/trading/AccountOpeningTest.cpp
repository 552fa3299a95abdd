/*
 * Follows an account from opening to disposal, as seen by the gateway, the sessions and the
 * caller. Opening logs in on the order plant, reads login info, accounts and routes there,
 * subscribes to orders, and then subscribes on the PnL plant. Sessions can be made only between a
 * successful opening and disposal, and they share the account's plants and identity. A failed
 * opening and a disposal end alike, with no plants and no open connections.
 */
#include <stdexcept>

#include "AccountFixture.h"
#include "core/util/Errors.h"
#include "rithmic/proto/request_account_list.pb.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/proto/request_pnl_position_updates.pb.h"
#include "rithmic/proto/request_subscribe_for_order_updates.pb.h"
#include "rithmic/proto/request_trade_routes.pb.h"
#include "rithmic/proto/response_login.pb.h"

namespace vc::rithmic::test {
namespace {

using vc::test::FakeTradeRoute;

// Expects exactly one message with this id on this plant and returns it as its real type; a
// message of another type makes the cast throw. The reference outlives the local list, so it
// relies on the fake still holding the message.
template <typename Request>
const Request& Only(const FakeRithmic& fake, int template_id, int plant) {
  const auto received = fake.ReceivedWithTemplate(template_id, plant);
  EXPECT_EQ(received.size(), 1U) << template_id;
  // Gives the caller a valid empty message when nothing arrived, so the remaining checks fail
  // normally instead of reading through a bad reference.
  static const Request none;
  return received.empty() ? none : dynamic_cast<const Request&>(*received.front().Message);
}

TEST_F(AccountTest, OpeningReadsTheIdentityThenSubscribesOnBothPlants) {
  FakeTradingUser user;
  user.UserType = 7;
  // The first row has no id and must be skipped, which makes ACC-7 the account and leaves ACC-8
  // unused. The unnamed route below is dropped in the same way.
  user.AccountIds = {"", "ACC-7", "ACC-8"};
  user.Routes = {{"CME", "Rithmic-SIM", "enabled", true},
                 {"CME", "", "enabled", false},
                 {"CBOT", "paper-CBOT", "disabled", false}};
  fake_.ServeTradingUser(user);
  auto account = Opened();

  const auto identity = account->Identity();
  ASSERT_NE(identity, nullptr);
  EXPECT_EQ(*identity, (RithmicAccountIdentity{"ACC-7",
                                               "FCM1",
                                               "IB1",
                                               {{"CME", "Rithmic-SIM", "enabled", true},
                                                {"CBOT", "paper-CBOT", "disabled", false}}}));
  EXPECT_TRUE(identity->IsPaper());

  // The order plant is asked 300, 302, 310 and 308 in turn, then the PnL plant 400.
  std::vector<std::pair<int, int>> asked;
  for (const FakeRithmicReceived& received : fake_.Received()) {
    // Logins (10), heartbeats (18) and other ids below 300 are left out, as they are not part of
    // the sequence checked here.
    if (received.TemplateId >= 300) asked.emplace_back(received.Plant, received.TemplateId);
  }
  const std::vector<std::pair<int, int>> expected = {{kOrderPlant, 300},
                                                     {kOrderPlant, 302},
                                                     {kOrderPlant, 310},
                                                     {kOrderPlant, 308},
                                                     {kPnlPlant, 400}};
  EXPECT_EQ(asked, expected);

  const auto& accounts = Only<rti::RequestAccountList>(fake_, 302, kOrderPlant);
  EXPECT_EQ(accounts.fcm_id(), "FCM1");
  EXPECT_EQ(accounts.ib_id(), "IB1");
  EXPECT_EQ(accounts.user_type(), 7);
  const auto& routes = Only<rti::RequestTradeRoutes>(fake_, 310, kOrderPlant);
  EXPECT_TRUE(routes.has_subscribe_for_updates());
  // The field is sent with the value false, not left out, which is why its presence is checked
  // first.
  EXPECT_FALSE(routes.subscribe_for_updates());
  const auto& orders = Only<rti::RequestSubscribeForOrderUpdates>(fake_, 308, kOrderPlant);
  EXPECT_EQ(orders.fcm_id() + "/" + orders.ib_id() + "/" + orders.account_id(), "FCM1/IB1/ACC-7");
  const auto& pnl = Only<rti::RequestPnLPositionUpdates>(fake_, 400, kPnlPlant);
  EXPECT_EQ(pnl.request(), 1);
  EXPECT_FALSE(pnl.has_rms_updates_only());
  EXPECT_EQ(pnl.fcm_id() + "/" + pnl.ib_id() + "/" + pnl.account_id(), "FCM1/IB1/ACC-7");

  EXPECT_EQ(LogLinesWith("Cuenta Demo de Rithmic: ACC-7 (simulada: True, rutas: Rithmic-SIM, "
                         "paper-CBOT)"),
            1);
  EXPECT_EQ(texts_.Count(), 0U);
}

// Both users fail before the order subscription, because the subscription needs the ids that could
// not be read. Account is used instead of Opened, which expects success.
TEST_F(AccountTest, AUserWithoutLoginInfoOrAccountFailsAndLeavesNoPlant) {
  struct Case {
    FakeTradingUser user;
    std::string failure;
  };
  FakeTradingUser no_login_info;
  no_login_info.HasLoginInfo = false;
  FakeTradingUser no_account;
  // The gateway does return rows here, but none has an id, and that counts as having no account.
  no_account.AccountIds = {"", ""};
  const Case cases[] = {
      {no_login_info, "Rithmic no devolvió los datos del usuario"},
      {no_account, "Rithmic no devolvió ninguna cuenta para este usuario"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    fake_.ServeTradingUser(c.user);
    auto account = Account();
    QFuture<void> opened = account->OpenAsync();
    EXPECT_EQ(FailureOf(opened), c.failure);
    // FailureOf gave only the text; waiting on the future throws the stored exception again, so
    // its type can be checked as well.
    EXPECT_THROW(opened.waitForFinished(), core::InvalidOperationError);
    EXPECT_EQ(account->OrderPlant(), nullptr);
    EXPECT_EQ(account->PnlPlant(), nullptr);
    EXPECT_TRUE(fake_.WaitForOpenConnections(0));
    EXPECT_TRUE(fake_.ReceivedWithTemplate(308).empty());
  }
}

// The first login is refused with a list of valid names. The account finds its own name there by
// ignoring letter case, takes over the listed spelling and logs in again.
TEST_F(AccountTest, ASystemNameListedInOtherLetterCaseIsCorrected) {
  fake_.OnRequest(10, [](const FakeRithmicReceived& received) {
    const auto& login = dynamic_cast<const rti::RequestLogin&>(*received.Message);
    auto answer = std::make_shared<rti::ResponseLogin>();
    answer->set_template_id(11);
    // The comparison is exact, so "alpha paper" is refused and only the corrected spelling is let
    // in.
    answer->add_rp_code(login.system_name() == "Alpha Paper" ? "0" : "13");
    if (login.system_name() != "Alpha Paper") {
      answer->add_rp_code("valid SYSTEM_NAME in the credentials: ['Beta', 'Alpha Paper']");
    }
    return std::vector<FakeRithmic::Reply>{answer};
  });
  auto account = Opened(" alpha paper ");
  EXPECT_EQ(account->SystemName(), "Alpha Paper");
  std::vector<std::pair<int, std::string>> logins;
  for (const FakeRithmicReceived& received : fake_.ReceivedWithTemplate(10)) {
    logins.emplace_back(received.Plant,
                        dynamic_cast<const rti::RequestLogin&>(*received.Message).system_name());
  }
  // The spaces around the name are gone from the first login on. The PnL plant is asked once,
  // since it already uses the name corrected on the order plant.
  const std::vector<std::pair<int, std::string>> expected = {
      {kOrderPlant, "alpha paper"}, {kOrderPlant, "Alpha Paper"}, {kPnlPlant, "Alpha Paper"}};
  EXPECT_EQ(logins, expected);
  EXPECT_EQ(LogLinesWith("Sistema 'alpha paper' corregido a 'Alpha Paper'"), 1);
  EXPECT_NE(account->Identity(), nullptr);
}

TEST_F(AccountTest, SessionsAreOnlyMadeByAnOpenAccountAndKeptOnlyWhenStarted) {
  auto account = Account();
  QFuture<std::shared_ptr<IRithmicAccountSession>> early =
      account->CreateSessionAsync(SharedEs(), "ESZ6", 5);
  EXPECT_EQ(FailureOf(early), "La cuenta Demo de Rithmic no está conectada");
  EXPECT_THROW(early.waitForFinished(), core::InvalidOperationError);
  // The refusal comes before the session factory runs, so no session was even built.
  EXPECT_EQ(sessions_.Count(), 0U);

  ASSERT_EQ(FailureOf(account->OpenAsync()), "");
  auto session = StartSession(*account);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->Starts(), 1);
  EXPECT_EQ(session->Setup().TradingSymbol, "ESZ6");
  EXPECT_EQ(session->Setup().MaxQuantity, 5);
  // The session works on the account's own plants and identity, not on connections of its own.
  EXPECT_EQ(session->Setup().OrderPlant, account->OrderPlant());
  EXPECT_EQ(session->Setup().PnlPlant, account->PnlPlant());
  EXPECT_EQ(session->Setup().Identity, account->Identity());
  EXPECT_EQ(session->AsTradingSession().Account(), "ACC-1");

  // Set only now, so the first session started normally and the next one fails.
  next_start_failure_ = std::make_exception_ptr(std::runtime_error("sin posición"));
  QFuture<std::shared_ptr<IRithmicAccountSession>> failed =
      account->CreateSessionAsync(SharedEs(), "NQZ6", 5);
  EXPECT_EQ(FailureOf(failed), "sin posición");
  // The second session was built but could not start. The account must dispose of it and keep only
  // the first in its list.
  ASSERT_EQ(sessions_.Count(), 2U);
  EXPECT_TRUE(sessions_.Values()[1]->Disposed());
  EXPECT_EQ(account->Sessions(), (std::vector<std::shared_ptr<IRithmicAccountSession>>{session}));

  ASSERT_TRUE(WaitFinished(account->CloseSessionAsync(session)));
  EXPECT_TRUE(session->Disposed());
  EXPECT_TRUE(account->Sessions().empty());
}

TEST_F(AccountTest, DisposalSwitchesTheSessionsOffAndClosesBothPlants) {
  auto account = Opened();
  auto session = StartSession(*account);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(WaitFinished(account->DisposeAsync()));
  EXPECT_TRUE(session->SwitchedOff());
  EXPECT_TRUE(account->Sessions().empty());
  EXPECT_EQ(account->OrderPlant(), nullptr);
  EXPECT_EQ(account->PnlPlant(), nullptr);
  EXPECT_TRUE(fake_.WaitForOpenConnections(0));
  // A disposed account refuses with the same text as one that was never opened.
  EXPECT_EQ(FailureOf(account->CreateSessionAsync(SharedEs(), "ESZ6", 5)),
            "La cuenta Demo de Rithmic no está conectada");
}

}  // namespace
}  // namespace vc::rithmic::test
