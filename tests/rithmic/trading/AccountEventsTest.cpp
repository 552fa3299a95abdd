/*
 * Exercises what an open account does with messages pushed by the gateway and with lost
 * connections. Pushed PnL messages take two paths: the account turns its own readable ones into
 * summaries, and the sessions get them all. A lost connection leads to a new login and a new
 * subscription on that plant alone, and only the order plant's return is announced and refreshes
 * the sessions. The fixture gathers texts and summaries from before the account opens, so the
 * expected lists are complete.
 */
#include "AccountFixture.h"
#include "rithmic/proto/rithmic_order_notification.pb.h"

namespace vc::rithmic::test {
namespace {

constexpr const char* kLost = "Aviso Demo: conexión perdida, reintentando…";

TEST_F(AccountTest, TheAccountsPnlUpdatesBecomeSummariesAndEveryPnlMessageReachesTheSessions) {
  auto account = Opened();
  auto first = StartSession(*account);
  auto second = StartSession(*account);
  ASSERT_TRUE(first && second);

  // Each push has the same day result, -20, so the summaries differ only in balance and open
  // result.
  const auto push = [this](const std::string& account_id, const std::string& balance,
                           std::optional<std::string> open) {
    EXPECT_EQ(fake_.Push(*FakeRithmic::AccountPnl(account_id, balance, "-20", open), kPnlPlant), 1);
  };
  push("ACC-1", "1000.5", std::nullopt);
  push("ACC-1", "1000.5", "-125.5");
  push("ACC-1", "1,000.00", "3");
  push("ACC-2", "5000", "7");
  push("ACC-1", "990", std::nullopt);
  // The session started last is the one waited for; the summaries and the first session's list are
  // read after that without a wait of their own.
  ASSERT_TRUE(second->PnlMessages().WaitForCount(5));

  // Five pushes give three summaries: "1,000.00" is not a readable number and ACC-2 is another
  // account. The last one still shows -125.5 rather than 3, so the skipped update did not leave
  // its open result behind.
  const std::vector<RithmicAccountSummary> expected = {
      {1000.5, -20, "USD", std::nullopt}, {1000.5, -20, "USD", -125.5}, {990, -20, "USD", -125.5}};
  EXPECT_EQ(summaries_.Values(), expected);
  EXPECT_EQ(first->PnlMessages().Values(), (std::vector<int>{451, 451, 451, 451, 451}));

  rti::RithmicOrderNotification notification;
  notification.set_template_id(351);
  notification.set_symbol("ESZ6");
  fake_.Push(notification, kOrderPlant);
  ASSERT_TRUE(second->OrderMessages().WaitForCount(1));
  EXPECT_EQ(first->OrderMessages().Values(), std::vector<int>{351});
  EXPECT_EQ(second->PnlMessages().Count(), 5U);
}

TEST_F(AccountTest, APnlReloginSubscribesAgainWithoutAText) {
  auto account = Opened();
  auto session = StartSession(*account);
  fake_.DropConnections(kPnlPlant);
  ASSERT_TRUE(fake_.WaitForReceived(400, 1, kPnlPlant));
  ASSERT_TRUE(texts_.WaitForCount(1));
  // Updates reach the account on the new connection.
  EXPECT_TRUE(Eventually([&] {
    // The push is repeated on each poll, because one sent before the new connection is ready would
    // reach nobody.
    fake_.Push(*FakeRithmic::AccountPnl("ACC-1", "1", "2", std::nullopt), kPnlPlant);
    return summaries_.Count() > 0;
  }));
  EXPECT_EQ(texts_.Values(), std::vector<std::string>{kLost});
  EXPECT_EQ(session->Refreshes(), 0);
  // The order plant kept its connection, so its subscription from the opening is still the only
  // one.
  EXPECT_EQ(fake_.ReceivedWithTemplate(308).size(), 1U);
}

TEST_F(AccountTest, AnOrderReloginSubscribesAgainSaysSoAndRefreshesEverySession) {
  auto account = Opened();
  auto first = StartSession(*account);
  auto second = StartSession(*account);
  fake_.DropConnections(kOrderPlant);
  ASSERT_TRUE(texts_.WaitForCount(2));
  EXPECT_EQ(texts_.Values(), (std::vector<std::string>{kLost, "Cuenta Demo reconectada"}));
  // One subscription dates from the opening and one from the new login. The count is read without
  // waiting, so the account must subscribe before it sends the reconnected text.
  EXPECT_EQ(fake_.ReceivedWithTemplate(308, kOrderPlant).size(), 2U);
  EXPECT_TRUE(Eventually([&] { return first->Refreshes() == 1 && second->Refreshes() == 1; }));
  EXPECT_EQ(fake_.ReceivedWithTemplate(400).size(), 1U);
}

// The connections drop while disposal may still be running, and the account must treat that as its
// own closing, not as a loss to report.
TEST_F(AccountTest, NoLossTextOnceDisposalHasBegun) {
  auto account = Opened();
  QFuture<void> disposed = account->DisposeAsync();
  fake_.DropConnections();
  ASSERT_TRUE(WaitFinished(disposed));
  EXPECT_TRUE(fake_.WaitForOpenConnections(0));
  EXPECT_EQ(texts_.Count(), 0U);
}

}  // namespace
}  // namespace vc::rithmic::test
