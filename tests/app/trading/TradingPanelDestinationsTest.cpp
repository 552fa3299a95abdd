/*
 * Exercises how the panel opens, swaps and closes its session as the destination changes between
 * paper, IBKR, Rithmic, copy groups and replay. A test prepares connections and groups, builds the
 * panel with NewPanel(), then picks a destination through the list or SelectDestination() and
 * Rebind(). Opening is asynchronous: a contract lookup is followed by the creation of the session,
 * and the tests answer, fail or hold either step to see what remains when the choice changes or
 * the panel shuts down midway. Each session opened but not kept must end up closed.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "VelmorinCharts.App/shell/LegalGate.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "core/settings/ConnectionStore.h"
#include "core/strategies/CopyGroupStore.h"
#include "core/trading/GroupTradingSession.h"
#include "core/trading/TradingDestinations.h"
#include "core/util/Errors.h"
#include "core/util/FileFaults.h"
#include "support/CapturedLog.h"
#include "support/FakeBrokerPorts.h"
#include "support/FakeTradingSession.h"
#include "support/FutureWait.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;
using test::FakeTradingSession;

constexpr auto kIbkrName = "IBKR Gateway";  // the store's default entry: localhost:4002
// Shared by the saved connection, the live one and the links of the groups, because a group finds
// its members by connection name.
constexpr auto kRithmicName = "Rithmic Apex";

core::Connection RithmicConnection(std::string name) {
  return {.Name = std::move(name),
          .Kind = core::ConnectionKind::Rithmic,
          .RithmicGatewayName = "Test",
          .RithmicUrl = "wss://gw.example:443",
          .RithmicSystem = "Rithmic Test",
          .RithmicUser = "trader",
          .Password = "secreto"};
}

// IBKR is the master here; a test that needs another master builds its group by hand.
core::CopyGroup Group(std::string name, std::vector<core::CopyLink> slaves = {}) {
  return {std::move(name), kIbkrName,
          std::make_shared<const std::vector<core::CopyLink>>(std::move(slaves))};
}

// Runs the event loop instead of blocking on the future, since the panel needs this same thread to
// finish its work.
bool Await(const QFuture<void>& future) {
  return test::RunEventsUntil([&] { return future.isFinished(); });
}

// Lets queued connection events reach the panel.
void Settle() {
  // Several rounds, because handling one event may queue another.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A trading panel on MES with every destination: IBKR through a fake opener, Rithmic, and copy
// groups over saved connections in a temporary folder.
class TradingPanelDestinationsTest : public ::testing::Test {
 protected:
  // Leaves the panel unbuilt, so that each test can first set the accounts, groups and answers the
  // panel will find when it opens.
  void SetUp() override {
    LegalGate::SetAcceptance(std::make_shared<core::LegalAcceptance>(
        dir_.filePath(u"legal_acceptance.json"_s).toStdString()));
    connections_ =
        std::make_unique<core::ConnectionStore>(dir_.filePath(u"connections.json"_s).toStdString());
    connections_->Add(RithmicConnection(kRithmicName));
    destinations_ = std::make_unique<core::TradingDestinations>(*connections_, groups_);
    ConnectIbkr("DU123");
  }
  void TearDown() override {
    // The panel goes first, since it was given pointers to the connections and destinations of
    // this fixture.
    panel_.reset();
    LegalGate::SetAcceptance(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Call it once the groups and connections are prepared. The instrument is set last and gives the
  // panel the contract to look for.
  TradingPanel& NewPanel() {
    panel_ = std::make_unique<TradingPanel>(
        core::BrokerPorts{&ibkr_, &opener_, &rithmic_}, [this] { return chart_; },
        destinations_.get());
    panel_->show();
    panel_->SetInstrument(core::Instruments::Get("MES"));
    return *panel_;
  }

  // Can be called again on a running panel to play a change of account; an empty account plays a
  // Gateway that named none.
  void ConnectIbkr(std::string account) {
    ibkr_.Set(core::BrokerConnectionState::Connected, gateway_, std::move(account),
              {"localhost", 4002, 17, false});
  }
  void ConnectRithmic(std::shared_ptr<test::FakeRithmicDataHub> hub) {
    rithmic_.Set(core::BrokerConnectionState::Connected, rithmic_account_, std::move(hub),
                 kRithmicName);
  }

  // Picks the entry as the user does.
  void Choose(const QString& label) {
    QComboBox* list = panel_->Controls().Destinations;
    const int index = list->findText(label);
    // findText() gives -1 for a missing label. The fatal check then leaves this helper before that
    // index could clear the selection, but the calling test goes on.
    ASSERT_GE(index, 0) << label.toStdString();
    list->setCurrentIndex(index);
  }

  QString Message() const { return panel_->Controls().MessageLine->text(); }
  QString Badge() const { return panel_->Controls().Badge->Text(); }
  bool HasSession() const { return panel_->Session() != nullptr; }

  QTemporaryDir dir_;
  std::unique_ptr<core::ConnectionStore> connections_;
  test::FakeCopyGroups groups_;
  // Declared after the stores it refers to, so it is destroyed before them; the same holds for the
  // panel at the end.
  std::unique_ptr<core::TradingDestinations> destinations_;
  std::shared_ptr<test::NullIbGateway> gateway_ = std::make_shared<test::NullIbGateway>();
  test::FakeIbkrConnection ibkr_;
  test::FakeIbkrSessionOpener opener_;
  test::FakeRithmicConnection rithmic_;
  // An account for real money, which is why a group with this member shows REAL in its badge.
  std::shared_ptr<test::FakeRithmicAccount> rithmic_account_ =
      std::make_shared<test::FakeRithmicAccount>("APEX-1", false);
  core::ChartSnapshotPtr chart_;
  std::unique_ptr<TradingPanel> panel_;
};

// Switching destination must close the broker session and leave no trace of its arming: the toggle
// goes off first and comes on again just because the paper session is armed by itself.
TEST_F(TradingPanelDestinationsTest, SwitchingFromIbkrToPaperClosesTheBrokerSession) {
  opener_.AnswerEveryRequest({495512563, "MESM6"});
  TradingPanel& panel = NewPanel();
  // Paper, IBKR and Rithmic; groups, when there are any, follow from index 3 on.
  EXPECT_EQ(panel.Controls().Destinations->count(), 3);
  panel.SelectDestination(core::ChartSource::Ibkr);
  ASSERT_TRUE(Await(panel.Rebind()));
  ASSERT_EQ(opener_.Created().size(), 1u);
  const std::shared_ptr<FakeTradingSession> broker = opener_.Created()[0];
  EXPECT_EQ(panel.Session(), broker);
  EXPECT_EQ(Badge(), u"PAPER · DU123 · MESM6");
  EXPECT_EQ(opener_.PositionRefreshes(), 1);
  EXPECT_EQ(panel.AccountLabel(), "DU123");
  // True as long as the destination came from the chart's source; a pick from the list, further
  // down, ends it.
  EXPECT_TRUE(panel.FollowsChartSource());
  // Nothing changed: the open session stays.
  ASSERT_TRUE(Await(panel.Rebind()));
  EXPECT_EQ(opener_.Created().size(), 1u);

  broker->SetArmedAsync(true);
  panel.Refresh();
  QPushButton* toggle = panel.Controls().ArmingToggle;
  ASSERT_TRUE(toggle->isChecked());
  // Set up while the toggle is on, so the first signal recorded has to be the switching off.
  QSignalSpy toggled(toggle, &QPushButton::toggled);
  Choose(u"Simulado"_s);
  // Waits for all three together, because the toggle is also on before the switch and would prove
  // nothing alone.
  ASSERT_TRUE(test::RunEventsUntil(
      [&] { return HasSession() && panel.Session()->IsSimulated() && toggle->isChecked(); }));
  EXPECT_TRUE(broker->Disposed());
  ASSERT_GE(toggled.count(), 1);
  EXPECT_FALSE(toggled.first().at(0).toBool());
  EXPECT_TRUE(panel.Session()->Armed());
  EXPECT_EQ(panel.Session()->Account(), "SIMULADO");
  EXPECT_EQ(Badge(), u"SIMULADO · MES · no sale nada al broker");
  EXPECT_EQ(panel.AccountLabel(), "Simulado");
  EXPECT_FALSE(panel.FollowsChartSource());
}

// Each rebind sends its own contract request, and an answer counts only if no newer rebind has
// started. The late first answer must neither open MESH6 nor clear the message of the search still
// running.
TEST_F(TradingPanelDestinationsTest, ASecondRebindDuringASlowContractAnswerInstallsOnlyTheNewer) {
  TradingPanel& panel = NewPanel();
  panel.SelectDestination(core::ChartSource::Ibkr);
  const QFuture<void> first = panel.Rebind();
  EXPECT_EQ(Message(), u"Buscando el contrato de MES…");
  const QFuture<void> second = panel.Rebind();
  ASSERT_EQ(opener_.Requests(), 2u);

  opener_.Answer(0, {1, "MESH6"});
  ASSERT_TRUE(Await(first));
  EXPECT_FALSE(HasSession());
  EXPECT_TRUE(opener_.Created().empty());
  EXPECT_EQ(Message(), u"Buscando el contrato de MES…");

  // Answers the second request, the one still wanted, so its contract is the one in the badge.
  opener_.Answer(1, {2, "MESM6"});
  ASSERT_TRUE(Await(second));
  ASSERT_EQ(opener_.Created().size(), 1u);
  EXPECT_EQ(panel.Session(), opener_.Created()[0]);
  EXPECT_EQ(Badge(), u"PAPER · DU123 · MESM6");
  EXPECT_EQ(Message(), u"");
}

// One way for the opening to fail and what the user should read about it.
struct IbkrFailureCase {
  const char* name;
  std::string account;
  std::exception_ptr failure;  // of the contract answer; none answers it
  QString message;
  int logged;  // warnings about the opening
};

class IbkrOpeningFailureTest : public TradingPanelDestinationsTest,
                               public ::testing::WithParamInterface<IbkrFailureCase> {};

// Expected failures reach the user in their own words and are not logged as warnings. An
// unexpected kind gets the prefix "No se pudo:" and is logged once, so it can be traced later.
TEST_P(IbkrOpeningFailureTest, TheMessageLineSaysWhyAndNoSessionOpens) {
  const IbkrFailureCase& c = GetParam();
  test::CapturedLog log;
  ConnectIbkr(c.account);
  TradingPanel& panel = NewPanel();
  panel.SelectDestination(core::ChartSource::Ibkr);
  const QFuture<void> opening = panel.Rebind();
  // A case without an exception gets a good contract answer, so that whatever stops the opening
  // comes from the account.
  if (c.failure) {
    opener_.Fail(0, c.failure);
  } else {
    opener_.Answer(0, {1, "MESM6"});
  }
  ASSERT_TRUE(Await(opening));
  EXPECT_EQ(Message(), c.message);
  EXPECT_FALSE(HasSession());
  EXPECT_TRUE(opener_.Created().empty());
  EXPECT_EQ(Badge(), u"Sin sesión de operativa");
  EXPECT_EQ(log.Count("No se pudo abrir la sesión de operativa de IBKR MES"), c.logged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IbkrOpeningFailureTest,
    ::testing::Values(
        IbkrFailureCase{"NoAccount", "", nullptr,
                        u"El Gateway no ha indicado la cuenta: indícala en Conexiones"_s, 0},
        IbkrFailureCase{"ResolverTimeout", "DU123",
                        std::make_exception_ptr(core::TimeoutError(
                            "IBKR no respondió con los contratos de MES en 10 s")),
                        u"IBKR no respondió con los contratos de MES en 10 s"_s, 0},
        // A kind nobody expects no longer leaves "Buscando el contrato…" on screen.
        IbkrFailureCase{"UnexpectedKind", "DU123",
                        std::make_exception_ptr(std::runtime_error("socket cerrado")),
                        u"No se pudo: socket cerrado"_s, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The members' connections are checked before anything is opened: no contract is requested, not
// even for the master, which is connected.
TEST_F(TradingPanelDestinationsTest, AGroupWithAnUnconnectedMemberAsksForIt) {
  groups_.SetGroups({Group("G", {{kRithmicName, 2}})});
  TradingPanel& panel = NewPanel();
  EXPECT_EQ(panel.Controls().Destinations->itemText(3), u"Grupo: G");
  Choose(u"Grupo: G"_s);
  EXPECT_EQ(Message(), u"Grupo G: conecta antes Rithmic Apex");
  EXPECT_FALSE(HasSession());
  EXPECT_EQ(opener_.Requests(), 0u);
  EXPECT_EQ(panel.AccountLabel(), "Grupo: G");
}

// How the second member fails after the first has opened.
struct MemberFailureCase {
  const char* name;
  std::exception_ptr hub_failure;  // none: the hub knows no front month
  QString message;
  int logged;
};

class GroupMemberFailureTest : public TradingPanelDestinationsTest,
                               public ::testing::WithParamInterface<MemberFailureCase> {};

// The IBKR master opens first and the Rithmic slave then fails. The session already open must be
// disposed, as no group will ever own it, and no group session may be created from half the
// members.
TEST_P(GroupMemberFailureTest, AMemberFailingAfterAnotherOpenedClosesTheFirst) {
  const MemberFailureCase& c = GetParam();
  test::CapturedLog log;
  opener_.AnswerEveryRequest({1, "MESM6"});
  auto hub = std::make_shared<test::FakeRithmicDataHub>(std::nullopt);
  // Without this the hub answers normally, but with no front month, which is an expected failure
  // and is not logged.
  if (c.hub_failure) hub->FailWith(c.hub_failure);
  ConnectRithmic(hub);
  groups_.SetGroups({Group("G", {{kRithmicName, 2}})});
  NewPanel();
  Choose(u"Grupo: G"_s);
  // Choose() hands back no future, so the message is what tells that the opening has ended.
  ASSERT_TRUE(test::RunEventsUntil([&] { return Message() == c.message; }))
      << Message().toStdString();
  ASSERT_EQ(opener_.Created().size(), 1u);
  EXPECT_TRUE(opener_.Created()[0]->Disposed());
  EXPECT_FALSE(HasSession());
  EXPECT_TRUE(groups_.Created().empty());
  EXPECT_EQ(log.Count("No se pudo abrir la sesión de operativa de grupo G"), c.logged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupMemberFailureTest,
    ::testing::Values(MemberFailureCase{"UnknownFrontMonth", nullptr,
                                        u"Grupo G: Rithmic no conoce ningún contrato de MES"_s, 0},
                      MemberFailureCase{"UnexpectedKind",
                                        std::make_exception_ptr(std::runtime_error("boom")),
                                        u"No se pudo: boom"_s, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Saved groups may move in the list, so the selection is kept by its label and not by its index.
// The group may have changed as well, so its sessions are closed and opened again.
TEST_F(TradingPanelDestinationsTest, SavingTheGroupsKeepsTheSelectionByLabelAndReopensTheGroup) {
  opener_.AnswerEveryRequest({1, "MESM6"});
  ConnectRithmic(std::make_shared<test::FakeRithmicDataHub>("MESU6"));
  groups_.SetGroups({Group("G", {{kRithmicName, 2}})});
  TradingPanel& panel = NewPanel();
  Choose(u"Grupo: G"_s);
  ASSERT_TRUE(test::RunEventsUntil([&] { return HasSession(); }));
  ASSERT_EQ(groups_.Created().size(), 1u);
  const auto members = groups_.Created()[0];
  ASSERT_EQ(members.size(), 2u);
  // The group is handed the very session the opener created, not another one on the same account.
  EXPECT_EQ(members.at(kIbkrName), opener_.Created()[0]);
  EXPECT_EQ(rithmic_account_->CreatedSymbols(), std::vector<std::string>{"MESU6"});
  // The Rithmic member trades real money: so does the group. The label is the master's contract.
  EXPECT_TRUE(panel.IsRealAccount());
  EXPECT_EQ(Badge(), u"REAL · G · MESM6");
  // Holding the old session keeps its address in use, so the comparison further down cannot be
  // fooled by a new session at the same place.
  const std::shared_ptr<core::ITradingSession> first = panel.Session();

  // With A in front, G moves from index 3 to 4; a selection kept by index would now be on A.
  groups_.SetGroups({Group("A"), Group("G", {{kRithmicName, 2}})});
  emit destinations_->GroupsChanged();
  // The count is needed besides HasSession(), which may still be true for the old session.
  ASSERT_TRUE(test::RunEventsUntil([&] { return groups_.Created().size() == 2 && HasSession(); }));
  QComboBox* list = panel.Controls().Destinations;
  EXPECT_EQ(list->count(), 5);
  EXPECT_EQ(list->currentText(), u"Grupo: G");
  EXPECT_NE(panel.Session(), first);
  EXPECT_TRUE(opener_.Created()[0]->Disposed());
  EXPECT_EQ(rithmic_account_->Closed(), 1);
  EXPECT_EQ(Message(), u"");
}

// Over the application's store rather than a stand-in: a file the user may not read lists no
// group (the panel still opens), and once it reads, its group opens the real group session.
TEST_F(TradingPanelDestinationsTest, TheGroupsFileFeedsTheListAndOpensTheGroupSession) {
  opener_.AnswerEveryRequest({1, "MESM6"});
  ConnectRithmic(std::make_shared<test::FakeRithmicDataHub>("MESU6"));
  core::CopyGroupStore store(dir_.filePath(u"copy_groups.json"_s).toStdString());
  store.Save({Group("G", {{kRithmicName, 2}})});
  // Replaces the fixture's destinations before NewPanel(), which passes their address to the
  // panel.
  destinations_ = std::make_unique<core::TradingDestinations>(*connections_, store);
  test::CapturedLog log;
  {
    // Reads of this one file fail just while the panel is built. Injecting the error avoids
    // changing file permissions, which would not stop a privileged user.
    const core::InjectedFileFault denied(core::FileOperation::Read, store.Path(), EACCES);
    NewPanel();
  }
  EXPECT_EQ(panel_->Controls().Destinations->count(), 3);
  EXPECT_EQ(log.Count("No se pudieron leer los grupos de copia"), 1);

  // The fault is over and the panel reads the groups again when told of a change, so G appears
  // without a restart.
  emit destinations_->GroupsChanged();
  Settle();
  Choose(u"Grupo: G"_s);
  std::shared_ptr<core::GroupTradingSession> group;
  ASSERT_TRUE(test::RunEventsUntil([&] {
    group = std::dynamic_pointer_cast<core::GroupTradingSession>(panel_->Session());
    return group != nullptr;
  })) << Message().toStdString();
  EXPECT_EQ(group->Account(), "grupo G");
  EXPECT_EQ(Badge(), u"REAL · grupo G · MESM6");
  panel_.reset();  // before the store it reads
}

// A hub that knows no contract gives the same answer until the instrument, the account or the
// connection changes. The panel therefore remembers the failure and does not ask again at each
// rebind; the request counter shows which changes make it forget.
TEST_F(TradingPanelDestinationsTest, AnUnknownFrontMonthIsNotAskedAgainUntilSomethingChanges) {
  auto hub = std::make_shared<test::FakeRithmicDataHub>(std::nullopt);
  ConnectRithmic(hub);
  TradingPanel& panel = NewPanel();
  panel.SelectDestination(core::ChartSource::Rithmic);
  ASSERT_TRUE(Await(panel.Rebind()));
  EXPECT_EQ(Message(), u"Rithmic no conoce ningún contrato de MES");
  EXPECT_EQ(hub->Requests(), 1);
  EXPECT_FALSE(HasSession());

  // The same account and hub are announced again, which is no reason for another request.
  ConnectRithmic(hub);  // the connection's figures changed
  Settle();
  ASSERT_TRUE(Await(panel.Rebind()));
  EXPECT_EQ(hub->Requests(), 1);

  // Another instrument is a new question: the second request.
  panel.SetInstrument(core::Instruments::Get("MNQ"));
  ASSERT_TRUE(Await(panel.Rebind()));
  EXPECT_EQ(hub->Requests(), 2);
  EXPECT_EQ(Message(), u"Rithmic no conoce ningún contrato de MNQ");

  // After a disconnection the remembered answer no longer counts, so the reconnection asks a third
  // time.
  rithmic_.Set(core::BrokerConnectionState::Disconnected, nullptr, nullptr, kRithmicName);
  Settle();
  ConnectRithmic(hub);
  ASSERT_TRUE(test::RunEventsUntil([&] { return hub->Requests() == 3; }));

  // Still connected, but with another account: the fourth request.
  rithmic_.Set(core::BrokerConnectionState::Connected,
               std::make_shared<test::FakeRithmicAccount>("APEX-2", true), hub, kRithmicName);
  ASSERT_TRUE(test::RunEventsUntil([&] { return hub->Requests() == 4; }));
  EXPECT_EQ(panel.AccountLabel(), kRithmicName);
}

// Live paper trading takes its quotes from the chart, while a replay takes them from ticks fed by
// its own thread. The two must not mix, or replay orders would fill at live prices.
TEST_F(TradingPanelDestinationsTest, AReplayFillsPaperOrdersFromTicksOfAnotherThread) {
  TradingPanel& panel = NewPanel();
  ASSERT_TRUE(Await(panel.Rebind()));
  auto chart = std::make_shared<core::ChartSnapshot>();
  chart->Bid = 5000;
  chart->Ask = 5000.25;
  chart_ = chart;
  auto live = std::dynamic_pointer_cast<core::SimulatedTradingSession>(panel.Session());
  ASSERT_NE(live, nullptr);
  // Shows that the chart's quote does reach a live paper session, so its absence from the replay
  // session below means something.
  ASSERT_TRUE(test::RunEventsUntil([&] { return live->LastQuote().Bid == 5000; }));

  const QDateTime replay_time = QDateTime::fromSecsSinceEpoch(1767000000, Qt::UTC);
  // The replay brings its own clock, which dates the executions.
  ASSERT_TRUE(Await(panel.UseReplayAccount([replay_time] { return replay_time; })));
  auto replay = std::dynamic_pointer_cast<core::SimulatedTradingSession>(panel.Session());
  ASSERT_NE(replay, nullptr);
  EXPECT_NE(replay, live);
  EXPECT_EQ(replay->Account(), "Replay");
  EXPECT_EQ(Badge(), u"REPLAY · MES · no sale nada al broker");
  // Several quote periods go by: the chart's quote no longer reaches a replay session.
  QTest::qWait(600);
  EXPECT_EQ(replay->LastQuote(), core::SimulatedTradingSession::Quote{});

  // A buy limit at 5000: the first tick, 5000.50, is above it and fills nothing; the second,
  // 4999.75, fills it at its own price.
  replay->PlaceAsync(core::Side::Buy, core::OrderKind::Limit, 5000, 1, false, std::nullopt);
  QSignalSpy executions(&panel, &TradingPanel::ExecutionReported);
  std::thread replay_thread([&panel] {
    panel.FeedReplayTicks({{1767000000, 5000.5, 1}, {1767000001, 4999.75, 2}});
  });
  // The result is kept and checked after the join. A fatal check before it would leave the
  // function with the thread still joinable, and its destructor would end the program.
  const bool filled = test::RunEventsUntil([&] { return executions.count() == 1; });
  replay_thread.join();
  ASSERT_TRUE(filled);
  const auto report = executions.at(0).at(0).value<core::ExecutionReport>();
  EXPECT_EQ(report.Price, 4999.75);  // the replayed trade's price
  // The replay clock's time, 1767000000, and not the stamp of the filling tick, which is one
  // second later.
  EXPECT_EQ(report.Time, replay_time);
  ASSERT_TRUE(test::RunEventsUntil(
      [&] { return panel.Controls().PositionLine->text() == u"Posición: +1 @ 4999.75"; }));
  // A trade has a single price, so it serves as both bid and ask.
  const core::SimulatedTradingSession::Quote last{4999.75, 4999.75};
  EXPECT_EQ(replay->LastQuote(), last);

  // A replay started again trades on a fresh account.
  ASSERT_TRUE(Await(panel.UseReplayAccount([replay_time] { return replay_time; })));
  EXPECT_NE(panel.Session(), replay);
  // Nothing has been published yet: the position of +1 stayed with the earlier account.
  EXPECT_EQ(panel.Session()->Latest(), std::nullopt);
}

// A broker may still report on a session already closed. Such events must not reach the chart or
// the message line, but an execution is real and has to leave a line in the log.
TEST_F(TradingPanelDestinationsTest, ALateEventOfAClosedSessionIsOnlyLogged) {
  opener_.AnswerEveryRequest({1, "MESM6"});
  TradingPanel& panel = NewPanel();
  panel.SelectDestination(core::ChartSource::Ibkr);
  ASSERT_TRUE(Await(panel.Rebind()));
  // Keeps the session alive after the panel lets it go, so it can still emit.
  const std::shared_ptr<FakeTradingSession> closed = opener_.Created().at(0);
  Choose(u"Simulado"_s);
  ASSERT_TRUE(test::RunEventsUntil([&] { return HasSession() && panel.Session() != closed; }));

  test::CapturedLog log;
  QSignalSpy executions(&panel, &TradingPanel::ExecutionReported);
  QSignalSpy rejections(&panel, &TradingPanel::ChartOrderRejected);
  const core::ExecutionReport report{
      core::Side::Buy, 1, 5000, QDateTime::currentDateTimeUtc(), "E7", std::nullopt};
  // Emitted from another thread, as a broker's would be. The fault comes last, so its log line is
  // the one to wait for.
  std::thread([&] {
    emit closed->ExecutionReported(report);
    emit closed->OrderRejected("Orden rechazada: margen insuficiente");
    emit closed->Faulted(std::make_exception_ptr(std::runtime_error("socket cerrado")));
  }).join();
  ASSERT_TRUE(test::RunEventsUntil([&] { return log.Count("socket cerrado") == 1; }));
  Settle();
  EXPECT_EQ(executions.count(), 0);
  EXPECT_EQ(rejections.count(), 0);
  EXPECT_EQ(Message(), u"");
  EXPECT_EQ(log.Count("DU123"), 2);  // the execution and the fault, under the closed account
  EXPECT_EQ(log.Count("E7"), 1);
  EXPECT_EQ(log.Count("Orden rechazada: margen insuficiente"), 1);
}

// The contract answer arrives after the shutdown began, so no session is created from it; both
// futures must still finish, or whoever waits for the shutdown would hang.
TEST_F(TradingPanelDestinationsTest, ShuttingDownClosesTheSessionAndGivesUpAnOpeningInFlight) {
  TradingPanel& panel = NewPanel();
  panel.SelectDestination(core::ChartSource::Ibkr);
  const QFuture<void> opening = panel.Rebind();
  const QFuture<void> shut_down = panel.ShutDownAsync();
  Settle();
  EXPECT_FALSE(shut_down.isFinished());  // it waits for the opening in flight
  opener_.Answer(0, {1, "MESM6"});
  ASSERT_TRUE(Await(shut_down));
  ASSERT_TRUE(Await(opening));
  EXPECT_TRUE(opener_.Created().empty());
  EXPECT_FALSE(HasSession());

  ConnectIbkr("DU999");  // no longer heard
  Settle();
  // Still the one request from before: the new account did not start another opening.
  EXPECT_EQ(opener_.Requests(), 1u);
}

// The shutdown waits for an opening in flight, and what that opening opened is closed once it
// ends, even when the panel has gone meanwhile.
TEST_F(TradingPanelDestinationsTest, AGroupOpeningInFlightAtShutdownClosesItsMembersOnceItEnds) {
  ConnectRithmic(std::make_shared<test::FakeRithmicDataHub>("MESU6"));
  // Here Rithmic is the master, the other way round from Group(). It opens first and leaves the
  // IBKR contract as the step in flight.
  groups_.SetGroups({{"G", kRithmicName,
                      std::make_shared<const std::vector<core::CopyLink>>(
                          std::vector<core::CopyLink>{{kIbkrName, 1}})}});
  NewPanel();
  Choose(u"Grupo: G"_s);
  ASSERT_TRUE(test::RunEventsUntil([&] { return opener_.Requests() == 1; }));
  // The master's session is already open at this point, so there is something to close.
  EXPECT_EQ(rithmic_account_->CreatedSymbols(), std::vector<std::string>{"MESU6"});

  const QFuture<void> shut_down = panel_->ShutDownAsync();
  Settle();
  EXPECT_FALSE(shut_down.isFinished());
  // The opening has to end without its panel; the shutdown's future still tells when the cleaning
  // up is done.
  panel_.reset();
  opener_.Answer(0, {1, "MESM6"});
  ASSERT_TRUE(Await(shut_down));
  // Both members are closed: the master that was open before the shutdown and the IBKR session
  // created by the late answer. The group itself was never made.
  EXPECT_EQ(rithmic_account_->Closed(), 1);
  ASSERT_EQ(opener_.Created().size(), 1u);
  EXPECT_TRUE(opener_.Created()[0]->Disposed());
  EXPECT_TRUE(groups_.Created().empty());
}

// The contract is known here and the session itself is what is slow to open. It arrives when the
// panel is gone and has to be closed all the same, or it would stay open with no owner.
TEST_F(TradingPanelDestinationsTest, ARithmicOpeningInFlightAtShutdownClosesItsSessionOnceItEnds) {
  rithmic_account_->HoldSessions();
  ConnectRithmic(std::make_shared<test::FakeRithmicDataHub>("MESU6"));
  TradingPanel& panel = NewPanel();
  panel.SelectDestination(core::ChartSource::Rithmic);
  // The future is not needed: the held session shows how far the opening has got.
  panel.Rebind();
  ASSERT_TRUE(test::RunEventsUntil([&] { return rithmic_account_->HeldSessions() == 1; }));

  const QFuture<void> shut_down = panel.ShutDownAsync();
  Settle();
  EXPECT_FALSE(shut_down.isFinished());
  panel_.reset();
  rithmic_account_->ReleaseSessions();
  ASSERT_TRUE(Await(shut_down));
  EXPECT_EQ(rithmic_account_->Closed(), 1);
}

}  // namespace
}  // namespace vc::app
