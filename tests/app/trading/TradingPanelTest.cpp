/*
 * Checks what the trading panel displays and permits as sessions, quotes, preferences and user
 * answers change. Tests install a fake broker session or a simulated paper one, publish a snapshot
 * or set a chart quote, let Qt deliver the queued events, and then read the panel's widgets.
 * Arming is the state that runs through most of it: it decides which buttons answer, and for a
 * broker session it depends on the risk acceptance held by LegalGate. That acceptance and the
 * AmountPrivacy setting are shared by the whole process, so they have to be restored before
 * another test runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <thread>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/shell/LegalGate.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/Timeframe.h"
#include "core/trading/OrderRefusedException.h"
#include "core/trading/SessionFutures.h"
#include "core/trading/SimulatedTradingSession.h"
#include "support/FakeBrokerPorts.h"
#include "support/FakeTradingSession.h"
#include "support/FutureWait.h"
#include "support/LocaleGuard.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;
using test::FakeTradingSession;

// The two questions are told apart by title. The risk notice comes first and the confirmation
// follows it, so tests compare the titles to check the order too.
constexpr auto RiskNoticeTitle = u"Activar el envío de órdenes reales";
constexpr auto ConfirmationTitle = u"Activar el envío de órdenes";

// Looks through the application's top-level windows, since the panel does not hand out its
// dialogs. Hidden ones are skipped, so a dialog that was closed but not yet deleted does not count
// as open.
ConfirmDialog* OpenDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<ConfirmDialog*>(widget); dialog && dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

// Answers the one open question; returns its title, empty when none is open.
QString Answer(bool confirm, QString* message = nullptr, bool* danger = nullptr) {
  ConfirmDialog* dialog = OpenDialog();
  if (dialog == nullptr) return {};
  // Title, text and button style are read before the click, because the click closes the dialog
  // and the flush below may delete it.
  const QString title = dialog->windowTitle();
  if (message) *message = dialog->findChild<QLabel*>(u"ConfirmMessage"_s)->text();
  // The danger variant is recognised by the red in the confirm button's style sheet, the same red
  // that marks a real account.
  if (danger) *danger = dialog->ConfirmButton()->styleSheet().contains(u"#a8433b"_s);
  QTest::mouseClick(confirm ? dialog->ConfirmButton() : dialog->CancelButton(), Qt::LeftButton);
  // Delivers only pending deletions, for all objects; other queued events stay queued for the test
  // to process when it chooses.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return title;
}

// The order list is always allocated, so a snapshot without orders carries an empty list and not a
// null pointer. The third field stays at 0.
core::TradingSnapshot Position(int32_t quantity, double average,
                               std::vector<core::Order> orders = {}) {
  return {quantity, average, 0,
          std::make_shared<const std::vector<core::Order>>(std::move(orders))};
}

// Gives each test a visible panel wired to a fake connection and a replaceable chart snapshot. The
// panel keeps a pointer to ibkr_ and reads chart_ through a callback into this fixture, so it must
// be destroyed before either of them.
class TradingPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The acceptance file lives in this test's own temporary directory, so a test starts with the
    // risk not accepted and an acceptance does not carry over to the next.
    LegalGate::SetAcceptance(std::make_shared<core::LegalAcceptance>(
        dir_.filePath(u"legal_acceptance.json"_s).toStdString()));
    // A paper port, set before the panel exists, makes the default account a paper one; tests that
    // need a real account change the port and build their own panel.
    UseIbkrPort(4002);
    panel_ = NewPanel();
  }
  void TearDown() override {
    // The panel goes first, while the acceptance it may consult is still installed. The final
    // flush deletes leftover dialogs, which OpenDialog() could otherwise find in the next test.
    panel_.reset();
    LegalGate::SetAcceptance(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::unique_ptr<TradingPanel> NewPanel() {
    // The callback reads chart_ whenever the panel asks, so a later SetChart() needs no rewiring.
    auto panel = std::make_unique<TradingPanel>(core::BrokerPorts{&ibkr_, nullptr, nullptr},
                                                [this] { return chart_; });
    panel->show();
    return panel;
  }

  // The last field marks the account as live and is derived from the port: 4001 and 7496 give
  // true, 4002 gives false.
  void UseIbkrPort(int32_t port) {
    ibkr_.Set(core::BrokerConnectionState::Connected, nullptr, "U1234567",
              {"127.0.0.1", port, 17, port == 4001 || port == 7496});
  }

  // Fills in a contract label when the origin has none, so the badge has one to show. The caller
  // shares ownership of the session and can publish through it after the panel has taken it.
  std::shared_ptr<FakeTradingSession> InstallBroker(TradingPanel& panel,
                                                    TradingPanel::SessionOrigin origin = {}) {
    auto session = std::make_shared<FakeTradingSession>("U1234567", core::Instruments::Get("MES"));
    if (origin.ContractLabel.empty()) origin.ContractLabel = "MESZ5";
    panel.InstallSession(session, std::move(origin));
    return session;
  }

  // The 50 is the largest quantity per order, which the panel's quantity box takes over as its
  // maximum.
  std::shared_ptr<core::SimulatedTradingSession> InstallPaper(TradingPanel& panel) {
    auto session =
        std::make_shared<core::SimulatedTradingSession>(core::Instruments::Get("MES"), 50);
    panel.InstallSession(session, {.ContractLabel = "MES", .Symbol = "MES"});
    return session;
  }

  // Replaces the whole snapshot and does not tell the panel, which sees the new prices the next
  // time it reads the chart. An empty optional stands for a side without a price.
  void SetChart(std::optional<double> last, std::optional<double> bid, std::optional<double> ask) {
    auto chart = std::make_shared<core::ChartSnapshot>();
    chart->LastPrice = last;
    chart->Bid = bid;
    chart->Ask = ask;
    chart_ = chart;
  }

  const TradingPanelControls& Controls() const { return panel_->Controls(); }
  QString Message() const { return Controls().MessageLine->text(); }
  // Collects every label in the list, so the "no pending orders" notice shows up as a row of its
  // own.
  QStringList OrderRows() const {
    QStringList texts;
    for (QLabel* label : Controls().Orders->findChildren<QLabel*>()) texts << label->text();
    return texts;
  }
  QList<QPushButton*> CancelButtons() const {
    return Controls().Orders->findChildren<QPushButton*>();
  }
  // Used to prove that all trade buttons are off. The negation of TradeButtonsEnabled() is weaker:
  // it holds as soon as one button is disabled.
  bool TradeButtonsEnabledAny() const {
    for (QPushButton* button : panel_->TradeButtons()) {
      if (button->isEnabled()) return true;
    }
    return false;
  }
  bool TradeButtonsEnabled() const {
    for (QPushButton* button : panel_->TradeButtons()) {
      if (!button->isEnabled()) return false;
    }
    return true;
  }

  QTemporaryDir dir_;
  test::FakeIbkrConnection ibkr_;
  core::ChartSnapshotPtr chart_;
  // Declared last and therefore destroyed first, ahead of the connection and chart it reads, even
  // without the reset in TearDown().
  std::unique_ptr<TradingPanel> panel_;
};

TEST_F(TradingPanelTest, WithoutSessionNothingCanBeSent) {
  EXPECT_EQ(Controls().Title->text(), u"Operativa");
  EXPECT_EQ(Controls().Badge->Text(), u"Sin sesión de operativa");
  EXPECT_EQ(Controls().Badge->Colour(), QColor(0x69, 0x69, 0x69));
  EXPECT_FALSE(Controls().ArmingToggle->isEnabled());
  EXPECT_EQ(Controls().ArmingToggle->text(), u"Envío de órdenes: DESACTIVADO");
  EXPECT_FALSE(TradeButtonsEnabledAny());
  EXPECT_FALSE(Controls().BreakEvenButton->isEnabled());
  EXPECT_FALSE(Controls().CloseButton->isEnabled());
  // Without a session the quantity limit is 5; a paper session raises it to 50.
  EXPECT_EQ(Controls().Quantity->maximum(), 5);
  EXPECT_EQ(Controls().PositionLine->text(), u"Posición: —");
  EXPECT_EQ(OrderRows(), QStringList{u"Sin órdenes pendientes"_s});
}

// Paper needs no risk acceptance: the session is armed although this fixture starts with the risk
// not accepted.
TEST_F(TradingPanelTest, APaperSessionIsSimulatedAndArmedFromTheStart) {
  InstallPaper(*panel_);
  EXPECT_EQ(Controls().Badge->Text(), u"SIMULADO · MES · no sale nada al broker");
  EXPECT_EQ(Controls().Badge->Colour(), QColor(0x1f, 0x6f, 0xeb));
  EXPECT_TRUE(Controls().ArmingToggle->isChecked());
  EXPECT_EQ(Controls().ArmingToggle->text(), u"Envío de órdenes: ACTIVADO");
  EXPECT_TRUE(Controls().ArmingToggle->styleSheet().isEmpty());  // red only for a broker
  EXPECT_TRUE(TradeButtonsEnabled());
  EXPECT_EQ(Controls().Quantity->maximum(), 50);
  // No event has been processed since the session was installed, and the line shows a dash; a
  // published flat position reads "plana" instead.
  EXPECT_EQ(Controls().PositionLine->text(), u"Posición: —");
}

TEST_F(TradingPanelTest, ABrokerSessionReadsRealOrPaperByWhereItTrades) {
  // An empty badge means that the row checks only the colour and IsRealAccount().
  struct Case {
    const char* name;
    int32_t ibkr_port;
    TradingPanel::SessionOrigin origin;
    QString badge;
    QColor colour;
  };
  const QColor real(0xa8, 0x43, 0x3b);
  const QColor paper(0x9a, 0x67, 0x00);
  // An empty optional stands for an account whose kind is not known yet.
  auto rithmic = [](std::optional<bool> is_paper) {
    return std::make_shared<test::FakeRithmicAccount>("R1", is_paper);
  };
  // The port decides only when the origin says nothing. Rithmic paper routes on port 4001 still
  // read as paper, and a group with a real member on port 4002 still reads as real. An unknown
  // identity is treated as real, the cautious side.
  const Case cases[] = {
      {"IBKR live port", 4001, {}, u"REAL · U1234567 · MESZ5"_s, real},
      {"IBKR TWS live port", 7496, {}, u"REAL · U1234567 · MESZ5"_s, real},
      {"IBKR paper port", 4002, {}, u"PAPER · U1234567 · MESZ5"_s, paper},
      {"Rithmic identity unknown", 4002, {.RithmicAccount = rithmic(std::nullopt)}, {}, real},
      {"Rithmic paper routes", 4001, {.RithmicAccount = rithmic(true)}, {}, paper},
      {"group with a real member", 4002, {.GroupIsReal = true}, {}, real},
      {"group of paper members", 4001, {.GroupIsReal = false}, {}, paper},
  };
  for (const Case& c : cases) {
    // The port is set before the panel is built, and each row gets a new panel, so no badge or
    // session carries over from the previous row.
    UseIbkrPort(c.ibkr_port);
    auto panel = NewPanel();
    InstallBroker(*panel, c.origin);
    if (!c.badge.isEmpty()) {
      EXPECT_EQ(panel->Controls().Badge->Text(), c.badge) << c.name;
    }
    EXPECT_EQ(panel->Controls().Badge->Colour(), c.colour) << c.name;
    EXPECT_EQ(panel->IsRealAccount(), c.colour == real) << c.name;
  }
}

TEST_F(TradingPanelTest, ButtonsFollowArmingAndARunningAction) {
  auto session = InstallBroker(*panel_);
  // One order of the panel's own and one external: both are listed, but a cancel button is built
  // only for the first.
  session->Publish(Position(0, 0,
                            {core::Order(7, core::Side::Buy, core::OrderKind::Limit, 5000, 1),
                             core::Order(8, core::Side::Sell, core::OrderKind::Limit, 5010, 1,
                                         false, /*external=*/true)}));
  // The snapshot reaches the panel through the event loop, so the widgets are not read until the
  // events have run.
  QCoreApplication::processEvents();

  // Disarmed: only the toggle answers.
  EXPECT_TRUE(Controls().ArmingToggle->isEnabled());
  EXPECT_FALSE(Controls().ArmingToggle->isChecked());
  EXPECT_FALSE(TradeButtonsEnabled());
  EXPECT_FALSE(Controls().BreakEvenButton->isEnabled());
  EXPECT_EQ(OrderRows(),
            (QStringList{u"Buy limit 1 @ 5000"_s, u"Sell limit 1 @ 5010 · externa"_s}));
  ASSERT_EQ(CancelButtons().size(), 1);  // another client's order cannot be cancelled here
  EXPECT_FALSE(CancelButtons()[0]->isEnabled());

  session->SetArmedAsync(true);
  // Refreshes directly, so the new armed state shows without waiting for the panel's own refresh.
  panel_->Refresh();
  EXPECT_TRUE(TradeButtonsEnabled());
  EXPECT_TRUE(Controls().BreakEvenButton->isEnabled());
  EXPECT_TRUE(Controls().CloseButton->isEnabled());
  EXPECT_TRUE(CancelButtons()[0]->isEnabled());
  EXPECT_EQ(Controls().ArmingToggle->text(), u"Envío de órdenes: ACTIVADO");
  EXPECT_TRUE(Controls().ArmingToggle->styleSheet().contains(u"#a8433b"_s));

  // The test holds the promise, so the action stays in progress until finish() is called and the
  // busy state can be examined. Even the arming toggle is locked meanwhile.
  QPromise<void> action;
  action.start();
  panel_->RunAsync([&] { return action.future(); }, u"Hecho"_s);
  EXPECT_EQ(Message(), u"Enviando…");
  EXPECT_FALSE(TradeButtonsEnabled());
  EXPECT_FALSE(Controls().BreakEvenButton->isEnabled());
  EXPECT_FALSE(Controls().CloseButton->isEnabled());
  EXPECT_FALSE(Controls().ArmingToggle->isEnabled());
  EXPECT_FALSE(CancelButtons()[0]->isEnabled());

  int second_runs = 0;
  // A second action during the first is dropped, not queued: its callable is never invoked, its
  // future is already finished, and the message still belongs to the first.
  auto second = panel_->RunAsync(
      [&] {
        ++second_runs;
        return core::CompletedFuture();
      },
      u"Otra"_s);
  EXPECT_TRUE(second.isFinished());
  EXPECT_EQ(second_runs, 0);
  EXPECT_EQ(Message(), u"Enviando…");

  action.finish();
  // The end of the action is handled through the event loop; after that the success text appears
  // and the buttons return.
  QCoreApplication::processEvents();
  EXPECT_EQ(Message(), u"Hecho");
  EXPECT_TRUE(TradeButtonsEnabled());
  EXPECT_TRUE(CancelButtons()[0]->isEnabled());
}

