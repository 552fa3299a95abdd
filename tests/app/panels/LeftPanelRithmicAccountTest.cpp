/*
 * Checks the row that a Rithmic connection gets in the left panel's accounts table. The fixture
 * joins a real LeftPanel to a connection that talks to a fake gateway; a test prepares the
 * gateway, connects and then runs events until the panel has redrawn the row by itself. Nothing
 * here asks the panel to refresh, so a row that stays old means a report did not reach it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/panels/left/LeftPanel.h"
#include "app/brokers/RithmicConnectionFixture.h"
#include "app/panels/LeftPanelRowTexts.h"
#include "core/settings/ConnectionStore.h"
#include "core/trading/NoCopyGroups.h"
#include "core/trading/TradingDestinations.h"
#include "support/FutureWait.h"
#include "support/LocalHttpServer.h"

namespace vc::app {
namespace {

// A left panel over a Rithmic connection to the fake gateway, whose profile "Demo" is saved
// after the default IBKR entry.
class LeftPanelRithmicAccountTest : public test::RithmicConnectionTest {
 protected:
  LeftPanelRithmicAccountTest() {
    // The calendar feed points at this local server, and the 404 leaves the panel without events.
    server_.Answer("/calendar.json", {.Status = 404});
    connections_.Add(Profile());
    panel_ = std::make_unique<LeftPanel>(LeftPanelInputs{.Ibkr = &ibkr_,
                                                         .Rithmic = connection_.get(),
                                                         .Quotes = &quotes_,
                                                         .Macro = &macro_,
                                                         .Destinations = &destinations_});
  }
  ~LeftPanelRithmicAccountTest() override {
    // The panel holds pointers to the members below, and deleting it may leave deferred deletes
    // behind. Both steps are done here, while those members still exist.
    panel_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The label texts of one row of the accounts table, or its hint.
  QStringList AccountRow(int row) const {
    return vc::test::LeftPanelRowTexts(panel_->AccountsTable(), row);
  }

  // Whether the panel comes to show the row by itself, following the connection's reports.
  bool ShowsAccountRow(int row, const QStringList& texts, int first_cell = 0) const {
    // Compares just the cells from first_cell on, as many as there are texts: {"$25,000.00"} with
    // 2 looks at the third cell alone. False means the wait ended without a match.
    return vc::test::RunEventsUntil(
        [&] { return AccountRow(row).mid(first_cell, texts.size()) == texts; });
  }

  // The order of the members matters: files need dir_, destinations_ refers to connections_ and
  // groups_, quotes_ to ibkr_, and macro_ takes its address from server_.
  QTemporaryDir dir_;
  vc::test::LocalHttpServer server_;
  core::ConnectionStore connections_{dir_.filePath("connections.json").toStdString()};
  core::NoCopyGroups groups_;
  core::TradingDestinations destinations_{connections_, groups_};
  IbkrConnection ibkr_{std::nullopt};
  QuotesService quotes_{ibkr_, core::FavoritesStore(dir_.filePath("favorites.json").toStdString())};
  MacroCalendarService macro_{{.FeedUrl = server_.Url("/calendar.json")}};
  std::unique_ptr<LeftPanel> panel_;
};

TEST_F(LeftPanelRithmicAccountTest, TheRowSaysPaperOrRealAndMarksTheMarketDataProvider) {
  struct Case {
    std::string route;
    std::string provider;
    QString name;
    QString account;
  };
  const Case cases[] = {{"Rithmic-SIM", "Demo", "Demo  · datos", "ACC-1 (paper)"},
                        {"LIVE", "IBKR Gateway", "Demo", "ACC-1 (REAL)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    // The gateway's answer and the provider are set before connecting. In the second case the
    // provider is another connection, so the name loses its "datos" mark.
    vc::test::FakeTradingUser user;
    user.Routes = {{"CME", c.route, "enabled", true}};
    fake_.ServeTradingUser(user);
    connections_.SetMarketDataProvider(c.provider, true);
    ASSERT_EQ(Connect(Profile()), std::nullopt);
    // The wait gives just yes or no; the comparison after it prints the actual texts when they
    // differ.
    EXPECT_TRUE(ShowsAccountRow(1, {c.name, c.account}));
    EXPECT_EQ(AccountRow(1).mid(0, 2), QStringList({c.name, c.account}));
  }
}

TEST_F(LeftPanelRithmicAccountTest, TheRowShowsTheAccountSummaryWhileConnected) {
  EXPECT_EQ(AccountRow(0), QStringList{"Sin conexiones activas"});
  ASSERT_EQ(Connect(Profile()), std::nullopt);
  ASSERT_TRUE(ShowsAccountRow(1, {"Demo"}));
  // Skips the name and account cells; the three amounts are dashes until the gateway reports them.
  EXPECT_EQ(AccountRow(1).mid(2), QStringList({"—", "—", "—"}));

  // Balance, then the open and the day's closed result.
  fake_.Push(*vc::test::FakeRithmic::AccountPnl("ACC-1", "25000", "-40.5", "12"), test::kPnlPlant);
  EXPECT_TRUE(ShowsAccountRow(1, {"$25,000.00"}, 2));
  // The cells do not follow the order of the call: its last value, 12, is shown before -40.5.
  EXPECT_EQ(AccountRow(1).mid(2), QStringList({"$25,000.00", "+$12.00", "-$40.50"}));

  ASSERT_TRUE(vc::test::WaitFinished(connection_->DisconnectAsync()));
  EXPECT_TRUE(ShowsAccountRow(0, {"Sin conexiones activas"}));
}

}  // namespace
}  // namespace vc::app
