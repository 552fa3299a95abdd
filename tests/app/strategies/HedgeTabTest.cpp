/*
 * Clicks and types in the hedge tab and its dialogs, over a real strategy manager whose panes,
 * trading session, clock and simulated hedges are supplied by the fixture. A test sets those
 * members and any settings file first and calls Build(), which makes the manager, ticks it and
 * shows the tab. Later changes to the panes reach the screen through Tick() on the manager and
 * then Settle(), which runs the queued redraws. Actions on real orders pass through a confirmation
 * dialog, so those tests find it as a child of the tab and wait for the result.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/strategies/HedgeConfigDialog.h"
#include "VelmorinCharts.App/strategies/HedgeTab.h"
#include "core/strategies/HedgeStrategyManager.h"
#include "core/trading/SimulatedTradingSession.h"
#include "core/util/FileFaults.h"
#include "support/FakeTradingSession.h"
#include "support/FutureWait.h"
#include "support/TempDataFolder.h"
#include "support/TestCandles.h"

namespace vc::app {
namespace {

constexpr double kStart = 1'736'935'200;  // 2025-01-15 10:00 UTC
const QString kHidden = QStringLiteral("\u2022\u2022\u2022\u2022");

// Makes 24 five-minute candles, two hours in all, flat at `price`. LastPrice is the figure an open
// hedge is valued at, so a test moves the market by swapping in another pane.
core::ChartSnapshotPtr EsPane(double price) {
  auto pane = std::make_shared<core::ChartSnapshot>();
  pane->Instrument = core::Instruments::Get("ES");
  pane->Timeframe = &core::Timeframes::M5;
  pane->Candles = test::MakeFlatCandles(24, kStart, 300, price);
  pane->LastPrice = price;
  return pane;
}

// Hides amounts for the life of the object.
class HiddenAmounts {
 public:
  // The setting is reached through static calls and outlives the tab, so it has to be turned off
  // for the tests that follow. The destructor sets false rather than the earlier value, so two of
  // these objects must not overlap.
  HiddenAmounts() { AmountPrivacy::Set(true); }
  ~HiddenAmounts() { AmountPrivacy::Set(false); }
};

// A tab over a manager whose hedges and session the test sets, shown as its own window.
class HedgeTabTest : public testing::Test {
 protected:
  HedgeTabTest() : settings_path_(data_.DataFolder() + "/hedge.json") {}

  // The lambdas read the fixture's members on each call, so panes_, session_ and hedges_ can still
  // change after this. Settings differ: a test that needs its own must save them to settings_path_
  // beforehand. The clock stands still one day after kStart, and the simulation returns hedges_
  // whatever the settings are.
  void Build() {
    manager_ = std::make_unique<core::HedgeStrategyManager>(
        core::HedgeSettingsStore(settings_path_), [this] { return panes_; },
        [](const std::string&) {},
        core::HedgeRoute([this] { return session_; }, [this] { return panes_.front(); }),
        std::nullopt, [] { return kStart + 86'400; },
        [this](auto, auto, auto, const core::HedgeSettings&) { return hedges_; });
    // Ticks before the tab exists, so that its first drawing already has results; some tests read
    // the texts straight after Build().
    manager_->Tick();
    tab_ = std::make_unique<HedgeTab>(manager_.get());
    tab_->show();
  }

  // Lets the queued redraws run.
  static void Settle() { QCoreApplication::processEvents(); }

  // Replaces the content as a user would. An empty `text` leaves the field blank when Return is
  // pressed, which is how a test submits no number at all.
  void TypeContracts(const QString& text) {
    QLineEdit* editor = tab_->ContractsBox()->Editor();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QTest::keyClick(tab_->ContractsBox(), Qt::Key_Return);
    Settle();
  }

  // The order counts: settings_path_ is built from data_, and the tab holds a plain pointer to the
  // manager, so it is declared after it and destroyed before it. session_ is not owned; it points
  // to an object local to the test.
  test::TempDataFolder data_;
  std::string settings_path_;
  std::vector<core::ChartSnapshotPtr> panes_{EsPane(5000)};
  core::ITradingSession* session_ = nullptr;
  std::vector<core::SimulatedHedge> hedges_;
  std::unique_ptr<core::HedgeStrategyManager> manager_;
  std::unique_ptr<HedgeTab> tab_;
};

TEST_F(HedgeTabTest, RealOrdersCanBeTurnedOnOnlyWhilePlaying) {
  core::SimulatedTradingSession paper(core::Instruments::Get("MES"), 10);
  session_ = &paper;
  // Settings the panes hold enough candles for: no problem hides the status.
  core::HedgeSettings settings;
  settings.EntryTimeframe = "M5";
  settings.ExitTimeframe = "M5";
  settings.ContextFilter = false;
  settings.SwingLength = 5;
  // Saved before Build() so the manager starts with these settings.
  core::HedgeSettingsStore(settings_path_).Save(settings);
  Build();
  EXPECT_EQ(tab_->StatusText()->text(), QStringLiteral("Parada: no avisará de nuevas señales."));
  // A session is already there, so it is the stopped strategy that keeps the button disabled. Play
  // enables it below.
  EXPECT_FALSE(tab_->RealButton()->isEnabled());
  EXPECT_EQ(tab_->RealButton()->text().trimmed(), QStringLiteral("Órdenes reales: desactivadas"));
  EXPECT_EQ(tab_->RealStatusText()->text(),
            QStringLiteral("Real · SIMULADO (simulador) · sin cobertura real abierta · posición "
                           "neta de MES: 0"));
  QTest::mouseClick(tab_->PlayButton(), Qt::LeftButton);
  Settle();
  EXPECT_TRUE(manager_->IsPlaying());
  EXPECT_TRUE(tab_->RealButton()->isEnabled());
  EXPECT_EQ(tab_->PlayButton()->text().trimmed(), QStringLiteral("Stop"));
  EXPECT_EQ(tab_->StatusText()->text(),
            QStringLiteral(
                "Vigilando · espera BOS bajista cerrado en M5 · sale con ruptura alcista interna "
                "en M5"));
}

TEST_F(HedgeTabTest, ACopyGroupIsRefusedWithoutAskingAnything) {
  test::FakeTradingSession group("Grupo A", core::Instruments::Get("MES"), 5,
                                 core::SessionKind::Group);
  // The group is armed so that the refusal can only come from its kind, not from order sending
  // being off.
  group.SetArmedAsync(true);
  session_ = &group;
  Build();
  QTest::mouseClick(tab_->PlayButton(), Qt::LeftButton);
  Settle();
  QTest::mouseClick(tab_->RealButton(), Qt::LeftButton);
  Settle();
  EXPECT_EQ(tab_->RealStatusText()->text(),
            QStringLiteral("Real no disponible: la cobertura real solo envía a una cuenta de IBKR "
                           "(o al simulador), no a grupos de copia ni a prop firms"));
  // The refusal comes before the question: no dialog was opened.
  EXPECT_EQ(tab_->findChild<ConfirmDialog*>(), nullptr);
  EXPECT_FALSE(manager_->RealOrdersEnabled());
}

TEST_F(HedgeTabTest, RealOrdersGoOnOnlyOnceConfirmedWhileTheRouteCanSend) {
  core::SimulatedTradingSession paper(core::Instruments::Get("MES"), 10);
  session_ = &paper;
  Build();
  QTest::mouseClick(tab_->PlayButton(), Qt::LeftButton);
  Settle();
  QTest::mouseClick(tab_->RealButton(), Qt::LeftButton);
  auto* question = tab_->findChild<ConfirmDialog*>();
  // The dialog is already a child right after the click. The assertion stops the test here, as the
  // pointer is used next.
  ASSERT_NE(question, nullptr);
  // Meanwhile the panel stopped sending orders.
  ASSERT_TRUE(test::WaitFinished(paper.SetArmedAsync(false)));
  QTest::mouseClick(question->ConfirmButton(), Qt::LeftButton);
  // Waits until the dialog is gone; this also keeps the second search below from finding the first
  // question.
  ASSERT_TRUE(test::RunEventsUntil([&] { return tab_->findChild<ConfirmDialog*>() == nullptr; }));
  EXPECT_EQ(tab_->RealStatusText()->text(),
            QStringLiteral("No se activó: el envío de órdenes está desactivado: actívalo en el "
                           "panel de operativa (T)"));
  EXPECT_FALSE(manager_->RealOrdersEnabled());

  // The same clicks with sending allowed again, to show that the earlier refusal leaves nothing
  // blocked.
  ASSERT_TRUE(test::WaitFinished(paper.SetArmedAsync(true)));
  QTest::mouseClick(tab_->RealButton(), Qt::LeftButton);
  question = tab_->findChild<ConfirmDialog*>();
  ASSERT_NE(question, nullptr);
  QTest::mouseClick(question->ConfirmButton(), Qt::LeftButton);
  ASSERT_TRUE(test::RunEventsUntil([&] { return manager_->RealOrdersEnabled(); }));
  Settle();
  EXPECT_EQ(tab_->RealButton()->text().trimmed(), QStringLiteral("Órdenes reales: ACTIVADAS"));
}

TEST_F(HedgeTabTest, ClosingTheRealHedgeBuysBackWhatTheBookHolds) {
  test::FakeTradingSession account("U123", core::Instruments::Get("MES"), 5);
  account.SetArmedAsync(true);
  session_ = &account;
  // Works on a copy of the snapshot to add an ask a quarter point above the last price, which
  // EsPane() does not set. Build() must come later, as it hands the panes to the manager.
  panes_.front() = [] {
    auto pane = std::make_shared<core::ChartSnapshot>(*EsPane(5000));
    pane->Ask = 5000.25;
    return pane;
  }();
  Build();
  EXPECT_FALSE(tab_->CloseRealButton()->isEnabled());
  core::ExecutionReport fill;
  fill.Side = core::Side::Sell;
  fill.Quantity = 2;
  fill.ExecId = "E1";
  fill.StrategyKey = "hedge";
  // The fill goes straight to the manager and never through the account. The hedge's own book then
  // holds 2 sold contracts while the account reports a net position of 0, and the button follows
  // the book.
  manager_->OnExecution(fill);
  Settle();
  ASSERT_TRUE(tab_->CloseRealButton()->isEnabled());
  EXPECT_EQ(tab_->RealStatusText()->text(),
            QStringLiteral("Real · U123 · 2 MES en corto abiertos por la cobertura · posición "
                           "neta de MES: 0"));

  // Held before the click so that the order stays pending, which keeps "Cerrando…" on screen long
  // enough to check it.
  account.HoldPlacements(true);
  QTest::mouseClick(tab_->CloseRealButton(), Qt::LeftButton);
  auto* question = tab_->findChild<ConfirmDialog*>();
  ASSERT_NE(question, nullptr);
  QTest::mouseClick(question->ConfirmButton(), Qt::LeftButton);
  // Exactly one order is placed. The button is disabled until that order is released, so a second
  // click cannot send another.
  ASSERT_TRUE(test::RunEventsUntil([&] { return account.Placements() == 1; }));
  EXPECT_EQ(tab_->CloseRealButton()->text().trimmed(), QStringLiteral("Cerrando…"));
  EXPECT_FALSE(tab_->CloseRealButton()->isEnabled());
  account.ReleasePlacement();
  ASSERT_TRUE(test::RunEventsUntil([&] {
    return tab_->CloseRealButton()->text().trimmed() == QStringLiteral("Cerrar cobertura real");
  }));
}

TEST_F(HedgeTabTest, TheNewestTwentyHedgesAreListedWithTheOpenOneFollowingThePrice) {
  // These 24 closed shorts sell at 5010 and buy back at 5000 ten minutes later, one each hour, for
  // 10 points apiece.
  for (int i = 0; i < 24; ++i) {
    hedges_.push_back({kStart + 3600.0 * i, 5010, kStart + 3600.0 * i + 600, 5000});
  }
  // Without an exit time and price the hedge is still open. It starts after the others, so it must
  // be listed first.
  hedges_.push_back({kStart + 90'000, 4990, std::nullopt, std::nullopt});
  Build();
  ASSERT_EQ(tab_->ListedRows(), 20);
  const QStringList open = tab_->RowCells(0);
  EXPECT_TRUE(open[0].endsWith(QStringLiteral(" · 4990.00"))) << open[0].toStdString();
  EXPECT_EQ(open[1], QStringLiteral("abierta"));
  // For a short the result is entry minus price: 4990 - 5000 = -10 points. One MES contract at $5
  // a point makes that -$50.
  EXPECT_EQ(open[2], QStringLiteral("-10.00"));  // valued at 5000
  EXPECT_EQ(open[3], QStringLiteral("-$50.00"));
  EXPECT_EQ(tab_->RowCellColour(0, 3), HedgeTab::Tint(-1));
  // The oldest listed row is the sixth hedge: the first five are left out.
  EXPECT_EQ(tab_->RowCells(19)[0], HedgeTab::Stamp(kStart + 3600.0 * 5) + " · 5010.00");
  EXPECT_EQ(tab_->RowCells(19)[2], QStringLiteral("+10.00"));
  // The summary covers all 25 hedges, not just the 20 listed: 24 x 10 - 10 = 230 points, and the
  // open one is the single loss.
  EXPECT_EQ(tab_->SummaryText()->text(),
            QStringLiteral("25 coberturas simuladas · 1 con pérdida · +230.00 puntos"));

  // At 4980 the same short gains 4990 - 4980 = 10 points. Tick() makes the manager read the new
  // pane, and Settle() lets the tab redraw.
  panes_ = {EsPane(4980)};
  manager_->Tick();
  Settle();
  EXPECT_EQ(tab_->RowCells(0)[2], QStringLiteral("+10.00"));
  EXPECT_EQ(tab_->RowCells(0)[3], QStringLiteral("+$50.00"));
}

TEST_F(HedgeTabTest, HiddenAmountsMaskTheMoneyAndKeepThePoints) {
  hedges_ = {{kStart, 5010, kStart + 600, 5000}};
  Build();
  EXPECT_EQ(tab_->PnlText()->text(), QStringLiteral("+$50.00"));
  // The texts change as soon as the setting does, with no tick or event run in between.
  HiddenAmounts hidden;
  EXPECT_EQ(tab_->PnlText()->text(), kHidden);
  EXPECT_EQ(tab_->RowCells(0)[3], kHidden);
  EXPECT_EQ(tab_->RowCells(0)[2], QStringLiteral("+10.00"));
}

TEST_F(HedgeTabTest, TheContractsBoxAppliesNormalisedNumbers) {
  Build();
  TypeContracts(QStringLiteral("25"));
  // 25 is brought down to the limit of 20, and the manager, the file and the box must agree on it.
  EXPECT_EQ(manager_->Settings().Contracts, 20);
  EXPECT_EQ(core::HedgeSettingsStore(settings_path_).Load().Contracts, 20);
  EXPECT_EQ(tab_->ContractsBox()->Value(), 20);
  TypeContracts(QString());
  // A blank field counts as the minimum of 1 and is written back into the box.
  EXPECT_EQ(manager_->Settings().Contracts, 1);
  EXPECT_EQ(tab_->ContractsBox()->Value(), 1);
}

TEST_F(HedgeTabTest, TheContextBoxFollowsItsToggle) {
  core::HedgeSettings settings;
  settings.ContextFilter = false;
  HedgeConfigDialog dialog(settings);
  EXPECT_FALSE(dialog.ContextBox()->isEnabled());
  dialog.ContextToggle()->click();
  EXPECT_TRUE(dialog.ContextBox()->isEnabled());
  dialog.ExitBox()->setCurrentIndex(-1);  // no selection keeps the opened code
  dialog.ContractsBox()->SetValue(3);
  // An empty slippage box keeps the value the dialog was opened with, like the exit box with no
  // selection.
  dialog.SlippageBox()->SetValue(std::nullopt);
  // Starts from the opened settings and changes two fields, so the comparison also proves that the
  // exit and slippage were kept.
  core::HedgeSettings expected = settings;
  expected.ContextFilter = true;
  expected.Contracts = 3;
  EXPECT_EQ(dialog.Result(), expected);
  EXPECT_EQ(HedgeConfigDialog::TimeframeCodes().join(u','),
            QStringLiteral("M1,M2,M3,M5,M10,M15,M30,H1,H4,H8,D1,W1"));
}

TEST_F(HedgeTabTest, CancellingTheDialogLeavesTheSettingsAndTheFileAlone) {
  Build();
  QTest::mouseClick(tab_->ConfigureButton(), Qt::LeftButton);
  auto* dialog = tab_->findChild<HedgeConfigDialog*>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->isVisible());
  dialog->ContractsBox()->SetValue(7);
  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  Settle();
  EXPECT_EQ(manager_->Settings(), core::HedgeSettings{});
  // Nothing else in the test had written the file by now, so its absence shows that cancelling
  // saves nothing.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(settings_path_)));

  QTest::mouseClick(tab_->ConfigureButton(), Qt::LeftButton);
  dialog = tab_->findChild<HedgeConfigDialog*>();
  ASSERT_NE(dialog, nullptr);
  dialog->ContractsBox()->SetValue(7);
  QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
  // The settings arrive some time after the click, so this runs events until they do; the file is
  // checked after that.
  ASSERT_TRUE(test::RunEventsUntil([&] { return manager_->Settings().Contracts == 7; }));
  EXPECT_EQ(core::HedgeSettingsStore(settings_path_).Load().Contracts, 7);
}

TEST_F(HedgeTabTest, SettingsThatCannotBeSavedAreInForceAndSaySo) {
  Build();
  // Kept to check later that the error text gives way to the ordinary status.
  const QString stopped_status = tab_->StatusText()->text();
  {
    const core::InjectedFileFault full(core::FileOperation::Write, settings_path_, ENOSPC);
    TypeContracts(QStringLiteral("3"));
  }
  // The number typed is in force even though the disk refused it; the status is what tells the
  // user it was not saved.
  EXPECT_EQ(manager_->Settings().Contracts, 3);
  EXPECT_TRUE(tab_->StatusText()->text().startsWith(
      QStringLiteral("No se pudo: No se pudo escribir «%1»")
          .arg(QString::fromStdString(settings_path_))))
      << tab_->StatusText()->text().toStdString();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(settings_path_)));

  // The next save that succeeds clears it.
  TypeContracts(QStringLiteral("4"));
  // The fault ended with its block, so this save works, the error disappears and the file holds 4.
  EXPECT_EQ(tab_->StatusText()->text(), stopped_status);
  EXPECT_EQ(core::HedgeSettingsStore(settings_path_).Load().Contracts, 4);
}

}  // namespace
}  // namespace vc::app