TEST_F(TradingPanelTest, ThePositionAndItsOpenResultUseFixedNumbers) {
  // Under this locale a default-formatted price would read 5012,50, so the expected texts require
  // a fixed decimal point.
  test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  auto session = InstallBroker(*panel_);
  session->Publish(Position(-2, 5012.5));
  QCoreApplication::processEvents();
  EXPECT_EQ(Controls().PositionLine->text(), u"Posición: -2 @ 5012.50");
  EXPECT_TRUE(Controls().OpenResultLine->text().isEmpty());  // no quote yet

  session->Publish(Position(0, 0));
  QCoreApplication::processEvents();
  EXPECT_EQ(Controls().PositionLine->text(), u"Posición: plana");

  SetChart(5002.5, 5002.25, 5002.5);
  session->Publish(Position(2, 5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(Controls().PositionLine->text(), u"Posición: +2 @ 5000.00");
  // A long is valued at the bid it would sell at.
  EXPECT_EQ(Controls().OpenResultLine->text(), u"Abierto: +9 ticks · +$22.50");
  // Style sheet colours reach the palette when the widget is polished, so this must come before
  // the colour is read.
  Controls().OpenResultLine->ensurePolished();
  EXPECT_EQ(Controls().OpenResultLine->palette().color(QPalette::WindowText),
            QColor(0x3f, 0xb9, 0x50));

  // Privacy masks the money and leaves the ticks. The setting is global, so it is switched off
  // again at the end, or later tests would read dots in place of amounts.
  AmountPrivacy::Set(true);
  panel_->RefreshPnl();
  EXPECT_EQ(Controls().OpenResultLine->text(), u"Abierto: +9 ticks · ••••");
  AmountPrivacy::Set(false);
}

TEST_F(TradingPanelTest, TheOpenResultIsValuedWhereThePositionWouldExitAsTheChartValuesIt) {
  auto session = InstallBroker(*panel_);
  // A last price nine ticks behind the quote, as a panel valued between its refreshes would
  // read it: the position goes by the quote, as the chart's position line does.
  SetChart(5001, 5003.25, 5003.5);
  struct Case {
    core::TradingSnapshot position;
    QString expected;
  };
  // The long exits at the bid: 3.25 points, 13 ticks, $16.25. The short exits at the ask: 3.50
  // points against it, 14 ticks, -$17.50. Valued at the last price of 5001, they would show +4 and
  // -4 ticks.
  const Case cases[] = {
      {Position(1, 5000), u"Abierto: +13 ticks · +$16.25"_s},
      {Position(-1, 5000), u"Abierto: -14 ticks · -$17.50"_s},
  };
  for (const Case& c : cases) {
    session->Publish(c.position);
    QCoreApplication::processEvents();
    EXPECT_EQ(Controls().OpenResultLine->text(), c.expected);
  }
  // With no bid, a long has no exit price. The line goes blank and does not fall back on the last
  // price or the ask.
  SetChart(5001, std::nullopt, 5003.5);
  session->Publish(Position(1, 5000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(Controls().OpenResultLine->text().isEmpty()) << "no bid to sell at";
}

TEST_F(TradingPanelTest, TheOpenResultFollowsEachQuoteTheChartPublishes) {
  // The chart runs on ES while the session trades MES, so the amounts show whose tick value
  // counts: 8 ticks make $10.00 at the MES value of $1.25, not $100.00 at the ES value.
  auto engine =
      std::make_shared<core::ChartEngine>(core::Instruments::Get("ES"), core::Timeframes::M1, 0);
  auto panel = std::make_unique<TradingPanel>(core::BrokerPorts{&ibkr_, nullptr, nullptr},
                                              [engine] { return engine->Latest(); });
  panel->FollowChartPublications(*engine);
  auto session = InstallBroker(*panel);
  engine->PostQuote(5002, 5002.25);
  // Waits until the engine has worked through the posted quote, so the panel's chart callback
  // returns it when the position arrives.
  ASSERT_TRUE(test::WaitFinished(engine->FlushAsync()));
  session->Publish(Position(1, 5000));
  QCoreApplication::processEvents();
  ASSERT_EQ(panel->Controls().OpenResultLine->text(), u"Abierto: +8 ticks · +$10.00");

  // The publication is on its way to the panel once the flush is done; the panel's own second
  // has nothing to do with it.
  engine->PostQuote(5003.25, 5003.5);
  ASSERT_TRUE(test::WaitFinished(engine->FlushAsync()));
  // Delivers only queued calls addressed to this panel. No timer can fire here, so a changed text
  // proves that the publication itself triggered the update.
  QCoreApplication::sendPostedEvents(panel.get(), QEvent::MetaCall);
  EXPECT_EQ(panel->Controls().OpenResultLine->text(), u"Abierto: +13 ticks · +$16.25");
  // The panel follows the engine, so it is destroyed before the engine is disposed.
  panel.reset();
  engine->Dispose();
}

TEST_F(TradingPanelTest, TheBracketSwitchHidesTheLegsAndOnlyTheUserRaisesItsEvent) {
  // Counts changes made by the user. The click raises it once, and the count must still be 1 after
  // preferences have turned the switch on and then off again.
  QSignalSpy changed(panel_.get(), &TradingPanel::BracketEnabledChanged);
  EXPECT_FALSE(Controls().BracketRows->isHidden());
  Controls().BracketSwitch->click();
  EXPECT_TRUE(Controls().BracketRows->isHidden());
  ASSERT_EQ(changed.count(), 1);
  EXPECT_FALSE(changed.at(0).at(0).toBool());

  core::Preferences preferences;
  preferences.BracketEnabled = true;
  preferences.DefaultStopTicks = 12;
  preferences.DefaultTargetTicks = 30;
  preferences.BreakEvenOffsetTicks = 3;
  preferences.ArmOrdersByDefault = false;
  panel_->ApplyPreferences(preferences);
  EXPECT_TRUE(Controls().BracketSwitch->isChecked());
  EXPECT_FALSE(Controls().BracketRows->isHidden());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(Controls().StopTicks->value(), 12);
  EXPECT_EQ(Controls().TargetTicks->value(), 30);
  EXPECT_EQ(Controls().BreakEvenOffset->value(), 3);
  // The first preferences applied set the arming wish, here to false; the second call asks for
  // true and must not change it.
  EXPECT_FALSE(panel_->WantsArming());

  // Later preferences leave the arming wish to the user.
  preferences.ArmOrdersByDefault = true;
  preferences.BracketEnabled = false;
  panel_->ApplyPreferences(preferences);
  EXPECT_FALSE(panel_->WantsArming());
  EXPECT_TRUE(Controls().BracketRows->isHidden());
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(TradingPanelTest, TheRunnerShowsHowEachActionEnded) {
  struct Case {
    const char* name;
    std::function<QFuture<void>()> action;
    std::optional<QString> success;
    QString message;
  };
  // A refusal shows its own text unchanged, while any other failure gets the "No se pudo" prefix,
  // whether the exception sits in the future or is thrown before one exists. Success without a
  // text clears the message.
  const Case cases[] = {
      {"success", [] { return core::CompletedFuture(); }, u"Cierre enviado"_s, u"Cierre enviado"_s},
      {"success without text", [] { return core::CompletedFuture(); }, std::nullopt, QString()},
      {"refusal", [] { return core::RefusedFuture("Operativa desactivada"); }, u"x"_s,
       u"Operativa desactivada"_s},
      {"failure",
       [] { return core::FailedFuture(std::make_exception_ptr(std::runtime_error("caído"))); },
       u"x"_s, u"No se pudo: caído"_s},
      {"thrown before any future", []() -> QFuture<void> { throw std::runtime_error("roto"); },
       u"x"_s, u"No se pudo: roto"_s},
      {"promise dropped unfinished",
       [] {
         QPromise<void> dropped;
         // Started but never finished: when the lambda returns, the promise is destroyed and Qt
         // cancels its future, so the runner has to handle a cancelled action as well as a failed
         // one.
         dropped.start();
         return dropped.future();
       },
       u"x"_s, u"No se pudo: La operación se canceló"_s},
  };
  for (const Case& c : cases) {
    // The marker has to disappear in every row, including the one that expects an empty message.
    panel_->SetMessage(u"antes"_s);
    auto done = panel_->RunAsync(c.action, c.success);
    QCoreApplication::processEvents();
    EXPECT_TRUE(done.isFinished()) << c.name;
    EXPECT_EQ(Message(), c.message) << c.name;
  }

  auto session = InstallBroker(*panel_);
  session->SetArmedAsync(true);
  panel_->RunAsync(
      [&] {
        // PlaceAsync() yields an order while the runner takes a future without a value. The empty
        // continuation drops the order and lets a refusal pass through. Quantity 6 exceeds the
        // limit of 5, so no placement is counted.
        return session
            ->PlaceAsync(core::Side::Buy, core::OrderKind::Market, 0, 6, false, std::nullopt)
            .then([](const core::Order&) {});
      },
      u"x"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(Message(), u"Cantidad no permitida: el máximo por orden es 5");
  EXPECT_EQ(session->Placements(), 0);
}

TEST_F(TradingPanelTest, ArmingABrokerAccountAsksForTheRiskOnceAndConfirmationEveryTime) {
  // A live port and a new panel make this a real account, which the expected wording and the red
  // button depend on.
  UseIbkrPort(4001);
  auto panel = NewPanel();
  auto session = InstallBroker(*panel);
  QPushButton* toggle = panel->Controls().ArmingToggle;
  ASSERT_FALSE(session->Armed());

  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(Answer(true), RiskNoticeTitle);
  QString message;
  bool danger = false;
  // Accepting the risk does not arm by itself; it leads to this second question, and the session
  // is armed after that one is confirmed.
  EXPECT_EQ(Answer(true, &message, &danger), ConfirmationTitle);
  EXPECT_EQ(message,
            u"Vas a permitir que esta ventana envíe órdenes REALES a la cuenta U1234567 (MESZ5). "
            "Cada pulsación de Comprar, Vender, BE o Close llegará al broker."_s);
  EXPECT_TRUE(danger);
  EXPECT_TRUE(session->Armed());
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_EQ(panel->Controls().MessageLine->text(), u"Envío de órdenes activado");
  EXPECT_TRUE(LegalGate::Acceptance().OrderRiskAccepted());

  QTest::mouseClick(toggle, Qt::LeftButton);  // disarming asks nothing
  EXPECT_EQ(OpenDialog(), nullptr);
  EXPECT_FALSE(session->Armed());
  EXPECT_EQ(panel->Controls().MessageLine->text(), u"Envío de órdenes desactivado");

  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(Answer(true), ConfirmationTitle);  // the risk is not asked again
  EXPECT_TRUE(session->Armed());

  // The first click disarms without a question and the second asks again, which sets up the
  // declined confirmation below.
  QTest::mouseClick(toggle, Qt::LeftButton);
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(Answer(false), ConfirmationTitle);
  EXPECT_FALSE(toggle->isChecked());
  EXPECT_FALSE(session->Armed());
  EXPECT_EQ(OpenDialog(), nullptr);
}

TEST_F(TradingPanelTest, DecliningTheRiskNoticeSendsNothing) {
  // A paper account at the broker still gets the risk notice; only the simulated session goes
  // without questions.
  UseIbkrPort(4002);
  auto panel = NewPanel();
  auto session = InstallBroker(*panel);
  QTest::mouseClick(panel->Controls().ArmingToggle, Qt::LeftButton);
  EXPECT_EQ(Answer(false), RiskNoticeTitle);
  // Declining the notice ends the sequence, so the confirmation must not open after it.
  EXPECT_EQ(OpenDialog(), nullptr);
  EXPECT_FALSE(panel->Controls().ArmingToggle->isChecked());
  EXPECT_FALSE(session->Armed());
  EXPECT_FALSE(LegalGate::Acceptance().OrderRiskAccepted());
}

TEST_F(TradingPanelTest, APaperSessionSwitchesWithoutQuestions) {
  auto session = InstallPaper(*panel_);
  QPushButton* toggle = Controls().ArmingToggle;
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(OpenDialog(), nullptr);
  EXPECT_FALSE(session->Armed());
  EXPECT_FALSE(toggle->isChecked());
  EXPECT_EQ(Message(), u"Envío de órdenes desactivado");
  // The user's choice on the toggle also becomes the arming wish, in both directions.
  EXPECT_FALSE(panel_->WantsArming());

  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(OpenDialog(), nullptr);
  EXPECT_TRUE(session->Armed());
  EXPECT_EQ(Message(), u"Envío de órdenes activado");
  EXPECT_TRUE(panel_->WantsArming());
}

TEST_F(TradingPanelTest, ANewBrokerSessionIsArmedAtOnceOnlyOnceTheRiskIsAccepted) {
  // The wish to arm is on by default. Installing a broker session without an accepted risk turns
  // it off silently: no arming and no dialog.
  ASSERT_TRUE(panel_->WantsArming());
  auto refused = InstallBroker(*panel_);
  EXPECT_FALSE(refused->Armed());
  EXPECT_FALSE(panel_->WantsArming());
  EXPECT_EQ(OpenDialog(), nullptr);

  LegalGate::Acceptance().AcceptOrderRisk();
  // The first panel has lost its wish to arm, so a new one, with the default wish, is needed to
  // show the effect of the acceptance.
  auto panel = NewPanel();
  auto armed = InstallBroker(*panel);
  EXPECT_TRUE(armed->Armed());
  EXPECT_EQ(OpenDialog(), nullptr);
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel->Controls().ArmingToggle->isChecked());
  EXPECT_TRUE(panel->TradeButtons()[0]->isEnabled());
}

TEST_F(TradingPanelTest, SessionEventsFromABrokerThreadReachThePanelOnItsOwnThread) {
  auto session = InstallBroker(*panel_);
  QSignalSpy executions(panel_.get(), &TradingPanel::ExecutionReported);
  QSignalSpy rejections(panel_.get(), &TradingPanel::ChartOrderRejected);
  const core::ExecutionReport report{
      core::Side::Buy, 1, 5000, QDateTime::currentDateTimeUtc(), "E1", std::nullopt};
  // The events are emitted on another thread and join() returns before the event loop runs, so the
  // panel can handle them only from its own queue.
  std::thread broker([&] {
    session->Publish(Position(1, 5000));
    emit session->ExecutionReported(report);
    emit session->Faulted(std::make_exception_ptr(std::runtime_error("socket cerrado")));
    emit session->OrderRejected("Orden rechazada: margen insuficiente");
  });
  broker.join();
  // The rejection is emitted last, and queued events reach the panel in order, so once it has
  // arrived the position, execution and fault have been handled too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rejections.count() == 1; }, 10000));
  EXPECT_EQ(Controls().PositionLine->text(), u"Posición: +1 @ 5000.00");
  ASSERT_EQ(executions.count(), 1);
  EXPECT_EQ(executions.at(0).at(0).value<core::ExecutionReport>(), report);
  EXPECT_EQ(rejections.at(0).at(0).toString(), u"Orden rechazada: margen insuficiente");
  EXPECT_EQ(Message(), u"Orden rechazada: margen insuficiente");

  // In the first batch the rejection's text replaced the fault's, so the fault is sent again alone
  // to check its message.
  std::thread([&] {
    emit session->Faulted(std::make_exception_ptr(std::runtime_error("socket cerrado")));
  }).join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Message().startsWith(u"Error"_s); }, 10000));
  EXPECT_EQ(Message(), u"Error interno: socket cerrado");
}

TEST_F(TradingPanelTest, TheChartQuoteReachesThePaperSession) {
  auto session = InstallPaper(*panel_);
  // Placed before there is any quote, so the buy limit at 5000 waits. The first quote's ask,
  // 5000.25, is still one tick above it.
  session->PlaceAsync(core::Side::Buy, core::OrderKind::Limit, 5000, 1, false, std::nullopt);
  SetChart(5000.25, 5000, 5000.25);
  const core::SimulatedTradingSession::Quote expected{5000, 5000.25};
  // Nothing announces the chart change, so the test polls until the panel has passed the quote on
  // to the session by itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->LastQuote() == expected; }, 10000));
  // The ask falls to 5000 and meets the limit, which fills the order at 5000.00.
  SetChart(5000, 4999.75, 5000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->Latest()->PositionQuantity == 1; }, 10000));
  // The session already holds the position here; the panel's line changes once the queued snapshot
  // has been delivered.
  QCoreApplication::processEvents();
  EXPECT_EQ(Controls().PositionLine->text(), u"Posición: +1 @ 5000.00");
}

}  // namespace
}  // namespace vc::app
