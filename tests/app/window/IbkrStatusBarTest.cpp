/*
 * Tests the broker status bar at two levels. The static functions that turn a connection snapshot
 * into text, colour and a real-account flag are checked against tables. Whole bars are then driven
 * over a connection to a fake gateway, where a test changes what the gateway serves or sends and
 * pumps events until the widgets follow. Bars keep using the connection they were built with, so a
 * connection has to be in place before its bars and must outlive them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "VelmorinCharts.App/connections/AccountChoiceDialog.h"
#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/window/IbkrStatusBar.h"
#include "app/brokers/RithmicConnectionFixture.h"
#include "core/app/AppVersion.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/TwsMessages.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using ibkr::TwsConnectionState;
using vc::test::RunEventsUntil;
using vc::test::TwsMessages;
using State = IbkrStatusBar::StateText;

const QColor kGreen(0x3fb950);
const QColor kAmber(0xd29922);
const QColor kRed(0xff6b6b);
const QColor kGrey(0x808080);

// Looks for the colour as QColor::name() writes it, "#3fb950" for kGreen. The search is case
// sensitive, so a style sheet with upper-case digits would not match.
bool Coloured(const QLabel* label, const QColor& colour) {
  return label->styleSheet().contains(colour.name());
}

// Counts only what is on screen, because a closed dialog can stay among the top-level widgets
// until it is deleted.
template <class Dialog>
int VisibleCount() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<Dialog*>(widget) != nullptr && widget->isVisible()) ++count;
  }
  return count;
}

// Returns null while no such dialog is showing, so it can serve as a polling condition. The
// pointer is borrowed and must not be kept after the dialog closes.
template <class Dialog>
Dialog* Visible() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// Builds a snapshot without any connection. The account in the settings is left empty while
// IbkrAccount is "DU123", so an expected text with DU123 proves that the account in use is shown
// and not the configured one. Port 4002 is the gateway's usual paper port.
ConnectionFacades Ibkr(TwsConnectionState state, bool link_up = true, int port = 4002) {
  ConnectionFacades facades;
  facades.IbkrState = state;
  facades.IbkrSettings = {"127.0.0.1", port, 55, "", "CME"};
  facades.IbkrAccount = "DU123";
  facades.IbkrLinkUp = link_up;
  return facades;
}

ConnectionFacades Rithmic(RithmicConnectionState state, std::string account = "ACC-1",
                          bool paper = true) {
  ConnectionFacades facades;
  facades.RithmicState = state;
  facades.RithmicAccountId = std::move(account);
  facades.RithmicPaper = paper;
  return facades;
}

TEST(IbkrStatusBarTextsTest, TheIbkrStateSaysHowTheGatewayIsAndColoursIt) {
  struct Case {
    ConnectionFacades facades;
    std::optional<double> latency;
    State expected;
  };
  // The first row passes a latency of 12 while disconnected and expects no figure, so latency
  // counts only when connected. 12.5 is shown rounded, as 13 ms. In the last row the state is
  // still Connected, but the lost broker link wins: the text turns red and drops both account and
  // latency.
  const Case cases[] = {
      {Ibkr(TwsConnectionState::Disconnected), 12, {"IBKR · desconectado", kGrey}},
      {Ibkr(TwsConnectionState::Connecting), std::nullopt, {"IBKR · conectando…", kAmber}},
      {Ibkr(TwsConnectionState::Connected), std::nullopt, {"IBKR · conectado · DU123", kGreen}},
      {Ibkr(TwsConnectionState::Connected), 12.5, {"IBKR · conectado · DU123 · 13 ms", kGreen}},
      {Ibkr(TwsConnectionState::Connected, false),
       12.5,
       {"IBKR · sin conexión con el broker", kRed}},
  };
  for (const Case& c : cases) {
    // The expected text is printed on failure to tell which row broke.
    EXPECT_EQ(IbkrStatusBar::IbkrState(c.facades, c.latency), c.expected)
        << c.expected.Text.toStdString();
  }
}

TEST(IbkrStatusBarTextsTest, RithmicShowsWhenConfiguredOrUpAndCountsAnUnknownAccountAsReal) {
  using R = RithmicConnectionState;
  struct Case {
    ConnectionFacades facades;
    bool has_rithmic;
    bool wanted;
    std::optional<State> expected;
    bool real;
  };
  // A disconnected Rithmic shows only when both flags are true. The Connecting row and the first
  // Connected row pass wanted as false and still expect a text, so an active connection overrides
  // that flag. The real flag needs Connected together with a non-paper account, whatever the id
  // is.
  const Case cases[] = {
      {Rithmic(R::Disconnected), false, true, std::nullopt, false},
      {Rithmic(R::Disconnected), true, false, std::nullopt, false},
      {Rithmic(R::Disconnected), true, true, State{"Rithmic · desconectado", kGrey}, false},
      {Rithmic(R::Connecting), true, false, State{"Rithmic · conectando…", kAmber}, false},
      {Rithmic(R::Connected), true, false, State{"Rithmic · conectado · ACC-1", kGreen}, false},
      {Rithmic(R::Connected, "ACC-9", false), true, true,
       State{"Rithmic · conectado · ACC-9", kGreen}, true},
      // The identity has not arrived: no account id, and real until it says otherwise.
      {Rithmic(R::Connected, "", false), true, true, State{"Rithmic · conectado · ", kGreen}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IbkrStatusBar::RithmicState(c.facades, c.has_rithmic, c.wanted), c.expected);
    EXPECT_EQ(IbkrStatusBar::RithmicIsReal(c.facades), c.real);
  }
}

TEST(IbkrStatusBarTextsTest, OnlyAConnectedLivePortIsReal) {
  // Both conditions must hold: 7496 and 4001 count as live when connected, 7497 does not, and 7496
  // does not either while still connecting.
  EXPECT_TRUE(IbkrStatusBar::IbkrIsReal(Ibkr(TwsConnectionState::Connected, true, 7496)));
  EXPECT_TRUE(IbkrStatusBar::IbkrIsReal(Ibkr(TwsConnectionState::Connected, true, 4001)));
  EXPECT_FALSE(IbkrStatusBar::IbkrIsReal(Ibkr(TwsConnectionState::Connected, true, 7497)));
  EXPECT_FALSE(IbkrStatusBar::IbkrIsReal(Ibkr(TwsConnectionState::Connecting, true, 7496)));
}

// A bar inside a shown window, over a connection to a fake gateway.
class IbkrStatusBarTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, so it is in place before any test connects.
  static void SetUpTestSuite() { test::TrustTheFakeGateway(); }

  // Each bar was built on a reference to *ibkr_, so the windows go first and the connection
  // second. The fake gateway and the folder are members and outlive both.
  ~IbkrStatusBarTest() override {
    hosts_.clear();
    ibkr_.reset();
  }

  // Adds one more bar over the current connection, so a test can have several at once. The layout
  // gives the bar to its host widget, which hosts_ owns, so the returned reference is valid until
  // hosts_ is cleared. With shown false the host stays hidden; tests then read isHidden(), which
  // reports the child's own flag and not whether it is on screen.
  IbkrStatusBar& Bar(bool shown = true, RithmicConnection* rithmic = nullptr,
                     IbkrStatusBar::RithmicWanted wanted = {}) {
    auto host = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(host.get());
    auto* bar = new IbkrStatusBar(*ibkr_, rithmic, std::move(wanted));
    layout->addWidget(bar);
    if (shown) host->show();
    hosts_.push_back(std::move(host));
    return *bar;
  }

  // An empty result means no error. The ASSERT macros only return from this helper, so a failed
  // connection is recorded but the calling test goes on.
  void Connect(std::string account = "") {
    QFuture<std::optional<std::string>> connected =
        ibkr_->ConnectAsync({"127.0.0.1", tws_.Port(), 1230, std::move(account), "CME"});
    ASSERT_TRUE(vc::test::WaitFinished(connected));
    ASSERT_EQ(connected.result(), std::nullopt);
  }
  // The welcome is sent during a handshake, so this has to be called before the connection it is
  // meant for.
  void ServeTwoAccounts() {
    tws_.SetWelcome({TwsMessages::ManagedAccounts("U1,U2"), TwsMessages::NextValidId(1)});
  }

  // Call this before Bar(), since existing bars would keep a reference to the connection destroyed
  // here. The 60 s periods keep periodic reconnection and latency requests out of a short test.
  void NewConnection(std::chrono::milliseconds handshake) {
    ibkr_ = std::make_unique<IbkrConnection>(
        dir_.filePath("connection.json").toStdString(),
        IbkrConnectionTimings{
            .HandshakeWait = handshake, .ReconnectPeriod = 60s, .LatencyPeriod = 60s});
  }

  // Order matters here: dir_ must exist before ibkr_ is initialised from its path, and hosts_
  // comes last so that it is destroyed first.
  QTemporaryDir dir_;
  vc::test::FakeTws tws_;
  std::unique_ptr<IbkrConnection> ibkr_ = std::make_unique<IbkrConnection>(
      dir_.filePath("connection.json").toStdString(),
      IbkrConnectionTimings{.HandshakeWait = 20s, .ReconnectPeriod = 60s, .LatencyPeriod = 60s});
  std::vector<std::unique_ptr<QWidget>> hosts_;
};

TEST_F(IbkrStatusBarTest, TheIbkrPartFollowsTheConnection) {
  IbkrStatusBar& bar = Bar();
  EXPECT_EQ(bar.IbkrText()->text(), QStringLiteral("IBKR · desconectado"));
  EXPECT_TRUE(Coloured(bar.IbkrText(), kGrey));
  EXPECT_TRUE(bar.AccountButton()->isHidden());
  EXPECT_TRUE(bar.IbkrRealBadge()->isHidden());
  EXPECT_TRUE(bar.RithmicText()->isHidden());
  EXPECT_EQ(bar.VersionText()->text(), QString::fromStdString("v" + core::AppVersion::Current()));

  Connect();
  // Compares only the start, since a latency figure may follow the account.
  ASSERT_TRUE(RunEventsUntil([&] {
    return bar.IbkrText()->text().startsWith(QStringLiteral("IBKR · conectado · DU123456"));
  }));
  EXPECT_TRUE(Coloured(bar.IbkrText(), kGreen));
  EXPECT_TRUE(bar.AccountButton()->isHidden()) << "one account: nothing to switch";
  EXPECT_TRUE(bar.IbkrRealBadge()->isHidden()) << "the fake's port is not a live one";

  // The connection to the gateway stays open. Only the link behind it is reported lost, so the bar
  // must turn red without a disconnection.
  tws_.Send(TwsMessages::Error(-1, 1100, "Connectivity between IB and TWS has been lost."));
  ASSERT_TRUE(RunEventsUntil([&] {
    return bar.IbkrText()->text() == QStringLiteral("IBKR · sin conexión con el broker");
  }));
  EXPECT_TRUE(Coloured(bar.IbkrText(), kRed));
}

TEST_F(IbkrStatusBarTest, TwoAccountsShowTheAccountButtonWhoseMenuMarksTheCurrentOne) {
  ServeTwoAccounts();
  IbkrStatusBar& bar = Bar(false);
  // Asks for U2, the second account served, so the tick cannot land on the right entry just by
  // marking the first one.
  Connect("U2");
  ASSERT_TRUE(RunEventsUntil([&] { return !bar.AccountButton()->isHidden(); }));
  EXPECT_EQ(bar.AccountButton()->toolTip(), QStringLiteral("Cambiar de subcuenta de IBKR"));
  QMenu* menu = bar.OpenAccountMenu();
  QStringList items;
  for (const QAction* action : menu->actions()) items.append(action->text());
  EXPECT_EQ(items, (QStringList{QStringLiteral("U1"), QStringLiteral("U2  ✓")}));
  menu->close();
}

TEST_F(IbkrStatusBarTest, DiscardedTicksAndLatencyShowOnlyWithAValue) {
  IbkrStatusBar& bar = Bar();
  bar.SetDiscardedTicks(0);
  EXPECT_TRUE(bar.DiscardedText()->isHidden());
  bar.SetDiscardedTicks(12);
  EXPECT_FALSE(bar.DiscardedText()->isHidden());
  EXPECT_EQ(bar.DiscardedText()->text(), QStringLiteral("12 ticks descartados"));
  EXPECT_TRUE(Coloured(bar.DiscardedText(), kAmber));

  EXPECT_TRUE(bar.LatencyText()->isHidden());
  // Level 0 is green in the loop below, yet this call expects red and bold: the third argument
  // overrides the level.
  bar.SetLatency(640, 0, true, QStringLiteral("IBKR→mini "));
  EXPECT_FALSE(bar.LatencyText()->isHidden());
  EXPECT_EQ(bar.LatencyText()->text(), QStringLiteral("📡 IBKR→mini 640 ms"));
  EXPECT_TRUE(Coloured(bar.LatencyText(), kRed));
  EXPECT_TRUE(bar.LatencyText()->styleSheet().contains(QStringLiteral("font-weight: 700")));
  const QColor by_level[] = {kGreen, kAmber, kRed};
  // The latency stays at 40 ms while the level changes, which shows that the colour comes from the
  // level and not from the figure.
  for (int level = 0; level < 3; ++level) {
    bar.SetLatency(40, level, false, QString());
    EXPECT_EQ(bar.LatencyText()->text(), QStringLiteral("📡 40 ms"));
    EXPECT_TRUE(Coloured(bar.LatencyText(), by_level[level])) << level;
    EXPECT_FALSE(bar.LatencyText()->styleSheet().contains(QStringLiteral("font-weight: 700")));
  }
  bar.SetLatency(std::nullopt, 0, false, QString());
  EXPECT_TRUE(bar.LatencyText()->isHidden());
}

TEST_F(IbkrStatusBarTest, AnAccountChangeAsksFirstAndShowsItsProgressAndError) {
  // The short handshake wait lets the failing reconnection below end quickly instead of after 20
  // s.
  NewConnection(400ms);
  ServeTwoAccounts();
  // Marks the first-use choice as already offered, so that its dialog does not mix with the
  // question under test.
  ibkr_->SetAccountChoiceOffered(true);
  IbkrStatusBar& bar = Bar();
  Connect("U1");

  QFuture<void> declined = bar.ChangeAccountAsync("U2");
  ConfirmDialog* question = nullptr;
  // The call returns while the question is still open, so events must be pumped until the dialog
  // appears. The predicate also stores its pointer.
  ASSERT_TRUE(RunEventsUntil([&] { return (question = Visible<ConfirmDialog>()) != nullptr; }));
  question->CancelButton()->click();
  ASSERT_TRUE(RunEventsUntil([&] { return declined.isFinished(); }));
  // Declining must leave no trace: the setting is still U1 and the gateway has seen no second
  // client.
  EXPECT_EQ(ibkr_->Settings().Account, "U1");
  EXPECT_EQ(tws_.ClientsSeen(), 1);

  // The gateway now never finishes a handshake: the reconnection fails after its wait.
  tws_.SetWelcome({});
  QFuture<void> accepted = bar.ChangeAccountAsync("U2");
  ASSERT_TRUE(RunEventsUntil([&] { return (question = Visible<ConfirmDialog>()) != nullptr; }));
  question->ConfirmButton()->click();
  // The button is disabled only while the change runs, roughly the 400 ms handshake wait, so this
  // has to be seen before accepted finishes.
  ASSERT_TRUE(RunEventsUntil([&] { return !bar.AccountButton()->isEnabled(); }));
  EXPECT_EQ(bar.AccountButton()->text(), QStringLiteral("Cambiando…"));
  ASSERT_TRUE(RunEventsUntil([&] { return accepted.isFinished(); }));
  EXPECT_EQ(bar.AccountButton()->text(), QStringLiteral("Cuenta"));
  EXPECT_TRUE(bar.AccountButton()->isEnabled());
  EXPECT_FALSE(ibkr_->LastError().empty());
  EXPECT_EQ(bar.HintText().toStdString(), ibkr_->LastError());
  // A failed change is not rolled back: U2 stays configured although the reconnection failed.
  EXPECT_EQ(ibkr_->Settings().Account, "U2");

  QFuture<void> same = bar.ChangeAccountAsync(ibkr_->Account());
  EXPECT_TRUE(same.isFinished()) << "the account in use asks nothing";
}

TEST_F(IbkrStatusBarTest, TheFirstUseChoiceIsOfferedOncePerConnectionAndApplied) {
  IbkrStatusBar& single = Bar();
  Connect();
  ASSERT_TRUE(RunEventsUntil([&] { return single.IbkrText()->text().contains("DU123456"); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(VisibleCount<AccountChoiceDialog>(), 0) << "one account: nothing to choose";
  // The offer is still unused after a single-account connection, so the same connection object can
  // ask later when two accounts appear.
  EXPECT_FALSE(ibkr_->AccountChoiceOffered());
  ibkr_->Disconnect();

  ServeTwoAccounts();
  // Three bars now listen to the same connection: the first one, a hidden one and another shown
  // one. Exactly one dialog may result.
  IbkrStatusBar& hidden = Bar(false);
  Bar();
  Connect();
  AccountChoiceDialog* dialog = nullptr;
  ASSERT_TRUE(RunEventsUntil([&] { return (dialog = Visible<AccountChoiceDialog>()) != nullptr; }));
  EXPECT_TRUE(ibkr_->AccountChoiceOffered());
  EXPECT_EQ(VisibleCount<AccountChoiceDialog>(), 1) << "only one bar asks";
  ASSERT_EQ(dialog->AccountButtons().size(), 2u);
  EXPECT_EQ(dialog->AccountButtons()[0]->text(), QStringLiteral("U1  (la primera del Gateway)"));
  // Showing the hidden bar and adding a fourth after the offer must not open another dialog; the
  // final count of 0 would reveal it.
  hidden.window()->show();
  Bar();

  dialog->AccountButtons()[1]->click();
  ASSERT_TRUE(RunEventsUntil([&] {
    return ibkr_->Settings().Account == "U2" && ibkr_->State() == TwsConnectionState::Connected;
  }));
  // The three clients are the single-account connection, the two-account one and the reconnection
  // with U2.
  EXPECT_EQ(tws_.ClientsSeen(), 3) << "the chosen account reconnects";
  EXPECT_EQ(ibkr_->Account(), "U2");
  EXPECT_FALSE(ibkr_->NeedsAccountChoice());
  QCoreApplication::processEvents();
  EXPECT_EQ(VisibleCount<AccountChoiceDialog>(), 0);
}

TEST_F(IbkrStatusBarTest, AConnectedRithmicAccountShowsWhateverThePredicateSays) {
  vc::test::FakeRithmic gateway;
  gateway.ServeTradingUser(vc::test::FakeTradingUser{});
  RithmicConnection rithmic;
  // The predicate answers false throughout, so the text can only appear because the account is
  // connected.
  IbkrStatusBar& bar = Bar(true, &rithmic, [] { return false; });
  EXPECT_TRUE(bar.RithmicText()->isHidden());
  EXPECT_TRUE(bar.RithmicRealBadge()->isHidden());

  core::Connection profile{.Name = "Demo",
                           .Kind = core::ConnectionKind::Rithmic,
                           .RithmicUrl = gateway.Url(),
                           .RithmicSystem = "Rithmic Test",
                           .RithmicUser = "trader1",
                           .Password = "s3creto"};
  QFuture<std::optional<std::string>> connected = rithmic.ConnectAsync(profile);
  ASSERT_TRUE(vc::test::WaitFinished(connected));
  ASSERT_EQ(connected.result(), std::nullopt);
  ASSERT_TRUE(RunEventsUntil(
      [&] { return bar.RithmicText()->text() == QStringLiteral("Rithmic · conectado · ACC-1"); }));
  EXPECT_FALSE(bar.RithmicText()->isHidden());
  EXPECT_TRUE(bar.RithmicRealBadge()->isHidden()) << "a simulated route";
  // The bar points to the local rithmic, which dies at the end of this body, before the fixture
  // clears hosts_. The bar therefore has to go first.
  hosts_.clear();
  ASSERT_TRUE(vc::test::WaitFinished(rithmic.DisconnectAsync()));
}

}  // namespace
}  // namespace vc::app
